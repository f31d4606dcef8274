/*
 * Shows the profile in its own window, where menus change the paper, scales, fills and holes. Each
 * such choice updates options_ and calls redraw, which lays out sheet_ again and draws it on the
 * screen canvas. Printing, preview and the PDF and SVG exports all take that same sheet_, so they
 * put out the layout last seen on screen. openProfileWindow loads the data first and builds the
 * window only if that succeeds.
 */
#include "qtui/profile_window.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStatusBar>
#include <optional>
#include <utility>

#include "qtui/printer_canvas.h"
#include "qtui/profile_export.h"
#include "qtui/qt_text.h"
#include "qtui/screen_canvas.h"
#include "site/codes.h"
#include "site/profile.h"

namespace kv::qtui {

namespace {

const QString kTitle = QStringLiteral("剖面图");

class ProfileWindow : public QMainWindow {
 public:
  ProfileWindow(QWidget* parent, site::ProfileSource src, std::vector<std::string> files)
      : QMainWindow(parent),
        src_(std::move(src)),
        files_(std::move(files)),
        printer_(QPrinter::HighResolution) {
    // Closing the window deletes it, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Needs at least one file; openProfileWindow turns an empty list away before it gets here.
    setWindowTitle(kTitle + QStringLiteral(" - ") + QFileInfo(qs(files_.front())).fileName());
    // Taken once: a window left open past midnight goes on drawing the day it was opened.
    date_ = ss(QDate::currentDate().toString(Qt::ISODate));
    canvas_ = new ScreenCanvas(Unit::Millimetres, this);
    canvas_->setObjectName(QStringLiteral("profileCanvas"));
    canvas_->setAccessibleName(kTitle);
    canvas_->setZoomable(true);
    // Drawn on white, as on the paper it is printed on.
    QPalette paper = canvas_->palette();
    paper.setColor(QPalette::Window, Qt::white);
    canvas_->setPalette(paper);
    setCentralWidget(canvas_);
    status_ = new QLabel(this);
    statusBar()->addWidget(status_);
    // The stored fills enter the options before the first redraw. That redraw also needs canvas_
    // and status_, which is why it comes after both are made.
    options_.fills = src_.fills;
    menus();
    redraw();
    canvas_->setFocus();
  }

 private:
  QAction* action(QMenu* menu, const QString& text, const QKeySequence& keys,
                  void (ProfileWindow::*run)()) {
    QAction* a = menu->addAction(text);
    a->setShortcut(keys);
    // The keys work only while this window is the active one. An empty key sequence, as for the
    // SVG entry, leaves the action without a shortcut.
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, run);
    return a;
  }

  void menus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    action(file, QStringLiteral("打印预览(&V)"), QKeySequence(QStringLiteral("Ctrl+Shift+P")),
           &ProfileWindow::preview);
    action(file, QStringLiteral("打印(&P)…"), QKeySequence::Print, &ProfileWindow::print);
    action(file, QStringLiteral("输出PDF(&E)…"), QKeySequence(QStringLiteral("Ctrl+E")),
           &ProfileWindow::savePdf);
    action(file, QStringLiteral("输出SVG(&S)…"), QKeySequence(), &ProfileWindow::saveSvg);
    file->addSeparator();
    action(file, QStringLiteral("关闭(&C)"), QKeySequence(Qt::Key_Escape), &ProfileWindow::close0);

    QMenu* view = menuBar()->addMenu(QStringLiteral("视图(&Z)"));
    view->addActions(canvas_->zoomActions());

    QMenu* paper = menuBar()->addMenu(QStringLiteral("图纸(&A)"));
    auto* group = new QActionGroup(this);
    const std::pair<QString, site::ProfilePaper> papers[] = {
        {QStringLiteral("A3 横放(&3)"), site::ProfilePaper::A3},
        {QStringLiteral("A4 横放(&4)"), site::ProfilePaper::A4},
        {QStringLiteral("长图（绘图仪）(&L)"), site::ProfilePaper::Long}};
    for (const auto& [text, kind] : papers) {
      QAction* a = paper->addAction(text);
      a->setCheckable(true);
      a->setChecked(kind == options_.paper);
      group->addAction(a);
      // kind is copied into the handler because the papers array is gone once menus() returns.
      connect(a, &QAction::triggered, this, [this, kind = kind] {
        options_.paper = kind;
        redraw();
      });
    }
    paper->addSeparator();
    QAction* fills = paper->addAction(QStringLiteral("填充与图例(&T)…"));
    connect(fills, &QAction::triggered, this, &ProfileWindow::chooseFills);
    scaleMenus();
    holeMenu();
  }

  // The fill of each code in use, chosen from the built-in hatches; OK
  // redraws and keeps the choice in the codes file the profile reads.
  void chooseFills() {
    const std::vector<std::string> codes = site::codesInUse(src_.site);
    if (codes.empty()) {
      QMessageBox::information(this, kTitle,
                               QStringLiteral("各孔的分层尚未编号，没有可填充的分层。"
                                              "请先在场地窗口中为分层编号。"));
      return;
    }
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("填充与图例"));
    auto* form = new QFormLayout(&dialog);
    std::vector<QComboBox*> boxes;
    for (const std::string& code : codes) {
      auto* box = new QComboBox(&dialog);
      for (const std::string& name : site::hatchNames()) box->addItem(qs(name));
      const auto it = options_.fills.find(code);
      // The box index is itself the hatch number, so the items must keep the order of
      // hatchNames(). A code without an entry shows item 0.
      box->setCurrentIndex(it == options_.fills.end() ? 0 : it->second);
      const QString label = qs(site::circledCode(code));
      box->setAccessibleName(label);
      form->addRow(label, box);
      boxes.push_back(box);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted) return;
    // Fills of codes this site does not use stay as the file has them.
    site::CodeFills fills = src_.fills;
    // boxes and codes were filled in the same loop, so index k means the same code in both.
    for (std::size_t k = 0; k < codes.size(); ++k) fills[codes[k]] = boxes[k]->currentIndex();
    // Hatch 0 is kept as a missing entry, which the lookup above reads back as 0. With choices 3
    // for one code and 0 for another, only the first stays in the map.
    std::erase_if(fills, [](const auto& f) { return f.second == 0; });
    // The choice is drawn before it is saved, so it stays on screen even when writing fails.
    // src_.fills changes only after a successful write and thus keeps matching what was last read
    // or written.
    options_.fills = fills;
    redraw();
    const std::string path = site::codesFileName(files_.front());
    std::vector<site::CodeFill> kept;
    for (const auto& [code, hatch] : fills) kept.push_back({0, code, hatch});
    try {
      site::writeFills(path, kept);
      src_.fills = fills;
      // Set after redraw(), which writes its own status text; the next redraw replaces this
      // message.
      status_->setText(QStringLiteral("填充已存入：") + QDir::toNativeSeparators(qs(path)));
    } catch (const std::exception& e) {
      QMessageBox::warning(this, kTitle, qs(e.what()));
    }
  }

  // A menu of exclusive choices: "自动" (nothing) first, then the values.
  template <class T>
  void choices(QMenu* menu, const std::vector<std::pair<QString, std::optional<T>>>& items,
               std::optional<T>& target) {
    auto* group = new QActionGroup(this);
    for (const auto& [text, value] : items) {
      QAction* a = menu->addAction(text);
      a->setCheckable(true);
      // Two empty optionals compare equal, so the automatic entry is ticked while target holds
      // nothing.
      a->setChecked(value == target);
      group->addAction(a);
      // target is held by reference and written long after this call, so it must live as long as
      // the window; the callers pass members of options_. value is copied, as the items are
      // temporaries.
      connect(a, &QAction::triggered, this, [this, &target, value = value] {
        target = value;
        redraw();
      });
    }
  }

  void scaleMenus() {
    QMenu* scales = menuBar()->addMenu(QStringLiteral("比例(&S)"));
    // Puts the automatic entry first, then one entry per number: 200 becomes the text "1:200" with
    // the value 200.
    auto scaleItems = [](std::initializer_list<int> ns) {
      std::vector<std::pair<QString, std::optional<int>>> items{
          {QStringLiteral("自动（适合图纸）"), std::nullopt}};
      for (int n : ns) items.emplace_back(QStringLiteral("1:%1").arg(n), n);
      return items;
    };
    choices(scales->addMenu(QStringLiteral("水平比例(&H)")),
            scaleItems({200, 500, 1000, 2000, 5000, 10000}), options_.hscale);
    choices(scales->addMenu(QStringLiteral("竖向比例(&V)")), scaleItems({50, 100, 200, 500}),
            options_.vscale);
    std::vector<std::pair<QString, std::optional<double>>> ps{
        {QStringLiteral("自动（按最大值）"), std::nullopt}};
    for (double v : {1.0, 2.0, 5.0, 10.0, 20.0})
      ps.emplace_back(QStringLiteral("0～%1 MPa").arg(v), v);
    choices(scales->addMenu(QStringLiteral("Ps 标尺(&P)")), ps, options_.psMax);
  }

  // The holes drawn: all at first; a cleared one is left out.
  void holeMenu() {
    QMenu* holes = menuBar()->addMenu(QStringLiteral("钻孔(&H)"));
    for (std::size_t i = 0; i < src_.site.holes.size(); ++i) {
      QAction* a = holes->addAction(qs(src_.site.holes[i].number));
      a->setCheckable(true);
      a->setChecked(true);
      // Connected after setChecked(true), so building the menu triggers no redraw and does not
      // touch shown_, which is filled only after the loop.
      connect(a, &QAction::toggled, this, [this, i](bool on) {
        shown_[i] = on;
        // The list is rebuilt from the ticks, which keeps it in site order. With three holes and
        // the second cleared it becomes {0, 2}; with all cleared it becomes {3}, an index past the
        // last hole, because an empty list would stand for all of them.
        options_.holes.clear();
        for (std::size_t k = 0; k < shown_.size(); ++k)
          if (shown_[k]) options_.holes.push_back(k);
        // None chosen draws the message, not every hole.
        if (options_.holes.empty()) options_.holes.push_back(shown_.size());
        redraw();
      });
    }
    shown_.assign(src_.site.holes.size(), true);
  }

  // QWidget::close returns bool and does not fit the void member pointer that action() takes,
  // hence this wrapper.
  void close0() { close(); }

  void redraw() {
    // The layout comes first: the drawing and the status line below both read the new sheet_.
    sheet_ = site::layoutProfile(src_.site, options_);
    canvas_->cls();
    site::drawProfile(src_.site, src_.curves, sheet_, date_, *canvas_, site::kScreenPens);
    // This text stays when the layout placed no hole; otherwise the scales actually used replace
    // it, including those worked out automatically.
    QString status = qs(site::kNoHoles);
    if (!sheet_.placement.stations.empty()) {
      status = QStringLiteral("%1 孔  水平 1:%2  竖向 1:%3")
                   .arg(sheet_.placement.stations.size())
                   .arg(sheet_.hscale)
                   .arg(sheet_.vscale);
      // The screen shows the long sheet in one piece, so the page count warns of the cut.
      // printProfile loops over this same count.
      if (sheet_.paper == site::ProfilePaper::Long)
        status += QStringLiteral("  长图 %1 mm，打印时分为 %2 页 A3")
                      .arg(sheet_.width, 0, 'f', 0)
                      .arg(site::printerPages(sheet_));
    }
    status_->setText(status);
  }

  void print() {
    printer_.setDocName(kTitle);
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("打印剖面图"));
    if (dialog.exec() != QDialog::Accepted) return;
    // Made only after the dialog is accepted, so it works on the printer and settings just chosen.
    PrinterCanvas c(printer_);
    try {
      printProfile(c, src_, sheet_, date_);
      // The job is committed once every page is drawn; a CanvasError on the way discards it
      // instead.
      c.commit();
    } catch (const CanvasError& e) {
      c.discard();
      QMessageBox::warning(this, kTitle, qs(e.what()));
    }
  }

  void preview() {
    // Declared outside the block because the paint handler replays these pages after the recording
    // canvas is gone. The block ends that canvas before the dialog takes over printer_.
    std::vector<PrinterCanvas::Page> pages;
    {
      PrinterCanvas c(printer_);
      c.beginPreview();
      printProfile(c, src_, sheet_, date_);
      pages = c.previewPages();
      c.endPreview();
    }
    if (pages.empty()) return;
    printer_.setFullPage(true);
    // The first page's layout can stand for all, since printProfile gives each page the same
    // paper.
    printer_.setPageLayout(pages.front().layout);
    QPrintPreviewDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("打印预览 - 剖面图"));
    bool prints = false;
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [&](QPrinter* p) {
      // Printing from the preview is the print command's, on the printer chosen.
      if (p->paintEngine()->type() != QPaintEngine::Picture) {
        prints = true;
        return;
      }
      QPainter painter(p);
      PrinterCanvas::replay(painter, *p, pages);
    });
    // Printing waits until the preview has closed, then goes through print() with its own dialog
    // and a fresh canvas.
    if (dialog.exec() == QDialog::Accepted && prints) print();
  }

  QString askFile(const QString& title, const QString& filter, const QString& suffix) {
    const QFileInfo first(qs(files_.front()));
    // Proposes a name beside the first data file: K1.txt gives K1-剖面图.pdf. completeBaseName drops
    // only the last suffix, so K1.a.txt keeps K1.a.
    const QString proposed = first.absolutePath() + QLatin1Char('/') + first.completeBaseName() +
                             QStringLiteral("-剖面图.") + suffix;
    QString path = QFileDialog::getSaveFileName(this, title, proposed, filter);
    // An empty path means the user cancelled and is passed on as it is. Otherwise x.PDF stays
    // unchanged, while x.v2 becomes x.v2.pdf.
    if (!path.isEmpty() && QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
      path += QLatin1Char('.') + suffix;
    return path;
  }

  void savePdf() {
    const QString path = askFile(QStringLiteral("输出剖面图到PDF"),
                                 QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral("pdf"));
    if (path.isEmpty()) return;
    // Capturing by reference is fine here, as save() runs the function before it returns.
    save([&] { writeProfilePdf(src_, sheet_, date_, path); }, path);
  }

  void saveSvg() {
    const QString path = askFile(QStringLiteral("输出剖面图到SVG"),
                                 QStringLiteral("SVG 文件 (*.svg)"), QStringLiteral("svg"));
    if (path.isEmpty()) return;
    save([&] { writeProfileSvg(src_, sheet_, date_, path); }, path);
  }

  template <class F>
  void save(F write, const QString& path) {
    try {
      write();
      // Reached only when write() did not throw, so a failed export leaves the status line as it
      // was.
      status_->setText(QStringLiteral("已输出：") + QDir::toNativeSeparators(path));
    } catch (const std::exception& e) {
      QMessageBox::warning(this, kTitle, qs(e.what()));
    }
  }

  site::ProfileSource src_;
  std::vector<std::string> files_;
  // The scale menus hold references into this object, so it must stay in place while the window
  // lives.
  site::ProfileOptions options_;
  // One flag per hole, in the order of src_.site.holes; options_.holes is derived from it.
  std::vector<bool> shown_;
  // Written only by redraw(); whatever changes options_ must call that, or the output would follow
  // the old choices.
  site::ProfileSheet sheet_;
  std::string date_;
  // This canvas and the status label are children of the window, and Qt deletes them with it.
  ScreenCanvas* canvas_ = nullptr;
  QLabel* status_ = nullptr;
  // Kept for the window's life, so settings chosen in one print dialog are still there for the
  // next.
  QPrinter printer_;
};

}  // namespace

QWidget* openProfileWindow(QWidget* parent, std::vector<std::string> files,
                           const std::string& programDir) {
  if (files.empty()) return nullptr;
  site::ProfileSource src;
  try {
    src = site::loadProfile(files, programDir, "");
  } catch (const std::exception& e) {
    QMessageBox::warning(parent, kTitle, qs(e.what()));
    return nullptr;
  }
  // Warnings do not stop the window: they are shown together, one to a line, and it opens once the
  // box is closed.
  if (!src.warnings.empty()) {
    QString text;
    for (const std::string& w : src.warnings) text += qs(w) + QLatin1Char('\n');
    QMessageBox::information(parent, kTitle, text.trimmed());
  }
  // src and files are moved from here, so neither may be read below this line.
  auto* w = new ProfileWindow(parent, std::move(src), std::move(files));
  w->setWindowFlag(Qt::Window);
  // Maximised, as the module windows start.
  w->showMaximized();
  return w;
}

}  // namespace kv::qtui
