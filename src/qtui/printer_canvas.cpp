#include "qtui/printer_canvas.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPen>
#include <QPrintEngine>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>
#include <exception>

#include "qtui/pdf_text.h"
#include "qtui/qt_text.h"
#include "qtui/units.h"
#include "textio/textfile.h"

namespace kv::qtui {

namespace {

QPageLayout layoutFor(Paper paper, Orientation orientation) {
  QPageLayout l(
      QPageSize(paper == Paper::A3 ? QPageSize::A3 : QPageSize::A4),
      orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  l.setMode(QPageLayout::FullPageMode);
  return l;
}

const char* const kCannotBegin =
    "打印机无法使用：不能开始打印（打印机未连接或拒绝了作业）。"
    "请在“打印机设置”中选择打印机，或选择打印到 PDF 文件。";

QPen penOf(int width, bool dashed) {
  QPen p(Qt::black);
  p.setWidth(width < 1 ? 1 : width);
  if (dashed) p.setStyle(Qt::DashLine);
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  return p;
}

// A PDF writer set up as the sheets print: an office printer's pixels
// (600 dpi), where the sheet's 6-pixel lines are 0.25 mm.
void setUpWriter(QPdfWriter& w, const QPageLayout& first) {
  w.setResolution(PrinterCanvas::kPdfResolution);
  w.setCreator(QStringLiteral("Korvane"));
  w.setPageLayout(first);
}

// A real printer set up as the chosen one, for one job: the shared printer
// keeps the dialog's choice and is never painted on itself.
void copyChoice(const QPrinter& from, QPrinter& to) {
  to.setPrinterName(from.printerName());
  to.setOutputFormat(from.outputFormat());
  to.setColorMode(from.colorMode());
  to.setDuplex(from.duplex());
  to.setPaperSource(from.paperSource());
  to.setResolution(from.resolution());
  to.setDocName(from.docName());
  to.setCopyCount(1);
  // The dialog's CUPS job options (Qt's own key for them, 0xfe00).
  const auto cupsOptions = static_cast<QPrintEngine::PrintEnginePropertyKey>(0xfe00);
  const QVariant options = const_cast<QPrinter&>(from).printEngine()->property(cupsOptions);
  if (options.isValid()) to.printEngine()->setProperty(cupsOptions, options);
}

}  // namespace

struct PrinterCanvas::Stream {
  QString path;
  QTemporaryFile file;  // beside the target, removed unless renamed
  QPdfWriter writer;
  QPainter painter;
  Page current;
  bool pages = false;
  explicit Stream(const QString& p)
      : path(p), file(p + QStringLiteral(".XXXXXX.part")), writer(&file) {}
};

PrinterCanvas::PrinterCanvas(QPrinter& printer)
    : given_(printer), source_(given_), layout_(layoutFor(Paper::A4, Orientation::Portrait)) {
  setUnit(Unit::Millimetres);
}

PrinterCanvas::PrinterCanvas(LazyPrinter& printer)
    : source_(printer), layout_(layoutFor(Paper::A4, Orientation::Portrait)) {
  setUnit(Unit::Millimetres);
}

PrinterCanvas::~PrinterCanvas() {
  if (stream_ && stream_->painter.isActive()) stream_->painter.end();
}

bool PrinterCanvas::toPdf() const {
  return printer().outputFormat() == QPrinter::PdfFormat;
}

double PrinterCanvas::fromPx(double p) const {
  return fromPixels(p, unitsPerInch(unit()), printer().resolution());
}

QFont PrinterCanvas::currentFont() const {
  QFont f;
  if (!fontName().empty()) f.setFamilies({qs(fontName())});
  f.setPointSizeF(fontSize() > 0 ? fontSize() : 8.25);
  f.setBold(fontBold());
  // Shaped runs of the CJK faces lose their digits in the PDF's text layer,
  // so the sheet's values could not be searched or copied.
  f.setStyleStrategy(QFont::PreferNoShaping);
  return f;
}

void PrinterCanvas::setFontName(const std::string& face) {
  if (face != fontName()) cache_.reset();
  Canvas::setFontName(face);
}

void PrinterCanvas::setFontSize(double points) {
  if (points != fontSize()) cache_.reset();
  Canvas::setFontSize(points);
}

void PrinterCanvas::setFontBold(bool b) {
  if (b != fontBold()) cache_.reset();
  Canvas::setFontBold(b);
}

const QFontMetricsF& PrinterCanvas::metrics() {
  // A PDF file is measured in the pixels it is drawn in.
  if (toPdf() && printer().resolution() != kPdfResolution) printer().setResolution(kPdfResolution);
  if (!cache_ || cache_->dpi != printer().resolution()) {
    cache_.emplace();
    cache_->font = currentFont();
    cache_->dpi = printer().resolution();
    cache_->metrics.emplace(cache_->font, &printer());
  }
  return *cache_->metrics;
}

const TextCell& PrinterCanvas::cell() {
  metrics();
  if (!cache_->cell) cache_->cell = textCell(cache_->font, &printer());
  return *cache_->cell;
}

PrinterCanvas::Document& PrinterCanvas::target() {
  // A PDF file's pages are kept by its name, a printer's by the printer.
  const bool pdf = toPdf();
  const QString name = pdf ? printer().outputFileName() : printer().printerName();
  Document& doc = docs_[(pdf ? QStringLiteral("pdf:") : QStringLiteral("printer:")) + name];
  doc.pdf = pdf;
  doc.name = name;
  return doc;
}

PrinterCanvas::Page& PrinterCanvas::page() {
  if (previewing_) {
    if (!pageOpen_) {
      preview_.push_back({layout_, {}});
      pageOpen_ = true;
    }
    return preview_.back();
  }
  if (stream_) {
    if (!pageOpen_) {
      stream_->current = {layout_, {}};
      pageOpen_ = true;
      ++pagesStarted_;
    }
    return stream_->current;
  }
  if (!pageOpen_) {
    open_ = &target();
    open_->pages.push_back({layout_, {}});
    pageOpen_ = true;
    ++pagesStarted_;
  }
  return open_->pages.back();
}

void PrinterCanvas::cls() {
  currentX = 0;
  currentY = 0;
}

void PrinterCanvas::line(double x1, double y1, double x2, double y2) {
  page().ops.push_back({Op::Kind::Line, {x1, y1}, {x2, y2}, drawWidth(), {}, {}, dashed()});
}

void PrinterCanvas::box(double x1, double y1, double x2, double y2) {
  page().ops.push_back({Op::Kind::Box, {x1, y1}, {x2, y2}, drawWidth(), {}, {}, dashed()});
}

void PrinterCanvas::drawText(double x, double y, const std::string& utf8) {
  metrics();
  page().ops.push_back({Op::Kind::Text, {x, y}, {}, 0, cache_->font, qs(utf8)});
}

double PrinterCanvas::textWidth(const std::string& utf8) {
  return fromPx(metrics().horizontalAdvance(qs(utf8)));
}

double PrinterCanvas::textHeight() {
  return fromPx(cell().height);
}

double PrinterCanvas::averageCharWidth() {
  const QFontMetricsF& m = metrics();
  const double em = cache_->font.pointSizeF() * printer().resolution() / 72.0;
  return fromPx(averageColumnWidth(m, em));
}

void PrinterCanvas::setPaper(Paper paper, Orientation orientation) {
  layout_ = layoutFor(paper, orientation);
}

void PrinterCanvas::setPageSize(double widthMm, double heightMm) {
  // Portrait in Qt's terms whatever its shape: the size is the sheet's own.
  layout_ = QPageLayout(QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  layout_.setMode(QPageLayout::FullPageMode);
}

void PrinterCanvas::replay(QPainter& painter, QPagedPaintDevice& device,
                           const std::vector<Page>& pages) {
  bool first = true;
  for (const Page& pg : pages) {
    if (!first) {
      device.setPageLayout(pg.layout);
      device.newPage();
    }
    first = false;
    drawPage(painter, device, pg);
  }
}

void PrinterCanvas::drawPage(QPainter& painter, QPaintDevice& device, const Page& pg) {
  const double perMm = device.logicalDpiY() / 25.4;
  auto at = [perMm](QPointF p) { return p * perMm; };
  // The few fonts of the sheets, each measured once.
  std::vector<std::pair<QFont, double>> ascents;
  auto ascentOf = [&](const QFont& f) {
    for (const auto& [known, a] : ascents)
      if (known == f) return a;
    ascents.emplace_back(f, textCell(f, &device).ascent);
    return ascents.back().second;
  };
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setBrush(Qt::NoBrush);
  // Texts in a row share their font: set it once per change.
  const QFont* font = nullptr;
  double ascent = 0;
  int pen = -1;
  for (const Op& op : pg.ops) {
    switch (op.kind) {
      case Op::Kind::Line:
      case Op::Kind::Box:
        // Width and dash in one key, apart from the texts' 0.
        if (const int style = 2 * (std::max(op.pen, 0) + 1) + (op.dashed ? 1 : 0); pen != style) {
          painter.setPen(penOf(op.pen, op.dashed));
          pen = style;
        }
        if (op.kind == Op::Kind::Line)
          painter.drawLine(at(op.a), at(op.b));
        else
          painter.drawRect(QRectF(at(op.a), at(op.b)).normalized());
        break;
      case Op::Kind::Text:
        if (!font || *font != op.font) {
          font = &op.font;
          painter.setFont(op.font);
          ascent = ascentOf(op.font);
        }
        if (pen != 0) {
          painter.setPen(Qt::black);
          pen = 0;
        }
        painter.drawText(QPointF(at(op.a).x(), at(op.a).y() + ascent), op.text);
        break;
    }
  }
}

void PrinterCanvas::endPage() {
  if (!pageOpen_) return;
  pageOpen_ = false;
  if (previewing_) return;
  if (stream_) {
    Stream& s = *stream_;
    if (!s.pages) {
      setUpWriter(s.writer, s.current.layout);
      if (!s.painter.begin(&s.writer)) throw CanvasError(kCannotBegin);
      s.pages = true;
    } else {
      s.writer.setPageLayout(s.current.layout);
      if (!s.writer.newPage()) throw CanvasError("打印机无法使用：不能开始新的一页。");
    }
    // The first page of the device is the one begin() opened.
    replay(s.painter, s.writer, {s.current});
    s.current = {};
    return;
  }
  if (!open_) return;
  // A page finished as it was left (no sheet added since) stays finished
  // whatever later fails.
  if (open_->keptOpen && open_->pages.back().ops.size() == open_->keptOps) open_->keptOpen = false;
  // A real printer gets each sheet at once, as a job of its own.
  if (!open_->pdf) sendPages(*open_);
}

void PrinterCanvas::sendPages(Document& doc) {
  const bool open = pageOpen_ && open_ == &doc;
  std::vector<Page> ended(doc.pages.begin() + static_cast<std::ptrdiff_t>(doc.sentPages),
                          doc.pages.end() - (open ? 1 : 0));
  if (!ended.empty()) {
    QPrinter job(QPrinter::HighResolution);
    copyChoice(printer(), job);
    job.setPrinterName(doc.name);
    job.setFullPage(true);
    if (!job.setPageLayout(ended.front().layout)) {
      // A printer that refuses zero margins still takes the paper and the turn.
      job.setPageSize(ended.front().layout.pageSize());
      job.setPageOrientation(ended.front().layout.orientation());
    }
    QPainter painter;
    if (!painter.begin(&job)) {
      rollBack(doc);
      throw CanvasError(kCannotBegin);
    }
    replay(painter, job, ended);
    painter.end();
    doc.sentPages += ended.size();
  }
  checkpoint(doc);
}

QByteArray PrinterCanvas::drawnPdf(const std::vector<Page>& pages, const QString& title) {
  QBuffer bytes;
  bytes.open(QIODevice::WriteOnly);
  {
    QPdfWriter writer(&bytes);
    setUpWriter(writer, pages.front().layout);
    writer.setTitle(title);
    QPainter painter;
    if (!painter.begin(&writer)) return {};
    replay(painter, writer, pages);
    painter.end();
  }
  return bytes.data();
}

QByteArray PrinterCanvas::pdfFile(const std::vector<Page>& pages, const QString& title) {
  return searchableText(drawnPdf(pages, title));
}

std::optional<PrinterCanvas::FileId> PrinterCanvas::idOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<qint64>(st.st_size)};
}

bool PrinterCanvas::appendPdf(Document& doc) {
  // Only onto the file this canvas wrote last, as it left it.
  Document::InFile& f = doc.inFile;
  if (!f.tail || !f.id || idOf(doc.name) != f.id) return false;
  const std::size_t first = f.pages - (f.lastOpen ? 1 : 0);
  const bool replaceLast = f.lastOpen;
  // Nothing new, or the open page of the last command as it was.
  if (first == doc.pages.size() ||
      (replaceLast && first + 1 == doc.pages.size() && doc.pages.back().ops.size() == f.lastOps))
    return true;
  const std::vector<Page> added(doc.pages.begin() + static_cast<std::ptrdiff_t>(first),
                                doc.pages.end());
  const QByteArray drawn = drawnPdf(added, QFileInfo(doc.name).completeBaseName());
  if (drawn.isEmpty()) throw CanvasError(kCannotBegin);
  PdfTail tail = *f.tail;
  QByteArray update;
  try {
    update = pagesUpdate(tail, drawn, replaceLast);
  } catch (const std::exception&) {
    return false;
  }
  const std::string path = ss(doc.name);
  const AppendReceipt r = appendToFile(path, std::string_view(update.constData(), update.size()));
  if (r.dev != f.id->dev || r.ino != f.id->ino ||
      r.start != static_cast<std::uint64_t>(f.id->size) || !r.ownRange) {
    // Another writer came between the check and the append.
    try {
      undoAppend(path, r);
    } catch (const WriteError&) {
    }
    return false;
  }
  f.tail = std::move(tail);
  f.id->size = static_cast<qint64>(r.end);
  return true;
}

void PrinterCanvas::sendPdf(Document& doc) {
  const QString& path = doc.name;
  if (path.isEmpty()) {
    rollBack(doc);
    throw CanvasError(kCannotBegin);
  }
  const bool open = pageOpen_ && open_ == &doc;
  Document::InFile& f = doc.inFile;
  try {
    // A press adds its pages to the file as an update; the first press, or
    // one onto a file changed since, writes the file whole.
    if (!appendPdf(doc)) {
      const QByteArray bytes = pdfFile(doc.pages, QFileInfo(path).completeBaseName());
      if (bytes.isEmpty()) throw CanvasError(kCannotBegin);
      replaceFile(ss(path), std::string_view(bytes.constData(), bytes.size()));
      f.tail = tailOf(bytes);
      f.id = idOf(path);
    }
  } catch (const WriteError& e) {
    rollBack(doc);
    throw CanvasError("不能写入PDF文件" + ss(QDir::toNativeSeparators(path)) + "：" + e.cause());
  } catch (const CanvasError&) {
    rollBack(doc);
    throw;
  }
  f.pages = doc.pages.size();
  f.lastOpen = open;
  f.lastOps = open ? doc.pages.back().ops.size() : 0;
  checkpoint(doc);
}

void PrinterCanvas::checkpoint(Document& doc) {
  doc.keptPages = doc.pages.size();
  doc.keptOpen = pageOpen_ && open_ == &doc && !doc.pages.empty();
  doc.keptOps = doc.keptOpen ? doc.pages.back().ops.size() : 0;
}

void PrinterCanvas::rollBack(Document& doc) {
  // The page the last command left open (the A3 pair's left half) keeps what
  // it held then; everything drawn later goes.
  doc.pages.resize(doc.keptPages);
  if (doc.keptOpen) doc.pages.back().ops.resize(doc.keptOps);
  doc.sentPages = std::min(doc.sentPages, doc.pages.size() - (doc.keptOpen ? 1 : 0));
  pageOpen_ = doc.keptOpen;
  open_ = doc.keptOpen ? &doc : nullptr;
}

void PrinterCanvas::commit() {
  if (previewing_ || stream_) return;
  send(open_ ? *open_ : target());
}

void PrinterCanvas::discard() {
  if (previewing_ || stream_) return;
  if (open_) rollBack(*open_);
}

void PrinterCanvas::endDoc() {
  if (stream_ || previewing_) return;
  Document* doc = open_;
  pageOpen_ = false;
  open_ = nullptr;
  if (doc) send(*doc);
}

void PrinterCanvas::send(Document& doc) {
  if (doc.pages.empty()) return;
  if (doc.pdf)
    sendPdf(doc);
  else
    sendPages(doc);
}

std::vector<PrinterCanvas::Page> PrinterCanvas::pdfPages(const QString& fileName) const {
  const auto it = docs_.find(QStringLiteral("pdf:") + fileName);
  return it == docs_.end() ? std::vector<Page>{} : it->second.pages;
}

void PrinterCanvas::beginPreview() {
  previewing_ = true;
  preview_.clear();
  previewSaved_ = pageOpen_;
  // The open page as it stands, with the sheet to come drawn on the copy.
  if (pageOpen_ && open_) preview_.push_back(open_->pages.back());
}

void PrinterCanvas::endPreview() {
  previewing_ = false;
  pageOpen_ = previewSaved_;
}

void PrinterCanvas::streamTo(const QString& path) {
  stream_ = std::make_unique<Stream>(path);
  pageOpen_ = false;
  if (!stream_->file.open()) {
    const QString why = stream_->file.errorString();
    stream_.reset();
    throw CanvasError("不能写入PDF文件" + ss(QDir::toNativeSeparators(path)) + "：" + ss(why));
  }
}

void PrinterCanvas::finish() {
  if (!stream_) return;
  if (pageOpen_) endPage();
  const std::unique_ptr<Stream> s = std::move(stream_);
  const std::string name = ss(QDir::toNativeSeparators(s->path));
  if (!s->pages) throw CanvasError("不能写入PDF文件" + name + "：没有可输出的页");
  s->painter.end();
  if (!s->file.flush() || !s->file.seek(0))
    throw CanvasError("不能写入PDF文件" + name + "：" + ss(s->file.errorString()));
  const QByteArray fixed = searchableText(s->file.readAll());
  try {
    replaceFile(ss(s->path), std::string_view(fixed.constData(), fixed.size()));
  } catch (const WriteError& e) {
    throw CanvasError("不能写入PDF文件" + name + "：" + e.cause());
  }
}

}  // namespace kv::qtui
