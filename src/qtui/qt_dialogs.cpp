#include "qtui/qt_dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QUrl>
#include <utility>
#include <vector>

#include "qtui/file_filters.h"
#include "qtui/printer_canvas.h"
#include "qtui/qt_text.h"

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
    : printer_(printer), canvas_(canvas) {
  openWithDesktop = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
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
  dialog.setWindowTitle(qs(request.title));
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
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
  const QString before = printer_.outputFileName();
  const bool offer = !defaultFile.empty() && printer_.outputFormat() == QPrinter::PdfFormat &&
                     (before.isEmpty() || before == offeredFile_);
  if (offer) {
    offeredFile_ = qs(defaultFile);
    printer_.setOutputFileName(offeredFile_);
  }
  if (!defaultFile.empty()) printer_.setDocName(QFileInfo(qs(defaultFile)).fileName());
  QPrintDialog dialog(&printer_, parentWidget());
  dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  printer_.setPrintRange(QPrinter::Selection);
  if (dialog.exec() != QDialog::Accepted) {
    if (offer) {
      printer_.setOutputFileName(before);
      printer_.setOutputFormat(QPrinter::PdfFormat);
    }
    return false;
  }
  // The sheets print one copy each; the copies entered are not used.
  printer_.setCopyCount(1);
  return true;
}

bool QtDialogs::printPreview() {
  if (!canvas_ || canvas_->previewPages().empty()) return false;
  const std::vector<PrinterCanvas::Page> pages = canvas_->previewPages();
  // The preview's page is the sheet's paper, from the page's edge.
  printer_.setFullPage(true);
  printer_.setPageLayout(pages.front().layout);
  QPrintPreviewDialog dialog(&printer_, parentWidget());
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

}  // namespace kv::qtui
