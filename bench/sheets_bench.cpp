// Printing speed: sheets through the program's printer canvas next to a
// QPdfWriter drawing the same lines and texts directly, and the sheet
// exporter on a large result file (sheets per second, memory along the way).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/sheet_export.h"
#include "cptchart/sheet.h"
#include "qtui/fonts.h"
#include "qtui/printer_canvas.h"
#include "support/recording_canvas.h"
#include "support/sample_hole.h"

namespace {

constexpr int kSheets = 100;

QTemporaryDir& scratch() {
  static QTemporaryDir dir;
  return dir;
}

// The sheet's drawing in millimetres with its pens and fonts, as the canvas
// would have it drawn.
const kv::RecordingCanvas& sheetRecord() {
  static const kv::RecordingCanvas record = [] {
    kv::RecordingCanvas r;
    kv::cpt::CptState s = kv::cpt::testing::sampleHole("ZK-01");
    kv::cptchart::Print_Sheet(s, r, false);
    return r;
  }();
  return record;
}

// `sheets` sheets printed on the printer canvas into the file `pdf`, each
// sent on its own (a press of the window's "打印", the file whole after
// each) or all of them at the end.
void printSheets(const QString& pdf, int sheets, bool eachSent) {
  QFile::remove(pdf);
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  kv::qtui::PrinterCanvas canvas(printer);
  kv::cpt::CptState s = kv::cpt::testing::sampleHole("ZK-01");
  for (int i = 0; i < sheets; ++i) {
    if (eachSent)
      kv::cptchart::Print_And_Send(s, canvas, false);
    else
      kv::cptchart::Print_Sheet(s, canvas, false);
  }
  canvas.endDoc();
}

void BM_SheetsThroughPrinterCanvas(benchmark::State& state) {
  const QString pdf = scratch().filePath(QStringLiteral("canvas.pdf"));
  for (auto _ : state) printSheets(pdf, kSheets, false);
  state.counters["sheets/s"] =
      benchmark::Counter(kSheets, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PressesThroughPrinterCanvas(benchmark::State& state) {
  const int presses = static_cast<int>(state.range(0));
  const QString pdf = scratch().filePath(QStringLiteral("presses.pdf"));
  for (auto _ : state) printSheets(pdf, presses, true);
  state.counters["sheets/s"] =
      benchmark::Counter(presses, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["file_MiB"] = static_cast<double>(QFileInfo(pdf).size()) / (1 << 20);
}

// The baseline: the same lines and texts at the same places, drawn by hand.
void BM_SheetsThroughQPdfWriter(benchmark::State& state) {
  const QString pdf = scratch().filePath(QStringLiteral("direct.pdf"));
  const kv::RecordingCanvas& record = sheetRecord();
  for (auto _ : state) {
    QPdfWriter writer(pdf);
    writer.setResolution(kv::qtui::PrinterCanvas::kPdfResolution);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    std::map<double, double> ascents;  // by font size, measured once
    const double perMm = writer.resolution() / 25.4;
    for (int i = 0; i < kSheets; ++i) {
      if (i > 0) writer.newPage();
      QFont font;
      double size = -1;
      double ascent = 0;
      QPen pen(Qt::black);
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      bool lines = false;
      for (const kv::CanvasOp& op : record.ops) {
        if (op.type == kv::CanvasOp::Type::Line) {
          if (!lines || pen.width() != op.drawWidth) {
            pen.setWidth(op.drawWidth);
            p.setPen(pen);
            lines = true;
          }
          p.drawLine(QPointF(op.x1, op.y1) * perMm, QPointF(op.x2, op.y2) * perMm);
        } else if (op.type == kv::CanvasOp::Type::Text) {
          if (op.fontSize != size) {
            size = op.fontSize;
            font.setFamilies({QString::fromStdString(op.fontName)});
            font.setPointSizeF(size);
            p.setFont(font);
            auto known = ascents.find(size);
            if (known == ascents.end())
              known = ascents.emplace(size, kv::qtui::textCell(font, &writer).ascent).first;
            ascent = known->second;
          }
          if (lines) p.setPen(Qt::black);
          lines = false;
          p.drawText(QPointF(op.x1 * perMm, op.y1 * perMm + ascent),
                     QString::fromStdString(op.text));
        }
      }
    }
  }
  state.counters["sheets/s"] =
      benchmark::Counter(kSheets, benchmark::Counter::kIsIterationInvariantRate);
}

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key)
    if (key == "VmRSS:" && status >> value) return value;
  return 0;
}

// A result file of `holes` holes: the sample's four over and over.
std::string resultFile(int holes) {
  const std::string path =
      scratch().filePath(QStringLiteral("holes-%1.RLT").arg(holes)).toStdString();
  if (QFile::exists(QString::fromStdString(path))) return path;
  std::ifstream in(KORVANE_EXAMPLES_DIR "/CPT-SAMPLE.RLT", std::ios::binary);
  std::string heading, line, body;
  std::getline(in, heading);
  for (std::string l; std::getline(in, l);) body += l + "\n";
  std::ofstream out(path, std::ios::binary);
  out << heading << "\n";
  for (int i = 0; i < holes / 4; ++i) out << body;
  return path;
}

void BM_ExporterOnLargeResultFile(benchmark::State& state) {
  const int holes = static_cast<int>(state.range(0));
  const std::string rlt = resultFile(holes);
  const QString pdf = scratch().filePath(QStringLiteral("export.pdf"));
  long atTenth = 0, atEnd = 0;
  for (auto _ : state) {
    kv::app::exportSheetsToPdf({rlt}, pdf, false, KORVANE_PROGRAMDIR,
                               [&](int k, int n, const std::string&) {
                                 if (k == n / 10) atTenth = residentKiB();
                                 if (k == n) atEnd = residentKiB();
                                 return true;
                               });
  }
  state.counters["sheets/s"] =
      benchmark::Counter(holes, benchmark::Counter::kIsIterationInvariantRate);
  // Resident memory at the tenth sheet and gained from there to the last.
  state.counters["rss_MiB"] = atTenth / 1024.0;
  state.counters["rss_growth_MiB"] = (atEnd - atTenth) / 1024.0;
}

}  // namespace

BENCHMARK(BM_SheetsThroughQPdfWriter)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SheetsThroughPrinterCanvas)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_PressesThroughPrinterCanvas)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(BM_ExporterOnLargeResultFile)
    ->Arg(250)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  kv::qtui::installFontSubstitutions();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
