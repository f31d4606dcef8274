#include "qtui/site_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

#include "qtui/file_filters.h"
#include "qtui/profile_window.h"
#include "qtui/qt_text.h"
#include "site/codes.h"
#include "site/codes_beside.h"
#include "site/print_table.h"
#include "site/statistics.h"
#include "site/suggest_codes.h"
#include "site/workbook.h"
#include "textio/errors.h"
#include "textio/files.h"

namespace kv::qtui {

namespace {

const char* const kOutlierTip = "超出平均值±3倍标准差（φm±3σ）：可疑值，请核对，需要时勾选“剔除”";
const char* const kExcludeTip = "勾选：剔除本层的值，不计入统计";
const QColor kOutlier{255, 230, 150};

std::string fileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

// A hole layer's code column: the last of its group, "第2层编号".
bool isLayerCodeHeading(const std::string& heading) {
  return heading.rfind("第", 0) == 0 && heading.size() > 6 &&
         heading.compare(heading.size() - 6, 6, "编号") == 0;
}

// The wait cursor while a long command runs.
struct Waiting {
  Waiting() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~Waiting() { QApplication::restoreOverrideCursor(); }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};

}  // namespace

// A site table as a Qt model: texts, tooltips, struck and flagged cells; the
// code cells editable and carrying the excluded check box.
class SiteTableModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;

  // Edits of a code cell: the row and the code cell's ordinal in the row.
  std::function<bool(int row, int code, const std::string& text)> codeTyped;
  std::function<void(int row, int code, bool excluded)> excludedTicked;
  // The code as typed (without the circle) and the flag, of a code cell.
  std::function<std::string(int row, int code)> rawCode;
  std::function<bool(int row, int code)> excluded;
  std::function<bool(int row, int code)> hasLayer;

  // The columns whose cells hold the codes; none: nothing is edited.
  std::function<bool(const std::string& heading)> codeHeading;

  void show(site::Table t, std::set<std::pair<int, int>> flagged = {}) {
    const bool same =
        t.header.size() == table_.header.size() && t.rows.size() == table_.rows.size();
    if (!same) beginResetModel();
    table_ = std::move(t);
    flagged_ = std::move(flagged);
    codeOf_.assign(table_.header.size(), -1);
    int k = 0;
    for (std::size_t j = 0; j < table_.header.size(); ++j)
      if (codeHeading && codeHeading(table_.header[j])) codeOf_[j] = k++;
    findWidestRows();
    if (!same) {
      endResetModel();
    } else if (rowCount() > 0 && columnCount() > 0) {
      emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
  }
  const site::Table& table() const { return table_; }
  // The rows whose cells in this column look widest, to be measured for the
  // column's width: measuring every cell of ten thousand holes takes longer
  // than reading them, and the first rows alone may miss a wider one below.
  const std::vector<int>& widestRows(int column) const {
    static const std::vector<int> none;
    return column >= 0 && column < static_cast<int>(widest_.size())
               ? widest_[static_cast<std::size_t>(column)]
               : none;
  }
  // The code cell's ordinal of a column, -1 for another column.
  int codeOf(int column) const {
    return column >= 0 && column < static_cast<int>(codeOf_.size()) ? codeOf_[column] : -1;
  }
  int columnOfCode(int code) const {
    for (std::size_t j = 0; j < codeOf_.size(); ++j)
      if (codeOf_[j] == code) return static_cast<int>(j);
    return -1;
  }

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(table_.rows.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(table_.header.size());
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (role != Qt::DisplayRole) return {};
    if (o == Qt::Vertical) return section + 1;
    return section < columnCount() ? qs(table_.header[section]) : QVariant();
  }
  Qt::ItemFlags flags(const QModelIndex& i) const override {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable(i)) f |= Qt::ItemIsEditable | Qt::ItemIsUserCheckable;
    return f;
  }
  QVariant data(const QModelIndex& i, int role) const override {
    const site::Cell* c = cell(i);
    const bool code = editable(i);
    switch (role) {
      case Qt::DisplayRole:
        return c ? qs(c->text) : QVariant();
      case Qt::EditRole:
        return code ? qs(rawCode(i.row(), codeOf(i.column()))) : QVariant();
      case Qt::ToolTipRole: {
        QString tip = c ? qs(c->tip) : QString();
        if (flagged_.count({i.row(), i.column()}))
          tip = tip.isEmpty() ? qs(kOutlierTip) : tip + QLatin1Char('\n') + qs(kOutlierTip);
        if (code) tip = tip.isEmpty() ? qs(kExcludeTip) : tip + QLatin1Char('\n') + qs(kExcludeTip);
        return tip.isEmpty() ? QVariant() : tip;
      }
      case Qt::CheckStateRole:
        if (!code) return {};
        return excluded(i.row(), codeOf(i.column())) ? Qt::Checked : Qt::Unchecked;
      case Qt::FontRole:
        if (c && c->struck) {
          QFont f;
          f.setStrikeOut(true);
          return f;
        }
        return {};
      case Qt::BackgroundRole:
        if (flagged_.count({i.row(), i.column()})) return kOutlier;
        return {};
      case Qt::TextAlignmentRole:
        if (c && c->number) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant(Qt::AlignCenter);
      default:
        return {};
    }
  }
  bool setData(const QModelIndex& i, const QVariant& v, int role) override {
    if (!editable(i)) return false;
    const int code = codeOf(i.column());
    if (role == Qt::EditRole) return codeTyped(i.row(), code, ss(v.toString().trimmed()));
    if (role == Qt::CheckStateRole) {
      excludedTicked(i.row(), code, v.toInt() == Qt::Checked);
      return true;
    }
    return false;
  }

 private:
  const site::Cell* cell(const QModelIndex& i) const {
    if (!i.isValid() || i.row() >= rowCount()) return nullptr;
    const auto& row = table_.rows[static_cast<std::size_t>(i.row())];
    return i.column() < static_cast<int>(row.size()) ? &row[static_cast<std::size_t>(i.column())]
                                                     : nullptr;
  }
  bool editable(const QModelIndex& i) const {
    const int code = codeOf(i.column());
    return code >= 0 && i.row() < rowCount() && hasLayer(i.row(), code);
  }

  // A cell's width in half-em units, roughly: a byte below 0x80 is one
  // (digits, signs, Latin letters), any other character two (Chinese, ①).
  static int roughWidth(const std::string& text) {
    int w = 0;
    for (const char ch : text) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 0x80)
        ++w;
      else if (b >= 0xC0)
        w += 2;
    }
    return w;
  }

  void findWidestRows() {
    // A few candidates each: the rough width can misjudge by a glyph or two.
    constexpr std::size_t kCandidates = 4;
    widest_.assign(table_.header.size(), {});
    std::vector<std::vector<std::pair<int, int>>> best(table_.header.size());
    for (std::size_t r = 0; r < table_.rows.size(); ++r) {
      const auto& row = table_.rows[r];
      for (std::size_t j = 0; j < row.size() && j < best.size(); ++j) {
        // A code cell carries its check box too.
        const int w = roughWidth(row[j].text) + (codeOf_[j] >= 0 ? 4 : 0);
        auto& b = best[j];
        if (b.size() == kCandidates && w <= b.back().first) continue;
        const auto at =
            std::find_if(b.begin(), b.end(), [w](const auto& p) { return p.first < w; });
        b.insert(at, {w, static_cast<int>(r)});
        if (b.size() > kCandidates) b.pop_back();
      }
    }
    for (std::size_t j = 0; j < best.size(); ++j)
      for (const auto& p : best[j]) widest_[j].push_back(p.second);
  }

  site::Table table_;
  std::set<std::pair<int, int>> flagged_;
  std::vector<int> codeOf_;
  std::vector<std::vector<int>> widest_;
};

namespace {

// The code cells edited in an editable list of the codes in use.
class CodeDelegate : public QStyledItemDelegate {
 public:
  CodeDelegate(std::function<std::vector<std::string>()> codes, QObject* parent)
      : QStyledItemDelegate(parent), codes_(std::move(codes)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->setAccessibleName(QStringLiteral("场地层编码"));
    for (const std::string& c : codes_()) box->addItem(qs(c));
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& i) const override {
    static_cast<QComboBox*>(editor)->setCurrentText(i.data(Qt::EditRole).toString());
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& i) const override {
    model->setData(i, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }

 private:
  std::function<std::vector<std::string>()> codes_;
};

// A column as wide as the widest of its cells, measured as the view draws
// them, of the few rows the model names: the view's own way measures every
// row it looks at with a full text layout.
class SiteTableView : public QTableView {
 public:
  using QTableView::QTableView;
  int sizeHintForColumn(int column) const override {
    const auto* m = dynamic_cast<const SiteTableModel*>(model());
    if (!m) return QTableView::sizeHintForColumn(column);
    ensurePolished();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int hint = 0;
    for (const int row : m->widestRows(column)) {
      const QModelIndex i = m->index(row, column);
      hint = std::max(hint, itemDelegateForIndex(i)->sizeHint(option, i).width());
    }
    return showGrid() ? hint + 1 : hint;
  }
};

QTableView* tableView(const QString& name, QAbstractItemModel* model, QWidget* parent) {
  auto* v = new SiteTableView(parent);
  v->setAccessibleName(name);
  v->setModel(model);
  v->setAlternatingRowColors(true);
  v->setSelectionMode(QAbstractItemView::SingleSelection);
  v->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                     QAbstractItemView::AnyKeyPressed);
  v->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
  return v;
}

QPushButton* button(const QString& caption, QWidget* parent) {
  auto* b = new QPushButton(caption, parent);
  QString name = caption;
  name.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(QLatin1Char('&'));
  b->setAccessibleName(name);
  return b;
}

// A tab's first row: its open button and the files it shows, a long list
// cut at the window's edge (the tooltip has it whole).
QPushButton* fileRow(QWidget* tab, QVBoxLayout* layout, const QString& caption, const QString& name,
                     QLabel*& files) {
  auto* row = new QHBoxLayout;
  QPushButton* open = button(caption, tab);
  files = new QLabel(tab);
  files->setAccessibleName(name);
  files->setTextInteractionFlags(Qt::TextSelectableByMouse);
  files->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(open);
  row->addWidget(files, 1);
  layout->addLayout(row);
  return open;
}

}  // namespace

SiteWindow::SiteWindow(std::string programDir, Dialogs& dialogs, Canvas& printer, QWidget* parent)
    : QMainWindow(parent),
      programDir_(std::move(programDir)),
      dialogs_(dialogs),
      printer_(printer) {
  setObjectName(QStringLiteral("frmsite"));
  setWindowTitle(QStringLiteral("场地分层统计"));
  askResultFiles = [this] {
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("打开结果文件（可选多个，同一场地按所选次序）"), qs(programDir_),
        nameFilters("最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*").join(QStringLiteral(";;")));
    std::vector<std::string> files;
    for (const QString& f : chosen) files.push_back(ss(f));
    return files;
  };
  build();
  refreshSite();
  refreshSoil();
}

SiteWindow::~SiteWindow() = default;

void SiteWindow::build() {
  // The tabs, and the commands in a column at their right: a column fits a
  // small screen at a large scale, where a row of buttons would not.
  auto* central = new QWidget(this);
  auto* outer = new QHBoxLayout(central);
  tabs_ = new QTabWidget(central);
  tabs_->setAccessibleName(QStringLiteral("场地分层统计"));
  outer->addWidget(tabs_, 1);

  // The CPT tab: files, the holes table, the editor of one hole layer, the statistics.
  auto* cpt = new QWidget(tabs_);
  auto* cl = new QVBoxLayout(cpt);
  QPushButton* open = fileRow(cpt, cl, QStringLiteral("打开结果文件(&O)…"),
                              QStringLiteral("结果文件"), filesLabel_);

  holes_ = new SiteTableModel(this);
  stats_ = new SiteTableModel(this);
  holes_->codeHeading = isLayerCodeHeading;
  holes_->hasLayer = [this](int r, int k) {
    return static_cast<std::size_t>(k) < site_.holes[static_cast<std::size_t>(r)].layers.size();
  };
  holes_->rawCode = [this](int r, int k) {
    return site_.holes[static_cast<std::size_t>(r)].layers[static_cast<std::size_t>(k)].code;
  };
  holes_->excluded = [this](int r, int k) {
    return site_.holes[static_cast<std::size_t>(r)].layers[static_cast<std::size_t>(k)].excluded;
  };
  holes_->codeTyped = [this](int r, int k, const std::string& t) {
    return setCode(static_cast<std::size_t>(r), static_cast<std::size_t>(k), t);
  };
  holes_->excludedTicked = [this](int r, int k, bool e) {
    setExcluded(static_cast<std::size_t>(r), static_cast<std::size_t>(k), e);
  };
  auto* split = new QSplitter(Qt::Vertical, cpt);
  holesView_ = tableView(QStringLiteral("钻孔分层"), holes_, split);
  holesView_->setItemDelegate(
      new CodeDelegate([this] { return site::codesInUse(site_); }, holesView_));
  auto* lower = new QWidget(split);
  auto* ll = new QVBoxLayout(lower);
  ll->setContentsMargins(0, 0, 0, 0);
  // Two short rows: hole and layer, then code and exclusion.
  auto* editor = new QGridLayout;
  auto label = [&](const QString& caption, QWidget* buddy, int row, int col) {
    auto* l = new QLabel(caption, lower);
    l->setBuddy(buddy);
    editor->addWidget(l, row, col);
    editor->addWidget(buddy, row, col + 1);
  };
  holeBox_ = new QComboBox(lower);
  holeBox_->setAccessibleName(QStringLiteral("钻孔"));
  holeBox_->setMinimumContentsLength(8);
  layerBox_ = new QComboBox(lower);
  layerBox_->setAccessibleName(QStringLiteral("分层"));
  layerBox_->setMinimumContentsLength(12);
  codeBox_ = new QComboBox(lower);
  codeBox_->setEditable(true);
  codeBox_->setAccessibleName(QStringLiteral("场地层编码"));
  codeBox_->setMinimumContentsLength(6);
  codeBox_->setInsertPolicy(QComboBox::NoInsert);
  codeBox_->lineEdit()->setAccessibleName(QStringLiteral("场地层编码"));
  codeBox_->setToolTip(QStringLiteral("输入或选用场地层编码（如 1、2-1、3），回车确认"));
  excludedBox_ = new QCheckBox(QStringLiteral("剔除(&E)"), lower);
  excludedBox_->setAccessibleName(QStringLiteral("剔除"));
  excludedBox_->setToolTip(qs(kExcludeTip));
  label(QStringLiteral("钻孔(&H)："), holeBox_, 0, 0);
  label(QStringLiteral("分层(&Y)："), layerBox_, 0, 2);
  label(QStringLiteral("场地层编码(&C)："), codeBox_, 1, 0);
  editor->addWidget(excludedBox_, 1, 2, 1, 2);
  editor->setColumnStretch(4, 1);
  ll->addLayout(editor);
  statsView_ = tableView(QStringLiteral("分层统计"), stats_, lower);
  statsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ll->addWidget(statsView_, 1);
  split->addWidget(holesView_);
  split->addWidget(lower);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  cl->addWidget(split, 1);
  tabs_->addTab(cpt, QStringLiteral("静力触探分层(&1)"));

  // The soil tab: the summary's samples with their codes, and their statistics.
  auto* soil = new QWidget(tabs_);
  auto* sl = new QVBoxLayout(soil);
  QPushButton* openSoilButton = fileRow(soil, sl, QStringLiteral("打开土工汇总(&U)…"),
                                        QStringLiteral("土工汇总文件"), soilLabel_);
  samples_ = new SiteTableModel(this);
  soilStats_ = new SiteTableModel(this);
  samples_->codeHeading = [](const std::string& heading) { return heading == "分层编号"; };
  samples_->hasLayer = [](int, int k) { return k == 0; };
  samples_->rawCode = [this](int r, int) {
    return soil_.samples[static_cast<std::size_t>(r)].code;
  };
  samples_->excluded = [this](int r, int) {
    return soil_.samples[static_cast<std::size_t>(r)].excluded;
  };
  samples_->codeTyped = [this](int r, int, const std::string& t) {
    return setSoilCode(static_cast<std::size_t>(r), t);
  };
  samples_->excludedTicked = [this](int r, int, bool e) {
    setSoilExcluded(static_cast<std::size_t>(r), e);
  };
  auto* ssplit = new QSplitter(Qt::Vertical, soil);
  samplesView_ = tableView(QStringLiteral("试样"), samples_, ssplit);
  samplesView_->setItemDelegate(new CodeDelegate(
      [this] {
        std::vector<std::string> codes;
        for (const auto& s : soil_.samples)
          if (!s.code.empty() && std::find(codes.begin(), codes.end(), s.code) == codes.end())
            codes.push_back(s.code);
        return codes;
      },
      samplesView_));
  soilStatsView_ = tableView(QStringLiteral("土工试验成果统计表"), soilStats_, ssplit);
  soilStatsView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ssplit->addWidget(samplesView_);
  ssplit->addWidget(soilStatsView_);
  sl->addWidget(ssplit, 1);
  tabs_->addTab(soil, QStringLiteral("土工试验统计(&2)"));

  // The commands, on the tab shown.
  auto* bar = new QVBoxLayout;
  QPushButton* suggestButton = button(QStringLiteral("建议编码(&S)"), central);
  suggestButton->setToolTip(QStringLiteral("按相邻钻孔的分层对比给出编码；已改动的编码保留"));
  QPushButton* save = button(QStringLiteral("保存编码(&W)"), central);
  save->setToolTip(QStringLiteral("编码写入结果文件旁的编码文件（.LYR），结果文件不变"));
  QPushButton* csv = button(QStringLiteral("导出CSV(&V)…"), central);
  QPushButton* xlsx = button(QStringLiteral("导出Excel(&X)…"), central);
  QPushButton* preview = button(QStringLiteral("打印预览(&R)…"), central);
  QPushButton* printButton = button(QStringLiteral("打印(&P)…"), central);
  QPushButton* profile = button(QStringLiteral("剖面图(&M)…"), central);
  profile->setToolTip(QStringLiteral("各孔按里程绘成静力触探剖面图，按已保存的编码连层"));
  QPushButton* close = button(QStringLiteral("关闭(&Q)"), central);
  for (QPushButton* b : {suggestButton, save, csv, xlsx, preview, printButton, profile})
    bar->addWidget(b);
  bar->addStretch(1);
  bar->addWidget(close);
  outer->addLayout(bar);
  setCentralWidget(central);
  statusBar()->setAccessibleName(QStringLiteral("状态"));

  connect(open, &QPushButton::clicked, this, [this] { chooseResults(); });
  connect(openSoilButton, &QPushButton::clicked, this, [this] {
    const auto path = dialogs_.openFile(
        {"打开土工汇总", "汇总文件(*.CSV)|*.CSV|全部文件(*.*)|*.*", "CSV", programDir_, true});
    if (path) openSoil(*path);
  });
  connect(suggestButton, &QPushButton::clicked, this, [this] { suggest(); });
  connect(save, &QPushButton::clicked, this, [this] { saveCodes(); });
  connect(csv, &QPushButton::clicked, this, [this] { exportCsv(); });
  connect(xlsx, &QPushButton::clicked, this, [this] { exportExcel(); });
  connect(preview, &QPushButton::clicked, this, [this] { printPreview(); });
  connect(printButton, &QPushButton::clicked, this, [this] { print(); });
  connect(profile, &QPushButton::clicked, this, [this] { openProfile(); });
  connect(close, &QPushButton::clicked, this, [this] { this->close(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, [this] { this->close(); });

  // The editor follows the cell chosen, and the cell the editor.
  connect(holesView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { cellToEditor(); });
  connect(holeBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (syncing_) return;
    fillEditor();
    editorToCell();
  });
  connect(layerBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (syncing_) return;
    fillEditor();
    editorToCell();
  });
  auto codeEntered = [this] {
    if (syncing_ || holeBox_->currentIndex() < 0 || layerBox_->currentIndex() < 0) return;
    const auto hole = static_cast<std::size_t>(holeBox_->currentIndex());
    const auto layer = static_cast<std::size_t>(layerBox_->currentIndex());
    if (ss(codeBox_->currentText().trimmed()) == site_.holes[hole].layers[layer].code) return;
    if (!setCode(hole, layer, ss(codeBox_->currentText().trimmed()))) fillEditor();
  };
  connect(codeBox_->lineEdit(), &QLineEdit::editingFinished, this, codeEntered);
  connect(codeBox_, &QComboBox::activated, this, codeEntered);
  connect(excludedBox_, &QCheckBox::toggled, this, [this](bool on) {
    if (syncing_ || holeBox_->currentIndex() < 0 || layerBox_->currentIndex() < 0) return;
    setExcluded(static_cast<std::size_t>(holeBox_->currentIndex()),
                static_cast<std::size_t>(layerBox_->currentIndex()), on);
  });
  setTabOrder(open, holesView_);
  setTabOrder(holesView_, holeBox_);
  setTabOrder(holeBox_, layerBox_);
  setTabOrder(layerBox_, codeBox_);
  setTabOrder(codeBox_, excludedBox_);
  setTabOrder(excludedBox_, statsView_);
  resize(1000, 700);
}

bool SiteWindow::soilShown() const {
  return tabs_->currentIndex() == 1;
}

void SiteWindow::chooseResults() {
  const std::vector<std::string> files = askResultFiles();
  if (!files.empty()) openResults(files);
}

bool SiteWindow::openResults(const std::vector<std::string>& files) {
  if (siteChanged_) {
    const Answer a =
        dialogs_.messageBox("编码已修改，是否保存？", "", Buttons::YesNoCancel, Icon::Question);
    if (a == Answer::Cancel || (a == Answer::Yes && !saveCodes())) return false;
  }
  statusBar()->showMessage(QStringLiteral("正在读取结果文件…"));
  // A file chosen twice is read once: a second copy of its holes would be
  // uncoded and counted again in the statistics.
  std::vector<std::string> named = files;
  const std::vector<std::string> repeats = site::dropRepeatedFiles(named);
  site::Site next;
  std::vector<std::string> told;
  try {
    Waiting wait;
    site::OpenedSite opened = site::openSite(named, programDir_);
    next = std::move(opened.site);
    for (const site::CodesBeside& beside : opened.beside)
      for (const site::CodeMismatch& m : beside.mismatches) told.push_back(m.text);
  } catch (const std::exception& e) {
    statusBar()->clearMessage();
    report(e, "结果文件未打开");
    return false;
  }
  site_ = std::move(next);
  siteOpen_ = true;
  siteChanged_ = false;
  // A site never coded starts from the suggestion, which is not saved yet.
  const bool coded = std::any_of(site_.holes.begin(), site_.holes.end(), [](const auto& h) {
    return std::any_of(h.layers.begin(), h.layers.end(),
                       [](const site::SiteLayer& l) { return !l.code.empty(); });
  });
  if (!coded && told.empty()) {
    site::suggestCodes(site_, true);
    siteChanged_ = true;
  }
  std::vector<std::string> messages;
  for (const cpt::HoleMessage& m : site_.messages) messages.push_back(m.text);
  refreshSite();
  tabs_->setCurrentIndex(0);
  statusBar()->showMessage(QStringLiteral("已读入%1个钻孔").arg(site_.holes.size()) +
                           (siteChanged_ ? QStringLiteral("；编码为建议值，尚未保存") : QString()));
  if (!repeats.empty()) tell("同一个结果文件选了两次，只读入一次", repeats);
  if (!messages.empty()) tell("读结果文件时的提示（这些孔显示为无分层或按原样读入）", messages);
  if (!told.empty()) tell("编码文件与结果文件不符（这些分层显示为未编码）", told);
  return true;
}

bool SiteWindow::openSoil(const std::string& summary) {
  if (soilChanged_) {
    const Answer a =
        dialogs_.messageBox("编码已修改，是否保存？", "", Buttons::YesNoCancel, Icon::Question);
    if (a == Answer::Cancel || (a == Answer::Yes && !saveCodes())) return false;
  }
  site::SoilSummary next;
  std::vector<std::string> told;
  try {
    Waiting wait;
    next = site::readSoilSummary(summary);
    for (const site::CodeMismatch& m : site::readSoilCodes(site::soilCodesFileName(summary), next))
      told.push_back(m.text);
  } catch (const std::exception& e) {
    report(e, "土工汇总未打开");
    return false;
  }
  soil_ = std::move(next);
  soilOpen_ = true;
  soilChanged_ = false;
  // Never coded: the suggestion from soil name and depth, not saved yet.
  if (told.empty() && std::none_of(soil_.samples.begin(), soil_.samples.end(),
                                   [](const site::SoilSample& s) { return !s.code.empty(); })) {
    site::suggestSoilCodes(soil_, true);
    soilChanged_ = true;
  }
  refreshSoil();
  tabs_->setCurrentIndex(1);
  if (!told.empty()) tell("编码文件与土工汇总不符（这些试样显示为未编码）", told);
  return true;
}

void SiteWindow::refreshSite() {
  std::vector<std::string> names;
  for (const std::string& f : site_.files) names.push_back(fileName(f));
  std::string shown;
  for (const std::string& n : names) shown += (shown.empty() ? "" : "、") + n;
  filesLabel_->setText(siteOpen_ ? QStringLiteral("结果文件：") + qs(shown) +
                                       QStringLiteral("（%1个钻孔）").arg(site_.holes.size())
                                 : QStringLiteral("尚未打开结果文件"));
  filesLabel_->setToolTip(filesLabel_->text());
  // The values beyond φm ± 3σ, flagged in the holes table.
  site::SiteTables tables = site::siteTables(site_);
  const site::Table& holes = tables.holes;
  std::vector<int> codeColumns;
  for (std::size_t j = 0; j < holes.header.size(); ++j)
    if (isLayerCodeHeading(holes.header[j])) codeColumns.push_back(static_cast<int>(j));
  const std::vector<site::LayerStatistics>& stats = tables.statistics;
  std::set<std::pair<int, int>> flagged;
  for (const site::LayerStatistics& s : stats)
    for (std::size_t q = 0; q < site::kQuantities; ++q)
      for (int o : s.of[q].outliers) {
        if (o < 0 || static_cast<std::size_t>(o) >= s.samples[q].size()) continue;
        const site::Sample& at = s.samples[q][static_cast<std::size_t>(o)];
        if (at.layer >= codeColumns.size()) continue;
        // The layer's group ends in its code: bottom depth, Ps, bearing, modulus.
        const int offset = q == 0 ? 4 : 4 - static_cast<int>(q);
        flagged.insert({static_cast<int>(at.hole), codeColumns[at.layer] - offset});
      }
  holes_->show(std::move(tables.holes), std::move(flagged));
  stats_->show(std::move(tables.statisticsTable));
  fillEditor();
}

void SiteWindow::refreshSoil() {
  soilLabel_->setText(soilOpen_ ? QStringLiteral("土工汇总：") + qs(fileName(soil_.file)) +
                                      QStringLiteral("（%1个试样）").arg(soil_.samples.size())
                                : QStringLiteral("尚未打开土工汇总"));
  soilLabel_->setToolTip(soilLabel_->text());
  // The values beyond φm ± 3σ, flagged in the samples table, whose columns
  // are the summary's.
  std::set<std::pair<int, int>> flagged;
  for (const site::SoilStatistics& st : site::soilStatistics(soil_))
    for (std::size_t k = 0; k < st.of.size() && k < soil_.numericColumns.size(); ++k)
      for (int o : st.of[k].outliers)
        if (o >= 0 && static_cast<std::size_t>(o) < st.samples[k].size())
          flagged.insert({static_cast<int>(st.samples[k][static_cast<std::size_t>(o)]),
                          static_cast<int>(soil_.numericColumns[k])});
  samples_->show(site::soilSamplesTable(soil_), std::move(flagged));
  soilStats_->show(site::soilStatisticsTable(soil_));
}

void SiteWindow::fillEditor() {
  ++syncing_;
  const int hole = std::max(0, holeBox_->currentIndex()), layer = layerBox_->currentIndex();
  if (holeBox_->count() != static_cast<int>(site_.holes.size())) {
    holeBox_->clear();
    for (const site::SiteHole& h : site_.holes) holeBox_->addItem(qs(h.number));
  }
  holeBox_->setCurrentIndex(site_.holes.empty() ? -1 : std::min(hole, holeBox_->count() - 1));
  layerBox_->clear();
  const site::SiteHole* h =
      holeBox_->currentIndex() >= 0 ? &site_.holes[static_cast<std::size_t>(hole)] : nullptr;
  if (h)
    for (const site::SiteLayer& l : h->layers)
      layerBox_->addItem(QStringLiteral("第%1层（底%2m）").arg(l.index).arg(l.bottom, 0, 'f', 1));
  const bool any = h && !h->layers.empty();
  layerBox_->setCurrentIndex(any ? std::clamp(layer, 0, layerBox_->count() - 1) : -1);
  codeBox_->clear();
  for (const std::string& c : site::codesInUse(site_)) codeBox_->addItem(qs(c));
  const site::SiteLayer* l =
      any ? &h->layers[static_cast<std::size_t>(layerBox_->currentIndex())] : nullptr;
  codeBox_->setCurrentText(l ? qs(l->code) : QString());
  excludedBox_->setChecked(l && l->excluded);
  for (QWidget* w : std::initializer_list<QWidget*>{layerBox_, codeBox_, excludedBox_})
    w->setEnabled(any);
  holeBox_->setEnabled(!site_.holes.empty());
  --syncing_;
}

void SiteWindow::editorToCell() {
  const int hole = holeBox_->currentIndex(), layer = layerBox_->currentIndex();
  const int column = layer >= 0 ? holes_->columnOfCode(layer) : 0;
  if (hole < 0) return;
  ++syncing_;
  holesView_->setCurrentIndex(holes_->index(hole, std::max(0, column)));
  holesView_->scrollTo(holesView_->currentIndex());
  --syncing_;
}

void SiteWindow::cellToEditor() {
  if (syncing_) return;
  const QModelIndex i = holesView_->currentIndex();
  if (!i.isValid()) return;
  ++syncing_;
  holeBox_->setCurrentIndex(i.row());
  --syncing_;
  fillEditor();
  // A cell of a layer's group chooses that layer.
  int code = -1;
  for (int j = i.column(); j < holes_->columnCount() && code < 0; ++j) code = holes_->codeOf(j);
  if (code >= 0 && code < layerBox_->count()) {
    ++syncing_;
    layerBox_->setCurrentIndex(code);
    --syncing_;
    fillEditor();
  }
}

bool SiteWindow::setCode(std::size_t hole, std::size_t layer, const std::string& code) {
  if (hole >= site_.holes.size() || layer >= site_.holes[hole].layers.size()) return false;
  site::SiteHole& h = site_.holes[hole];
  if (const auto fault = site::codeFault(code)) {
    dialogs_.messageBox("钻孔" + h.number + "第" + std::to_string(h.layers[layer].index) + "层：" +
                            *fault + "，未采用。",
                        "", Buttons::OK, Icon::Warning);
    return false;
  }
  site::SiteLayer& l = h.layers[layer];
  if (l.code == code && l.typed) return true;
  l.code = code;
  l.typed = true;
  siteChanged_ = true;
  refreshSite();
  return true;
}

void SiteWindow::setExcluded(std::size_t hole, std::size_t layer, bool excluded) {
  if (hole >= site_.holes.size() || layer >= site_.holes[hole].layers.size()) return;
  site::SiteLayer& l = site_.holes[hole].layers[layer];
  if (l.excluded == excluded) return;
  l.excluded = excluded;
  siteChanged_ = true;
  refreshSite();
}

bool SiteWindow::setSoilCode(std::size_t sample, const std::string& code) {
  if (sample >= soil_.samples.size()) return false;
  site::SoilSample& s = soil_.samples[sample];
  if (const auto fault = site::codeFault(code)) {
    const std::string number =
        soil_.number < s.cells.size() ? s.cells[soil_.number].str() : std::to_string(sample + 1);
    dialogs_.messageBox("试样" + number + "：" + *fault + "，未采用。", "", Buttons::OK,
                        Icon::Warning);
    return false;
  }
  s.code = code;
  s.typed = true;
  soilChanged_ = true;
  refreshSoil();
  return true;
}

void SiteWindow::setSoilExcluded(std::size_t sample, bool excluded) {
  if (sample >= soil_.samples.size() || soil_.samples[sample].excluded == excluded) return;
  soil_.samples[sample].excluded = excluded;
  soilChanged_ = true;
  refreshSoil();
}

void SiteWindow::suggest() {
  Waiting wait;
  if (soilShown()) {
    if (!soilOpen_) return;
    site::suggestSoilCodes(soil_, true);
    soilChanged_ = true;
    refreshSoil();
  } else {
    if (!siteOpen_) return;
    site::suggestCodes(site_, true);
    siteChanged_ = true;
    refreshSite();
  }
}

QWidget* SiteWindow::openProfile() {
  if (!siteOpen_) {
    dialogs_.messageBox("请先打开结果文件，剖面图按结果文件中的孔绘制。", "", Buttons::OK,
                        Icon::Information);
    return nullptr;
  }
  // The profile reads the codes from the codes files: unsaved ones are saved
  // first, or the drawing is told to show what is saved.
  bool unsaved = false;
  if (siteChanged_) {
    const Answer a = dialogs_.messageBox("编码已修改，剖面图按已保存的编码绘制。是否先保存编码？",
                                         "", Buttons::YesNoCancel, Icon::Question);
    if (a == Answer::Cancel || (a == Answer::Yes && !saveCodes())) return nullptr;
    unsaved = a == Answer::No;
  }
  QWidget* w = openProfileWindow(this, site_.files, programDir_);
  if (w && unsaved) {
    const QString said =
        QStringLiteral("剖面图按已保存的编码绘制，场地窗口中未保存的编码改动未画入");
    statusBar()->showMessage(said);
    if (auto* main = qobject_cast<QMainWindow*>(w)) main->statusBar()->showMessage(said, 20000);
  }
  return w;
}

bool SiteWindow::saveCodes() {
  const bool soil = soilShown() ? soilOpen_ : !siteOpen_ && soilOpen_;
  std::vector<std::string> written;
  auto names = [](const std::vector<std::string>& paths) {
    QString shown;
    for (const std::string& p : paths)
      shown += (shown.isEmpty() ? QString() : QStringLiteral("、")) + qs(fileName(p));
    return shown;
  };
  std::string writing;
  try {
    if (soil) {
      const std::string path = site::soilCodesFileName(soil_.file);
      site::writeSoilCodes(path, soil_);
      soilChanged_ = false;
      written.push_back(path);
    } else if (siteOpen_) {
      for (const std::string& file : site_.files) {
        site::Site part;
        part.files = {file};
        for (const site::SiteHole& h : site_.holes)
          if (h.file == file) part.holes.push_back(h);
        writing = site::codesFileName(file);
        site::writeCodes(writing, part);
        written.push_back(writing);
      }
      siteChanged_ = false;
    }
  } catch (const std::exception& e) {
    // The files saved before the one that failed are replaced already.
    if (written.empty())
      report(e, "编码未保存");
    else
      report(e, "编码只保存了一部分：已保存到 " + ss(names(written)) + "；" + fileName(writing) +
                    " 及其后的文件未保存");
    return false;
  }
  if (!written.empty())
    statusBar()->showMessage(QStringLiteral("编码已保存到 ") + names(written), 8000);
  return true;
}

std::optional<std::string> SiteWindow::askSave(const std::string& title, const std::string& filter,
                                               const std::string& ext, const std::string& start) {
  FileDialogSpec dialog;
  dialog.title = title;
  dialog.filter = filter;
  dialog.defaultExt = ext;
  dialog.startDir = std::filesystem::path(start).parent_path().string();
  dialog.startFile = start;
  const std::optional<std::string> path = dialogs_.saveFile(dialog);
  if (!path) return path;
  std::vector<std::string> inputs;
  if (siteOpen_)
    for (const std::string& f : site_.files) {
      inputs.push_back(f);
      inputs.push_back(site::codesFileName(f));
    }
  if (soilOpen_) {
    inputs.push_back(soil_.file);
    inputs.push_back(site::soilCodesFileName(soil_.file));
  }
  if (const auto in = inputNamedBy(*path, inputs)) {
    dialogs_.messageBox("不能导出到所读的文件：" + *path + " 与 " + *in +
                            " 是同一个文件，导出会覆盖它。\r\r未导出，请另选文件名。",
                        "", Buttons::OK, Icon::Warning);
    return std::nullopt;
  }
  return path;
}

void SiteWindow::exportCsv() {
  const bool soil = soilShown();
  if (soil ? !soilOpen_ : !siteOpen_) return;
  const std::string base =
      std::filesystem::path(soil ? soil_.file : site_.files.front()).replace_extension().string();
  const std::vector<site::Table> tables =
      soil ? std::vector<site::Table>{samples_->table(), soilStats_->table()}
           : std::vector<site::Table>{holes_->table(), stats_->table()};
  for (const site::Table& t : tables) {
    const auto path =
        askSave("导出CSV：" + t.name, "CSV文件(*.CSV)|*.CSV", "CSV", base + "-" + t.name + ".CSV");
    if (!path) continue;
    try {
      replaceFile(*path, site::csvText(t));
    } catch (const std::exception& e) {
      report(e, t.name + "未导出");
    }
  }
}

void SiteWindow::exportExcel() {
  const bool soil = soilShown();
  if (soil ? !soilOpen_ : !siteOpen_) return;
  std::vector<site::Table> tables;
  if (siteOpen_) tables = {holes_->table(), stats_->table()};
  if (soilOpen_) {
    tables.push_back(samples_->table());
    tables.push_back(soilStats_->table());
  }
  const std::string base =
      std::filesystem::path(soil ? soil_.file : site_.files.front()).replace_extension().string();
  const auto path = askSave("导出Excel", "Excel工作簿(*.xlsx)|*.xlsx", "xlsx", base + ".xlsx");
  if (!path) return;
  try {
    Waiting wait;
    site::writeWorkbook(*path, tables);
  } catch (const std::exception& e) {
    report(e, "工作簿未导出");
    return;
  }
  statusBar()->showMessage(QStringLiteral("已导出 ") + qs(*path), 8000);
}

site::Table SiteWindow::printedTable() const {
  return soilShown() ? soilStats_->table() : stats_->table();
}

std::vector<std::string> SiteWindow::printedFiles() const {
  std::vector<std::string> names;
  if (soilShown())
    names.push_back(fileName(soil_.file));
  else
    for (const std::string& f : site_.files) names.push_back(fileName(f));
  return names;
}

bool SiteWindow::drawPrint() {
  if (soilShown() ? !soilOpen_ : !siteOpen_) return false;
  const Date d = dialogs_.today();
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
  const bool soil = soilShown();
  std::string title = soil ? "土工试验成果统计表" : "场地分层统计表";
  if (!soil && !site_.title.empty()) title = site_.title + "  " + title;
  site::printTable(printer_, printedTable(), {title, printedFiles(), date});
  return true;
}

void SiteWindow::printPreview() {
  if (beforePrint) beforePrint();
  bool prints = false;
  {
    // The preview's pages are forgotten however the drawing ends.
    struct Previewing {
      Canvas& c;
      explicit Previewing(Canvas& canvas) : c(canvas) { c.beginPreview(); }
      ~Previewing() { c.endPreview(); }
      Previewing(const Previewing&) = delete;
      Previewing& operator=(const Previewing&) = delete;
    } previewing(printer_);
    if (!drawPrint()) return;
    prints = dialogs_.printPreview();
  }
  if (prints) print();
}

void SiteWindow::print() {
  if (soilShown() ? !soilOpen_ : !siteOpen_) return;
  const std::string file = soilShown() ? soil_.file : site_.files.front();
  if (!dialogs_.printDialog(std::filesystem::path(file).replace_extension(".pdf").string())) return;
  if (beforePrint) beforePrint();
  try {
    drawPrint();
    printer_.commit();
  } catch (const CanvasError& e) {
    printer_.discard();
    dialogs_.messageBox(std::string("打印机出错，统计表未打印：") + e.what(), "", Buttons::OK,
                        Icon::Warning);
  }
}

void SiteWindow::tell(const std::string& title, const std::vector<std::string>& lines) {
  // A long list is cut short: the first lines and how many there are.
  constexpr std::size_t kShown = 15;
  std::string text = title + "：\r";
  for (std::size_t i = 0; i < lines.size() && i < kShown; ++i) text += "\r" + lines[i];
  if (lines.size() > kShown)
    text +=
        "\r……共" + std::to_string(lines.size()) + "条，以上为前" + std::to_string(kShown) + "条";
  dialogs_.messageBox(text, "", Buttons::OK, Icon::Warning);
}

void SiteWindow::report(const std::exception& e, const std::string& what) {
  if (const auto* w = dynamic_cast<const WriteError*>(&e)) {
    dialogs_.messageBox(
        "写文件出错：" + w->file() + "\r\r" + what + "，文件原有内容未受影响。\r" + w->cause(), "",
        Buttons::OK, Icon::Warning);
    return;
  }
  if (const auto* r = dynamic_cast<const ReadError*>(&e)) {
    dialogs_.messageBox(cpt::readFaultText(r->file(), r->line(), r->cause()) + "\r\r" + what, "",
                        Buttons::OK, Icon::Warning);
    return;
  }
  dialogs_.messageBox(std::string(e.what()) + "\r\r" + what + "。", "", Buttons::OK, Icon::Warning);
}

void SiteWindow::closeEvent(QCloseEvent* event) {
  if (modified()) {
    const Answer a =
        dialogs_.messageBox("编码已修改，是否保存？", "", Buttons::YesNoCancel, Icon::Question);
    if (a == Answer::Cancel) {
      event->ignore();
      return;
    }
    if (a == Answer::Yes) {
      // Both tabs' codes: the one not shown is saved as well.
      bool saved = true;
      const int shown = tabs_->currentIndex();
      for (int tab : {0, 1}) {
        if (!(tab == 0 ? siteChanged_ : soilChanged_)) continue;
        tabs_->setCurrentIndex(tab);
        saved = saveCodes() && saved;
      }
      tabs_->setCurrentIndex(shown);
      if (!saved) {
        event->ignore();
        return;
      }
    }
  }
  event->accept();
}

}  // namespace kv::qtui
