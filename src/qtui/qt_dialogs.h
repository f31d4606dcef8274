// The Dialogs port with Qt's dialogs. Every dialog is modal over the active
// window; Qt's own texts come in Chinese once the translations are loaded.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "form/dialogs.h"
#include "qtui/lazy_printer.h"

class QDialog;
class QPrinter;
class QUrl;
class QWidget;

namespace kv::qtui {

class PrinterCanvas;

class QtDialogs : public Dialogs {
 public:
  // The printer is the application's, shared with the printer canvas
  // `canvas` (may be null), whose drawing the print preview shows.
  explicit QtDialogs(QPrinter& printer, PrinterCanvas* canvas = nullptr);
  // The same printer, made when a print dialog or preview first needs it.
  explicit QtDialogs(LazyPrinter& printer, PrinterCanvas* canvas = nullptr);
  ~QtDialogs() override;
  QtDialogs(const QtDialogs&) = delete;
  QtDialogs& operator=(const QtDialogs&) = delete;

  std::string inputBox(const std::string& prompt, const std::string& title,
                       const std::string& defaultText) override;
  std::string layeringInputBox(const std::string& prompt, const std::string& title,
                               const std::string& defaultText, Canvas& canvas,
                               CanvasPicks& picks) override;
  void showTable(const std::string& title, const TextTable& table) override;
  Answer messageBox(const std::string& text, const std::string& title, Buttons buttons,
                    Icon icon) override;
  std::optional<std::string> openFile(const FileDialogSpec& request) override;
  std::optional<std::string> saveFile(const FileDialogSpec& request) override;
  bool printDialog(const std::string& defaultFile) override;
  bool printPreview() override;
  void letEventsRun() override;
  Date today() override;
  bool openDocument(const std::string& path) override;
  // A window of its own beside the others (not modal), one for all pages:
  // the page replaces the one it showed. Escape closes it.
  bool showPage(const std::string& title, const std::string& html,
                const std::string& folder) override;

  // The desktop's document handler, given the document's file URL; tests
  // replace it.
  std::function<bool(const QUrl& url)> openWithDesktop;

  // Asks whether a missing file chosen in a dialog with createPrompt is to be
  // created; tests replace the question.
  std::function<bool(const QString& path)> confirmCreateHook;

 private:
  bool confirmCreate(QWidget* parent, const QString& path);
  std::optional<std::string> fileDialog(const FileDialogSpec& request, bool save);
  QWidget* parentWidget() const;

  QPrinter& printer() const { return source_.get(); }

  LazyPrinter given_;  // a printer handed in directly
  LazyPrinter& source_;
  PrinterCanvas* canvas_;
  QString offeredFile_;  // the default file last put in the print dialog
  QPointer<QDialog> page_;
};

// Message box texts and prompts use CR or CR LF for a line break.
QString lineBreaks(const std::string& text);
// The title a dialog shows: the given one, or the application's "Korvane".
QString dialogTitle(const std::string& title);

}  // namespace kv::qtui
