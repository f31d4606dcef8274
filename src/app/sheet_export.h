// The sheets of every hole of result files into one PDF file, streamed page
// by page, for the window's "全部孔输出到PDF…" and the command-line exporter.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "cpt/export.h"

namespace kv::app {

// Prints the sheets into `pdf`, which appears, whole, only when every sheet
// printed; returns their number. Throws cpt::ExportError (bad input, a
// cancel) or CanvasError (the file cannot be written); no file is left then.
int exportSheetsToPdf(const std::vector<std::string>& files, const QString& pdf, bool paperA3,
                      const std::string& programDir, const cpt::ExportProgress& progress);

}  // namespace kv::app
