#include "app/sheet_export.h"

#include <QPrinter>

#include "qtui/printer_canvas.h"

namespace kv::app {

int exportSheetsToPdf(const std::vector<std::string>& files, const QString& pdf, bool paperA3,
                      const std::string& programDir, const cpt::ExportProgress& progress) {
  // Texts are measured on a PDF printer, as the print command measures them.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  qtui::PrinterCanvas canvas(printer);
  canvas.streamTo(pdf);
  const int sheets = cpt::exportSheets(files, programDir, canvas, paperA3, progress);
  canvas.finish();
  return sheets;
}

}  // namespace kv::app
