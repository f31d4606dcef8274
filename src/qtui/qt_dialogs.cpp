#include "qtui/qt_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>
#include <vector>

#include "qtui/file_filters.h"
#include "qtui/layering_box.h"
#include "qtui/printer_canvas.h"
#include "qtui/qt_text.h"
#include "qtui/screen_canvas.h"

namespace kv::qtui {

QString lineBreaks(const std::string& text) {
  QString s = qs(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QString dialogTitle(const std::string& title) {
  return title.empty() ? QStringLiteral("Korvane") : qs(title);
}

QtDialogs::QtDialogs(QPrinter& printer, PrinterCanvas* canvas)
    : given_(printer), source_(given_), canvas_(canvas) {
  openWithDesktop = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QtDialogs::QtDialogs(LazyPrinter& printer, PrinterCanvas* canvas)
    : source_(printer), canvas_(canvas) {
  openWithDesktop = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QtDialogs::~QtDialogs() {
  delete page_;
}

QWidget* QtDialogs::parentWidget() const {
  return QApplication::activeWindow();
}

std::string QtDialogs::inputBox(const std::string& prompt, const std::string& title,
                                const std::string& defaultText) {
  QInputDialog dialog(parentWidget());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(dialogTitle(title));
  dialog.setLabelText(lineBreaks(prompt));
  dialog.setTextValue(qs(defaultText));
  if (dialog.exec() != QDialog::Accepted) return {};
  return ss(dialog.textValue());
}

std::string QtDialogs::layeringInputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText, Canvas& canvas,
                                        CanvasPicks& picks) {
  auto* screen = dynamic_cast<ScreenCanvas*>(&canvas);
  if (!screen) return inputBox(prompt, title, defaultText);
  LayeringBox box(parentWidget(), lineBreaks(prompt), dialogTitle(title), qs(defaultText));
  const std::optional<QString> answer = box.run(*screen, picks);
  return answer ? ss(*answer) : std::string();
}

void QtDialogs::showTable(const std::string& title, const TextTable& table) {
  QDialog dialog(parentWidget());
  dialog.setWindowTitle(dialogTitle(title));
  auto* grid = new QTableWidget(static_cast<int>(table.rows.size()),
                                static_cast<int>(table.header.size()), &dialog);
  QStringList header;
  for (const std::string& h : table.header) header << qs(h);
  grid->setHorizontalHeaderLabels(header);
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int r = 0; r < grid->rowCount(); ++r) {
    const auto& cells = table.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < grid->columnCount() && c < static_cast<int>(cells.size()); ++c) {
      auto* item = new QTableWidgetItem(qs(cells[static_cast<std::size_t>(c)]));
      item->setTextAlignment(c < 2 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
      grid->setItem(r, c, item);
    }
  }
  grid->resizeColumnsToContents();
  grid->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
  QObject::connect(close, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(grid);
  layout->addWidget(close);
  dialog.exec();
}

Answer QtDialogs::messageBox(const std::string& text, const std::string& title, Buttons buttons,
                             Icon icon) {
  QMessageBox box(parentWidget());
  box.setWindowTitle(dialogTitle(title));
  box.setText(lineBreaks(text));
  switch (icon) {
    case Icon::Information:
      box.setIcon(QMessageBox::Information);
      break;
    case Icon::Warning:
      box.setIcon(QMessageBox::Warning);
      break;
    case Icon::Critical:
      box.setIcon(QMessageBox::Critical);
      break;
    case Icon::Question:
      box.setIcon(QMessageBox::Question);
      break;
    case Icon::None:
      box.setIcon(QMessageBox::NoIcon);
      break;
  }
  std::vector<std::pair<QMessageBox::StandardButton, Answer>> map;
  switch (buttons) {
    case Buttons::OK:
      map = {{QMessageBox::Ok, Answer::OK}};
      break;
    case Buttons::OKCancel:
      map = {{QMessageBox::Ok, Answer::OK}, {QMessageBox::Cancel, Answer::Cancel}};
      break;
    case Buttons::YesNo:
      map = {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
      break;
    case Buttons::YesNoCancel:
      map = {{QMessageBox::Yes, Answer::Yes},
             {QMessageBox::No, Answer::No},
             {QMessageBox::Cancel, Answer::Cancel}};
      break;
    case Buttons::RetryCancel:
      map = {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
      break;
  }
  QMessageBox::StandardButtons set;
  for (const auto& [b, a] : map) set |= b;
  box.setStandardButtons(set);
  box.setDefaultButton(map.front().first);
  // Escape answers with the cancel-like button; a lone OK answers OK.
  for (const auto& [b, a] : map)
    if (a == Answer::Cancel) box.setEscapeButton(b);
  if (map.size() == 1) box.setEscapeButton(map.front().first);
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& [b, a] : map)
    if (b == clicked) return a;
  // Closed without a button: the cancel-like answer, else the last one.
  for (const auto& [b, a] : map)
    if (a == Answer::Cancel) return a;
  return map.back().second;
}

namespace {

QLocale chinese() {
  return QLocale(QLocale::Chinese, QLocale::China);
}

// The file list's columns in Chinese whatever the system's locale: Qt's file
// model writes sizes and dates in the system locale and names folders in
// English.
class ChineseFileColumns : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    static const char* const names[] = {"名称", "大小", "类型", "修改日期"};
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 4)
      return QString::fromUtf8(names[section]);
    return QIdentityProxyModel::headerData(section, o, role);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() == 0)
      return QIdentityProxyModel::data(index, role);
    const QFileInfo info = files->fileInfo(mapToSource(index));
    switch (index.column()) {
      case 1:
        if (info.isDir()) return QString();
        return sizeText(info.size());
      case 2:
        if (info.isDir()) return QStringLiteral("文件夹");
        break;
      case 3:
        return chinese().toString(info.lastModified(), QStringLiteral("yyyy/M/d H:mm"));
      default:
        break;
    }
    return QIdentityProxyModel::data(index, role);
  }

  static QString sizeText(qint64 bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" 字节");
    return chinese().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
  }
};

// Wide enough for the name, size, type and date columns side by side.
void fitColumns(QFileDialog& dialog) {
  QSize size = dialog.sizeHint().expandedTo(QSize(860, 520));
  if (QScreen* s = dialog.screen()) size = size.boundedTo(s->availableGeometry().size());
  dialog.resize(size);
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
      list->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
  }
}

}  // namespace

bool QtDialogs::confirmCreate(QWidget* parent, const QString& path) {
  if (confirmCreateHook) return confirmCreateHook(path);
  return QMessageBox::question(
             parent, dialogTitle({}), path + QStringLiteral("\n该文件不存在。\n要创建该文件吗？"),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::fileDialog(const FileDialogSpec& request, bool save) {
  QFileDialog dialog(parentWidget());
  // Qt's own dialog: its texts follow the loaded translations and its
  // filters take the case twins.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setLocale(chinese());
  dialog.setProxyModel(new ChineseFileColumns(&dialog));
  const bool writing = save || request.writesInto;
  dialog.setWindowTitle(request.title.empty() ? QString::fromUtf8(writing ? "保存文件" : "打开文件")
                                              : qs(request.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, QString::fromUtf8(writing ? "保存" : "打开"));
  dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
  if (save) {
    // Output files are appended to, never replaced: choosing an existing
    // file is the normal case and is not questioned.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setFileMode(QFileDialog::AnyFile);
  } else {
    dialog.setFileMode(request.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  const QStringList filters = nameFilters(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(defaultSuffix(request.defaultExt));
  if (!request.startDir.empty() && QFileInfo(qs(request.startDir)).isDir())
    dialog.setDirectory(qs(request.startDir));
  if (!request.startFile.empty()) dialog.selectFile(qs(request.startFile));
  fitColumns(dialog);
  for (;;) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    const QString path = QDir::cleanPath(QFileInfo(chosen.front()).absoluteFilePath());
    // A name that does not exist yet is created only when the user agrees;
    // otherwise the dialog stays for another choice.
    if (!request.createPrompt || QFileInfo::exists(path) || confirmCreate(&dialog, path))
      return ss(path);
  }
}

std::optional<std::string> QtDialogs::openFile(const FileDialogSpec& request) {
  return fileDialog(request, false);
}

std::optional<std::string> QtDialogs::saveFile(const FileDialogSpec& request) {
  return fileDialog(request, true);
}

bool QtDialogs::printDialog(const std::string& defaultFile) {
  // Printing to a file goes beside the data file unless the user has chosen
  // a file of their own; an existing file is replaced only after Qt's own
  // question. A cancel changes nothing: what was printed stays in its file.
  const QString before = printer().outputFileName();
  const bool offer = !defaultFile.empty() && printer().outputFormat() == QPrinter::PdfFormat &&
                     (before.isEmpty() || before == offeredFile_);
  if (offer) {
    offeredFile_ = qs(defaultFile);
    printer().setOutputFileName(offeredFile_);
  }
  if (!defaultFile.empty()) printer().setDocName(QFileInfo(qs(defaultFile)).fileName());
  QPrintDialog dialog(&printer(), parentWidget());
  dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  printer().setPrintRange(QPrinter::Selection);
  if (dialog.exec() != QDialog::Accepted) {
    if (offer) {
      printer().setOutputFileName(before);
      printer().setOutputFormat(QPrinter::PdfFormat);
    }
    return false;
  }
  // The sheets print one copy each; the copies entered are not used.
  printer().setCopyCount(1);
  return true;
}

bool QtDialogs::printPreview() {
  if (!canvas_ || canvas_->previewPages().empty()) return false;
  const std::vector<PrinterCanvas::Page> pages = canvas_->previewPages();
  // The preview's page is the sheet's paper, from the page's edge.
  printer().setFullPage(true);
  printer().setPageLayout(pages.front().layout);
  QPrintPreviewDialog dialog(&printer(), parentWidget());
  dialog.setWindowTitle(QStringLiteral("打印预览"));
  bool prints = false;
  QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&](QPrinter* p) {
    // The preview draws on pictures; printing from the dialog is left to the
    // print command, which sends the sheet to the printer just chosen.
    if (p->paintEngine()->type() != QPaintEngine::Picture) {
      prints = true;
      return;
    }
    QPainter painter(p);
    PrinterCanvas::replay(painter, *p, pages);
  });
  const bool accepted = dialog.exec() == QDialog::Accepted;
  return accepted && prints;
}

void QtDialogs::letEventsRun() {
  QCoreApplication::processEvents();
}

Date QtDialogs::today() {
  const QDate d = QDate::currentDate();
  return Date{d.year(), d.month(), d.day()};
}

bool QtDialogs::openDocument(const std::string& path) {
  const QString p = qs(path);
  if (!QFileInfo(p).isFile()) return false;
  return openWithDesktop && openWithDesktop(QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()));
}

namespace {

// A picture's own size, as the document loaded it.
QSize pictureSize(QTextDocument& doc, const QString& name) {
  const QVariant data = doc.resource(QTextDocument::ImageResource, QUrl(name));
  if (data.typeId() == QMetaType::QPixmap) return data.value<QPixmap>().size();
  if (data.typeId() == QMetaType::QImage) return data.value<QImage>().size();
  return QImage::fromData(data.toByteArray()).size();
}

// What the rich text engine does not do as a browser would: a picture wider
// than the page is scaled down to it (max-width), and the line of a picture
// is as high as the picture (not the page's line height times its height).
void fitPictures(QTextDocument& doc, qreal width) {
  QTextCursor cursor(&doc);
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    std::vector<std::pair<int, QTextImageFormat>> wide;
    bool picture = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.charFormat().isImageFormat()) continue;
      picture = true;
      QTextImageFormat image = fragment.charFormat().toImageFormat();
      const QSize size = pictureSize(doc, image.name());
      if (size.width() <= width) continue;
      image.setWidth(width);
      image.setHeight(width * size.height() / size.width());
      wide.emplace_back(fragment.position(), image);
    }
    for (const auto& [at, image] : wide) {
      cursor.setPosition(at);
      cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
      cursor.setCharFormat(image);
    }
    if (!picture) continue;
    QTextBlockFormat format = block.blockFormat();
    format.setLineHeight(0, QTextBlockFormat::SingleHeight);
    cursor.setPosition(block.position());
    cursor.setBlockFormat(format);
  }
}

}  // namespace

bool QtDialogs::showPage(const std::string& title, const std::string& html,
                         const std::string& folder) {
  if (!page_) {
    // No parent: the page stays open when the box that asked for it closes.
    page_ = new QDialog(nullptr, Qt::Window);
    page_->setObjectName(QStringLiteral("pageWindow"));
    auto* browser = new QTextBrowser(page_);
    browser->setObjectName(QStringLiteral("pageBrowser"));
    browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    // A reading width and most of the screen's height, within the screen.
    const QRect screen = page_->screen()->availableGeometry();
    page_->resize(std::min(960, screen.width() * 9 / 10), screen.height() * 8 / 10);
  }
  auto* browser = page_->findChild<QTextBrowser*>();
  browser->setSearchPaths({qs(folder)});
  browser->setHtml(qs(html));
  page_->setWindowTitle(qs(title));
  page_->show();
  // The page's width less its margins and a picture's border.
  fitPictures(*browser->document(),
              browser->viewport()->width() - 2 * browser->document()->documentMargin() - 4);
  page_->raise();
  page_->activateWindow();
  return true;
}

}  // namespace kv::qtui
