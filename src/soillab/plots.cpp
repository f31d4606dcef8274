// The cone test's fit and the plasticity chart on a Canvas in millimetres.
#include "soillab/plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "soillab/calc.h"

namespace kv::soil {

namespace {

constexpr const char* kFace = "宋体";
// Font sizes of a plot kFullWidth mm wide; other widths scale them, to no
// less than kLeastScale and no more than kMostScale.
constexpr double kTextPt = 8.25, kTitlePt = 9;
constexpr double kFullWidth = 110, kLeastScale = 0.75, kMostScale = 1.3;
constexpr double kMark = 1.6;   // side of a determination's mark
constexpr double kPoint = 2.4;  // size of a mean's point
constexpr double kTick = 1.2;
// How far a label inside a frame keeps from its edges: nearer, it seems to
// lean on the frame.
constexpr double kInset = 1.0;

enum class Align { Left, Center, Right };

// Text with its top at y; x is its left edge, centre or right edge.
void text(Canvas& c, double x, double y, const std::string& s, Align a = Align::Left) {
  const double w = c.textWidth(s);
  if (a == Align::Center) x -= w / 2;
  if (a == Align::Right) x -= w;
  c.printAt(x, y, Value(s));
}

struct Box {
  double left, top, right, bottom;
};

bool overlaps(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The part [t0, t1] of the segment from (x1, y1) to (x2, y2) within the
// range's x and y bounds (Liang-Barsky); t0 > t1 where it misses. A segment
// along an edge counts as within only when `edges`.
std::pair<double, double> clipped(double x1, double y1, double x2, double y2, const Box& range,
                                  bool edges) {
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - range.left, range.right - x1, y1 - range.top, range.bottom - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0 || (!edges && q[i] == 0)) return {1, 0};
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  return {t0, t1};
}

// Whether the segment passes through the inside of the box.
bool crosses(const Box& b, double x1, double y1, double x2, double y2) {
  const auto [t0, t1] = clipped(x1, y1, x2, y2, b, false);
  return t0 < t1;
}

// A canvas that passes everything on and keeps where lines and texts went,
// so that a label can be put where it touches nothing drawn. The grid, drawn
// in the finest pen, is the paper: kept apart, labels may lie over it.
class Tracked : public PassOnCanvas {
 public:
  explicit Tracked(Canvas& out) : PassOnCanvas(out) {}
  void line(double x1, double y1, double x2, double y2) override {
    PassOnCanvas::line(x1, y1, x2, y2);
    (drawWidth() > 0 ? segments_ : grid_).push_back({x1, y1, x2, y2});
  }
  void box(double x1, double y1, double x2, double y2) override {
    PassOnCanvas::box(x1, y1, x2, y2);
    for (const Box& s :
         {Box{x1, y1, x2, y1}, Box{x2, y1, x2, y2}, Box{x2, y2, x1, y2}, Box{x1, y2, x1, y1}})
      segments_.push_back(s);
  }
  // Nothing drawn so far lies inside the box; the grid too when asked.
  bool isFree(const Box& b, bool ofGrid = false) const {
    for (const Box& t : texts_)
      if (overlaps(b, t)) return false;
    for (const Box& s : segments_)
      if (crosses(b, s.left, s.top, s.right, s.bottom)) return false;
    if (ofGrid)
      for (const Box& s : grid_)
        if (crosses(b, s.left, s.top, s.right, s.bottom)) return false;
    return true;
  }

 protected:
  void drawText(double x, double y, const std::string& utf8) override {
    PassOnCanvas::drawText(x, y, utf8);
    texts_.push_back({x, y, x + textWidth(utf8), y + textHeight()});
  }

 private:
  std::vector<Box> segments_, grid_;  // as (x1, y1, x2, y2)
  std::vector<Box> texts_;
};

struct Pt {
  double x, y;
};

// A label at the first of the wished top-left corners where it lies within
// the bounds and touches nothing drawn, not even the grid, else where only
// the grid passes under it, else at the free place nearest the first of them
// (searched to a few centimetres), else at the first: a label is never left
// out.
void placeLabel(Tracked& c, const std::string& s, const std::vector<Pt>& wished,
                const Box& bounds) {
  const double w = c.textWidth(s), h = c.textHeight();
  auto fits = [&](Pt p, bool ofGrid = false) {
    const Box b{p.x, p.y, p.x + w, p.y + h};
    return b.left >= bounds.left && b.right <= bounds.right && b.top >= bounds.top &&
           b.bottom <= bounds.bottom && c.isFree(b, ofGrid);
  };
  for (bool ofGrid : {true, false})
    for (const Pt& p : wished)
      if (fits(p, ofGrid)) return text(c, p.x, p.y, s);
  const Pt first = wished.front();
  constexpr double kStep = 0.5;
  constexpr int kReach = 60;
  for (int ring = 1; ring <= kReach; ++ring)
    for (int i = -ring; i <= ring; ++i)
      for (const Pt d : {Pt{1.0 * i, -1.0 * ring}, Pt{1.0 * i, 1.0 * ring},
                         Pt{-1.0 * ring, 1.0 * i}, Pt{1.0 * ring, 1.0 * i}}) {
        const Pt p{first.x + kStep * d.x, first.y + kStep * d.y};
        if (fits(p)) return text(c, p.x, p.y, s);
      }
  text(c, first.x, first.y, s);
}

std::string shortNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The plotting frame of a chart: data ranges mapped onto a rectangle in
// millimetres, y growing upward.
struct Frame {
  double left = 0, top = 0, right = 0, bottom = 0;
  double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  double px(double x) const { return left + (x - x0) / (x1 - x0) * (right - left); }
  double py(double y) const { return bottom - (y - y0) / (y1 - y0) * (bottom - top); }
  bool inside(double x, double y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  // The data line from (ax, ay) to (bx, by) cut to the frame; nothing when it
  // misses it.
  void clippedLine(Canvas& c, double ax, double ay, double bx, double by) const {
    const auto [t0, t1] = clipped(ax, ay, bx, by, {x0, y0, x1, y1}, true);
    if (t0 > t1) return;
    const double dx = bx - ax, dy = by - ay;
    c.line(px(ax + t0 * dx), py(ay + t0 * dy), px(ax + t1 * dx), py(ay + t1 * dy));
  }
};

void setFont(Canvas& c, double pt) {
  c.setFontName(kFace);
  c.setFontSize(pt);
  c.setFontBold(false);
}

// The fonts of one plot, from its width.
struct Fonts {
  double text, title;
  explicit Fonts(const Rect& a) {
    // A plot widened to fill a wide area keeps the letters of its height.
    const double k =
        std::clamp(std::min(a.width, 1.6 * a.height) / kFullWidth, kLeastScale, kMostScale);
    text = kTextPt * k;
    title = kTitlePt * k;
  }
};

// A font shrunk by a factor to make a text fit, but not below 70 % nor below
// 5 points: smaller would not be read (and a screen draws no smaller).
double shrunk(double pt, double factor) {
  return std::max(pt * std::min(factor, 1.0), std::max(5.0, 0.7 * pt));
}

// A text at most `room` wide where the font may shrink that far.
void fittedText(Canvas& c, double x, double y, const std::string& s, double room, double pt,
                Align a = Align::Left) {
  setFont(c, pt);
  const double w = c.textWidth(s);
  if (w > room) setFont(c, shrunk(pt, std::max(room, 0.0) / w));
  text(c, x, y, s, a);
  setFont(c, pt);
}

// A determination's mark centred on (x, y): filled when confirmed.
void mark(Canvas& c, double x, double y, bool filled) {
  const double h = kMark / 2;
  c.box(x - h, y - h, x + h, y + h);
  if (!filled) return;
  for (int i = 1; i < 8; ++i) {
    const double yy = y - h + kMark * i / 8;
    c.line(x - h, yy, x + h, yy);
  }
}

// A mean's point: a diamond.
void diamond(Canvas& c, double x, double y) {
  const double h = kPoint / 2;
  c.line(x - h, y, x, y - h);
  c.line(x, y - h, x + h, y);
  c.line(x + h, y, x, y + h);
  c.line(x, y + h, x - h, y);
}

// The merged point of the first two groups: a cross.
void cross(Canvas& c, double x, double y) {
  const double h = kPoint / 2;
  c.line(x - h, y - h, x + h, y + h);
  c.line(x - h, y + h, x + h, y - h);
}

// Ticks of a logarithmic axis (lg values) at 1..9 times the powers of ten,
// and halfway between them on an axis shorter than a third of a decade.
std::vector<double> logTicks(double lo, double hi) {
  std::vector<double> out;
  const double step = hi - lo < 0.35 ? 0.5 : 1;
  for (int d = static_cast<int>(std::floor(lo)); d <= static_cast<int>(std::ceil(hi)); ++d)
    for (double m = 1; m < 10; m += step) {
      const double v = m * std::pow(10.0, d);
      const double l = std::log10(v);
      if (l >= lo && l <= hi) out.push_back(v);
    }
  return out;
}

// How much a tick's label matters: powers of ten first, then 2 and 5 times
// them, then the rest; on a linear axis every other step of ten first.
int labelRank(double v, bool logarithmic) {
  if (!logarithmic) return std::fmod(std::fabs(v), 20) == 0 ? 0 : 1;
  const double m = std::round(v / std::pow(10.0, std::floor(std::log10(v) + 1e-9)) * 10) / 10;
  if (m == 1) return 0;
  if (m == 2 || m == 5) return 1;
  return m == 3 ? 2 : 3;
}

// Places on one axis the tick labels that fit: by rank, each where it keeps
// a gap to those already placed. Each label is a span [from, to] along the
// axis around its tick.
std::vector<bool> labelsThatFit(const std::vector<double>& ticks, bool logarithmic,
                                const std::vector<std::pair<double, double>>& spans, double gap) {
  std::vector<bool> shown(ticks.size(), false);
  for (int rank = 0; rank <= 3; ++rank)
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      if (labelRank(ticks[i], logarithmic) != rank) continue;
      bool free = true;
      for (std::size_t j = 0; j < ticks.size() && free; ++j)
        free = !shown[j] || spans[i].second + gap <= spans[j].first ||
               spans[j].second + gap <= spans[i].first;
      shown[i] = free;
    }
  return shown;
}

// Axes with ticks and labels, leaving out labels that would touch others.
// Logarithmic axes take lg values as their range. The y axis's labels stay
// within the frame's height, so that its lowest and the x axis's first do
// not meet at the corner.
void axes(Canvas& c, const Frame& f, bool logX, const std::vector<double>& xTicks, bool logY,
          const std::vector<double>& yTicks) {
  c.setDrawWidth(1);
  c.box(f.left, f.top, f.right, f.bottom);
  const double th = c.textHeight();
  std::vector<std::pair<double, double>> spans;
  for (double v : xTicks) {
    const double x = f.px(logX ? std::log10(v) : v), w = c.textWidth(shortNumber(v));
    c.line(x, f.bottom, x, f.bottom - kTick);
    spans.emplace_back(x - w / 2, x + w / 2);
  }
  std::vector<bool> shown = labelsThatFit(xTicks, logX, spans, 0.8);
  for (std::size_t i = 0; i < xTicks.size(); ++i)
    if (shown[i])
      text(c, (spans[i].first + spans[i].second) / 2, f.bottom + 0.5, shortNumber(xTicks[i]),
           Align::Center);
  spans.clear();
  for (double v : yTicks) {
    const double y = f.py(logY ? std::log10(v) : v);
    c.line(f.left, y, f.left + kTick, y);
    const double top = std::max(f.top, std::min(y - th / 2, f.bottom - th));
    spans.emplace_back(top, top + th);
  }
  shown = labelsThatFit(yTicks, logY, spans, 0.3);
  for (std::size_t i = 0; i < yTicks.size(); ++i)
    if (shown[i]) text(c, f.left - 0.8, spans[i].first, shortNumber(yTicks[i]), Align::Right);
}

// Log paper over a logarithmic range (lg values): a line at 1 to 9 times
// each power of ten and a dashed one halfway between, in the finest pen.
void logGrid(Canvas& c, const Frame& f, bool vertical, double lo, double hi) {
  c.setDrawWidth(0);
  for (int d = static_cast<int>(std::floor(lo)); d <= static_cast<int>(std::ceil(hi)); ++d)
    for (int halves = 2; halves < 20; ++halves) {
      const double l = d + std::log10(halves / 2.0);
      // The frame draws the range's ends; halves closer than 2 mm to the
      // next line would only grey the paper.
      if (l <= lo + 1e-9 || l >= hi - 1e-9) continue;
      const double next = d + std::log10((halves + 1) / 2.0);
      const double gap = vertical ? f.px(next) - f.px(l) : f.py(l) - f.py(next);
      if (halves % 2 == 1 && gap < 2) continue;
      c.setDashed(halves % 2 == 1);
      if (vertical)
        c.line(f.px(l), f.top, f.px(l), f.bottom);
      else
        c.line(f.left, f.py(l), f.right, f.py(l));
    }
  c.setDashed(false);
  c.setDrawWidth(1);
}

// The legend's row: its marks stand taller than small text.
double legendRow(double th) {
  return std::max(th, kPoint) + 0.4;
}

// Under the frame: the tick labels, the x axis's name, the legend (if any),
// then the notes. The first note's top.
double notesTop(const Frame& f, double th, bool legend) {
  return f.bottom + 1.5 + 2 * th + (legend ? legendRow(th) : 0);
}

// The plotting frame inside an area: room above for the title and the y
// axis's name, below for the tick labels, the x axis's name, the legend and
// the notes, at the left for the tick labels.
Frame frameIn(Canvas& c, const Rect& a, int noteLines, bool legend, const Fonts& fonts) {
  setFont(c, fonts.text);
  const double th = c.textHeight();
  Frame f;
  f.left = a.left + c.textWidth("0000") + 1.5;
  // Room at the right for half of the last tick label ("100").
  f.right = a.left + a.width - std::max(2.0, c.textWidth("000") / 2 + 0.5);
  f.top = a.top + 2.2 * th + 1.5;
  const double below = notesTop(f, th, legend) - f.bottom + noteLines * th + 0.5;
  f.bottom = a.top + a.height - below;
  return f;
}

// The inside of the frame, where labels of what it shows go.
Box insideOf(const Frame& f) {
  return {f.left + kInset, f.top + kInset, f.right - kInset, f.bottom - kInset};
}

// The title over the area and the names of the axes: the y axis's over the
// frame's left edge, clear of the top tick's label.
void titles(Canvas& c, const Rect& a, const Frame& f, const Fonts& fonts, const std::string& title,
            const std::string& xName, const std::string& yName) {
  fittedText(c, a.left + a.width / 2, a.top, title, a.width, fonts.title, Align::Center);
  setFont(c, fonts.text);
  const double th = c.textHeight();
  text(c, f.left, f.top - th - 0.3, yName);
  text(c, (f.left + f.right) / 2, f.bottom + 1 + th, xName, Align::Center);
}

// Lines of notes from y down, each fitted to the area's width.
void notesAt(Canvas& c, const Rect& a, double y, const std::vector<std::string>& notes,
             const Fonts& fonts) {
  for (const std::string& n : notes) {
    fittedText(c, a.left + 1, y, n, a.width - 2, fonts.text);
    y += c.textHeight();
  }
}

bool usable(const LimitPoints& p) {
  return p.defined() && p.WL != 1 && p.WP != 1;
}

// The limits where the cone test's line gives them.
std::optional<LimitPoints> fittedLimits(const SoilPlotState& s) {
  if (isZero(s.record.HasLimits)) return std::nullopt;
  const LimitPoints p = computeLimits(coneGroupMeans(s.record, s.rowConfirmed), s.record);
  if (!usable(p)) return std::nullopt;
  return p;
}

// The check frame found no limits: the plasticity chart will have no point.
bool withoutLimits(const SoilRecord& r) {
  const double wl = r.LimitWL.num(), wp = r.LimitWP;
  return isZero(r.HasLimits) || wl == 0 || wl == 1 || wp == 0 || wp == 1;
}

// The sample as the plasticity chart shows it: derived from its limits as
// soon as the check frame has them, before the save derives it for good.
SoilRecord plotted(const SoilRecord& r) {
  SoilRecord d = r;
  if (d.SoilClass.str().empty() && !withoutLimits(r)) Derive_Indices(d);
  return d;
}

// The notes under the plasticity chart once the sample is derived: its name
// and state, and the 76 g cone's values.
std::vector<std::string> derivedNotes(const SoilRecord& r) {
  if (r.SoilClass.str().empty()) return {};
  return {r.SoilClass.str() + "  " + r.SoilState, "WL(76)=" + Format(r.ResWL76, "##0.00") +
                                                      "  Ip(76)=" + Format(r.ResIP76, "##0.00") +
                                                      "  IL(76)=" + Format(r.ResIL76, "##0.00")};
}

// Top-left corners beside the point (x, y) for a text w by h: on the
// preferred side first (right or left), above and below, then down a drop
// line from the point to `lowest`.
std::vector<Pt> besidePoint(double x, double y, double w, double h, bool rightFirst,
                            bool belowFirst, double lowest) {
  const double r = x + 0.8, l = x - 0.8 - w, up = y - h - 0.3, down = y + 0.3;
  const double first = rightFirst ? r : l, second = rightFirst ? l : r;
  std::vector<Pt> out{{first, belowFirst ? down : up},
                      {second, belowFirst ? up : down},
                      {second, belowFirst ? down : up},
                      {first, belowFirst ? up : down}};
  for (double yy = down + h; yy + h <= lowest; yy += h) {
    out.push_back({first, yy});
    out.push_back({second, yy});
  }
  return out;
}

}  // namespace

std::optional<ConeCheck> coneCheck(const SoilPlotState& s) {
  const std::optional<LimitPoints> p = fittedLimits(s);
  if (!p) return std::nullopt;
  const double xa = p->x[2].num(), ya = p->y[2].num(), hp = p->hp.num();
  if (p->x[2].isEmpty() || p->y[2].isEmpty()) return std::nullopt;
  ConeCheck k;
  double* at[] = {&k.wab, &k.wac};
  for (std::size_t g = 0; g < 2; ++g) {
    if (p->x[g].isEmpty() || p->y[g].isEmpty() || p->y[g].num() == ya) return std::nullopt;
    *at[g] = std::pow(10.0, xa + (hp - ya) * (p->x[g].num() - xa) / (p->y[g].num() - ya));
  }
  if (!std::isfinite(k.wab) || !std::isfinite(k.wac)) return std::nullopt;
  k.difference = std::round(10 * std::fabs(k.wab - k.wac)) / 10;
  k.retest = k.difference >= 2;
  return k;
}

std::string coneCheckText(const ConeCheck& k) {
  return "两线在hp处含水率差 " + Format(k.difference, "##0.0") + "%" +
         (k.retest ? "，需重做试验" : "");
}

void Draw_Cone_Plot(Canvas& out, const Rect& a, const SoilPlotState& s) {
  Tracked c(out);
  const SoilRecord& r = s.record;
  const bool hasLimits = !isZero(r.HasLimits);
  const std::optional<LimitPoints> fitted = fittedLimits(s);
  const LimitPoints p = fitted ? *fitted : computeLimits(coneGroupMeans(r, s.rowConfirmed), r);
  const bool fit = fitted.has_value();
  const std::optional<ConeCheck> check = coneCheck(s);

  // The check of the test: pairs of water contents more than 2 percentage
  // points apart, and the standard's two lines from the high point.
  std::vector<std::string> notes;
  if (hasLimits)
    for (std::size_t g = 0; g < 3; ++g) {
      const std::size_t k = 2 * g;
      if (!s.rowConfirmed[k] || !s.rowConfirmed[k + 1]) continue;
      // In percent to six places, so 0.32 and 0.34 are 2 points apart, not more.
      const double d = std::round(1e8 * std::fabs(r.SyxW[k].num() - r.SyxW[k + 1].num())) / 1e6;
      if (d > 2)
        notes.push_back("警告：第" + std::to_string(g + 1) + "组两含水率相差" +
                        Format(d, "##0.00") + "%，超过2%");
    }
  if (check) notes.insert(notes.begin(), coneCheckText(*check));

  const Fonts fonts(a);
  Frame f = frameIn(c, a, static_cast<int>(notes.size()), true, fonts);
  const double th = c.textHeight();

  // The points to show, in lg: the six determinations, the means, the limits.
  std::vector<double> xs, ys;
  struct Det {
    double x, y;
    bool filled;
  };
  std::vector<Det> dets;
  if (hasLimits)
    for (std::size_t k = 0; k < 6; ++k) {
      const double w = 100 * r.SyxW[k].num();
      const Value y = p.y[k / 2];
      if (!s.rowShown[k] || w <= 0 || y.isEmpty()) continue;
      dets.push_back({std::log10(w), y.num(), s.rowConfirmed[k]});
      xs.push_back(std::log10(w));
      ys.push_back(y.num());
    }
  if (fit) {
    xs.push_back(p.X);
    xs.push_back(p.xp);
    ys.push_back(1.3);
    ys.push_back(p.hp.num());
  }
  // Only finite values can be placed on the axes.
  std::erase_if(xs, [](double v) { return !std::isfinite(v); });
  std::erase_if(ys, [](double v) { return !std::isfinite(v); });
  // Fixed log paper, as the standard's: h from 1 to 30 mm and w over whole
  // decades, wider only for a point beyond them.
  f.y0 = 0;
  f.y1 = std::log10(30.0);
  f.x0 = 1;
  f.x1 = 2;
  if (!ys.empty()) {
    const double lo = *std::min_element(ys.begin(), ys.end());
    const double hi = *std::max_element(ys.begin(), ys.end());
    if (lo < f.y0) f.y0 = std::floor(lo);
    if (hi > f.y1) f.y1 = std::ceil(hi);
  }
  if (!xs.empty()) {
    f.x0 = std::floor(*std::min_element(xs.begin(), xs.end()));
    f.x1 = std::max(f.x0 + 1, std::ceil(*std::max_element(xs.begin(), xs.end())));
  }

  logGrid(c, f, true, f.x0, f.x1);
  logGrid(c, f, false, f.y0, f.y1);
  axes(c, f, true, logTicks(f.x0, f.x1), true, logTicks(f.y0, f.y1));
  titles(c, a, f, fonts, "液塑限联合测定 lg h - lg w", "含水率 w (%)", "h (mm)");

  for (const Det& d : dets) mark(c, f.px(d.x), f.py(d.y), d.filled);
  if (hasLimits) {
    for (std::size_t g = 0; g < 3; ++g)
      if (!p.x[g].isEmpty() && !p.y[g].isEmpty() && f.inside(p.x[g].num(), p.y[g].num()))
        diamond(c, f.px(p.x[g].num()), f.py(p.y[g].num()));
  }

  const Box inside = insideOf(f);
  if (fit) {
    const double x3 = p.x[2].num(), y3 = p.y[2].num();
    cross(c, f.px(p.x0), f.py(p.y0));
    // A line through (x, y) in the direction (dx, dy), across the frame.
    auto across = [&c, &f](double x, double y, double dx, double dy) {
      const double big = 10 * ((f.x1 - f.x0) + (f.y1 - f.y0)) / std::hypot(dx, dy);
      f.clippedLine(c, x - big * dx, y - big * dy, x + big * dx, y + big * dy);
    };
    c.setDrawWidth(2);
    // The line through the merged point and the third.
    across(p.x0, p.y0, x3 - p.x0, y3 - p.y0);
    c.setDrawWidth(1);
    // The check's lines from the high point through each of the others,
    // dashed, and where they cross hp.
    if (check) {
      c.setDashed(true);
      for (std::size_t g = 0; g < 2; ++g) across(x3, y3, p.x[g].num() - x3, p.y[g].num() - y3);
      c.setDashed(false);
      for (double w : {check->wab, check->wac})
        if (f.inside(std::log10(w), p.hp.num())) {
          const double x = f.px(std::log10(w)), y = f.py(p.hp.num());
          c.line(x, y - kTick, x, y + kTick);
        }
    }
    const std::string wl = Format(p.WL, "##0.00"), wp = Format(p.WP, "##0.00");
    struct Crossing {
      double x, y;
      std::string level, name;
    };
    const Crossing crossings[] = {
        {p.X, 1.3, "20mm", "WL=" + wl},
        {p.xp, p.hp.num(), "hp=" + Format(p.hho, "##0.00") + "mm", "WP=" + wp}};
    for (const Crossing& k : crossings) {
      const double y = f.py(k.y), x = f.px(k.x);
      c.line(f.left, y, f.right, y);
      c.line(x, y, x, f.bottom);
    }
    // The labels once every line is drawn, each where it touches none: a
    // level's name at the end of its line away from the fit line (20 mm at
    // the left, hp at the right), a limit beside its drop.
    for (const Crossing& k : crossings) {
      const double y = f.py(k.y), x = f.px(k.x), lw = c.textWidth(k.level);
      const double leftEnd = f.left + kTick + 0.8, rightEnd = f.right - kTick - 0.8 - lw;
      const double first = k.y == 1.3 ? leftEnd : rightEnd,
                   second = k.y == 1.3 ? rightEnd : leftEnd;
      const double up = y - th - 0.3, down = y + 0.3;
      placeLabel(c, k.level, {{first, up}, {first, down}, {second, up}, {second, down}}, inside);
      placeLabel(c, k.name, besidePoint(x, y, c.textWidth(k.name), th, true, true, f.bottom),
                 inside);
    }
  } else {
    setFont(c, shrunk(fonts.title, (f.right - f.left) / c.textWidth("无有效液塑限")));
    const double w = c.textWidth("无有效液塑限");
    placeLabel(c, "无有效液塑限",
               {{(f.left + f.right - w) / 2, (f.top + f.bottom - c.textHeight()) / 2}}, inside);
    setFont(c, fonts.text);
  }

  // The legend of the marks, smaller where the area is narrow, then the notes.
  const double y = f.bottom + 1.5 + 2 * th, mid = y + legendRow(th) / 2;
  const char* names[] = {"确认", "未确认", "组平均", "合并点"};
  double need = 0;
  for (const char* n : names) need += kPoint + 0.6 + c.textWidth(n) + 2;
  setFont(c, shrunk(fonts.text, (a.width - 2) / need));
  double x = a.left + 1;
  for (int i = 0; i < 4; ++i) {
    const double cx = x + kPoint / 2;
    if (i < 2) mark(c, cx, mid, i == 0);
    if (i == 2) diamond(c, cx, mid);
    if (i == 3) cross(c, cx, mid);
    text(c, x + kPoint + 0.6, mid - c.textHeight() / 2, names[i]);
    x += kPoint + 0.6 + c.textWidth(names[i]) + 2;
  }
  setFont(c, fonts.text);
  notesAt(c, a, notesTop(f, th, true), notes, fonts);
}

void Draw_Plasticity_Chart(Canvas& out, const Rect& a, const SoilPlotState& s) {
  Tracked c(out);
  const SoilRecord r = plotted(s.record);
  const bool derived = !r.SoilClass.str().empty();
  const std::vector<std::string> notes = derivedNotes(r);
  const Fonts fonts(a);
  Frame f = frameIn(c, a, static_cast<int>(notes.size()), false, fonts);
  f.x0 = 0;
  f.x1 = 100;
  f.y0 = 0;
  f.y1 = 60;
  const double wl = r.ResWL.num(), ip = r.ResIP.num();
  if (derived) {
    // A sample beyond the usual chart widens it in steps of ten.
    f.x1 = std::max(f.x1, 10 * std::ceil(wl / 10 + 0.5));
    f.y1 = std::max(f.y1, 10 * std::ceil(ip / 10 + 0.5));
    f.x0 = std::min(f.x0, 10 * std::floor(wl / 10));
    f.y0 = std::min(f.y0, 10 * std::floor(ip / 10));
  }
  std::vector<double> xt, yt;
  for (double v = f.x0; v <= f.x1; v += 10) xt.push_back(v);
  for (double v = f.y0; v <= f.y1; v += 10) yt.push_back(v);
  axes(c, f, false, xt, false, yt);
  titles(c, a, f, fonts, "塑性图 Ip - WL", "液限 WL (%)", "Ip (%)");
  const double th = c.textHeight();
  const Box inside = insideOf(f);

  // The lines of the classification: the A line, Ip = 10 up to the A line
  // (beyond it the A line parts the zones) and the B line, WL = 50.
  c.setDrawWidth(2);
  f.clippedLine(c, 20, 0, f.x1, 0.73 * (f.x1 - 20));
  c.setDrawWidth(1);
  f.clippedLine(c, f.x0, 10, 20 + 10 / 0.73, 10);
  f.clippedLine(c, 50, f.y0, 50, f.y1);

  // The sample's point before any label, so that the labels keep off it.
  const double px = f.px(wl), py = f.py(ip);
  if (derived) mark(c, px, py, true);

  // Zone names in their zones, in a font small enough for half the frame:
  // the clays at the top on either side of WL = 50, the low silt under
  // Ip = 10, the high silt under the A line at the right, or at the bottom
  // where that would leave its zone; each a line lower where the sample's
  // point is in the way.
  const char* zones[] = {"低液限粘土CL", "高液限粘土CH", "高液限粉土MH", "低液限粉土ML"};
  double widest = 0;
  for (const char* z : zones) widest = std::max(widest, c.textWidth(z));
  const double half = std::min(f.px(50) - f.left, f.right - f.px(50)) - 2;
  setFont(c, shrunk(fonts.text, half / widest));
  const double zh = c.textHeight();
  const double x50 = f.px(50), y10 = f.py(10);
  auto lower = [zh](Pt p, double by) {
    return std::vector<Pt>{p, {p.x, p.y + by * zh}, {p.x, p.y + 2 * by * zh}};
  };
  placeLabel(c, zones[0], lower({x50 - 1 - c.textWidth(zones[0]), f.top + kInset}, 1), inside);
  placeLabel(c, zones[1], lower({x50 + 1, f.top + kInset}, 1), inside);
  const double mhLeft = f.right - kInset - c.textWidth(zones[2]);
  const double mhWl = f.x0 + (mhLeft - f.left) / (f.right - f.left) * (f.x1 - f.x0);
  const double underA = f.py(std::min(f.y1, 0.73 * (mhWl - 20))) + 0.5;
  const double bottom = f.bottom - zh - kInset;
  placeLabel(
      c, zones[2],
      lower({mhLeft, mhWl >= 50 && underA < bottom ? underA : bottom}, underA < bottom ? 1 : -1),
      inside);
  // The low silt's name left of where the A line crosses its bottom edge.
  const double mlTop = std::min(y10 + 0.5, bottom), mlLeft = f.left + kTick + 0.8;
  const double mlIp = f.y0 + (f.bottom - mlTop - zh) / (f.bottom - f.top) * (f.y1 - f.y0);
  const double mlRoom = f.px(20 + std::max(0.0, mlIp) / 0.73) - 0.8 - mlLeft;
  const double zonePt = c.fontSize();
  setFont(c, shrunk(zonePt, std::max(mlRoom, 0.0) / c.textWidth(zones[3])));
  placeLabel(c, zones[3], {{mlLeft, mlTop}}, inside);
  setFont(c, fonts.text);

  // The A line's name above it a third of the way up, where it rises from
  // the left; the B line's beside it at the bottom.
  {
    const double w = c.textWidth("A线");
    std::vector<Pt> at;
    for (double third : {3.0, 2.5, 4.0, 2.0, 5.0}) {
      const double wlA = std::min(f.x1, 20 + (f.y1 / third) / 0.73);
      at.push_back({f.px(wlA) - 1 - w, f.py(0.73 * (wlA - 20)) - th - 0.3});
    }
    placeLabel(c, "A线", at, inside);
    const double wb = c.textWidth("B线"), low = f.bottom - th - kInset;
    placeLabel(c, "B线",
               {{x50 + 0.8, low},
                {x50 - 0.8 - wb, low},
                {x50 + 0.8, low - th},
                {x50 - 0.8 - wb, low - th}},
               inside);
  }

  // A sample whose limits were not found will have no point here: said in
  // the low-liquid-limit clay's half, clear of the B line.
  if (!derived && withoutLimits(r)) {
    const std::string none = "无有效液塑限";
    setFont(c, shrunk(fonts.title, (x50 - f.left - 2) / c.textWidth(none)));
    const double w = c.textWidth(none), h = c.textHeight();
    placeLabel(c, none,
               {{(f.left + x50 - w) / 2, (f.top + f.bottom - h) / 2},
                {(x50 + f.right - w) / 2, (f.top + f.bottom - h) / 2}},
               inside);
  }
  setFont(c, fonts.text);

  if (derived) {
    // On the side away from the A line (a clay lies above it, so left), or
    // the other side where the frame ends or a label is in the way.
    const std::string at = "(" + Format(wl, "##0.00") + ", " + Format(ip, "##0.00") + ")";
    const double w = c.textWidth(at);
    const bool clay = r.SoilClass.str().find('C') != std::string::npos;
    const bool left = clay ? px - 1.5 - w >= f.left : px + 1.5 + w > f.right;
    placeLabel(c, at, besidePoint(px + (left ? -0.7 : 0.7), py, w, th, !left, false, f.bottom),
               inside);
  }
  notesAt(c, a, notesTop(f, th, false), notes, fonts);
}

std::string Soil_Plots_Description(const SoilPlotState& s) {
  const SoilRecord r = plotted(s.record);
  std::string text = "液塑限联合测定：";
  if (const std::optional<LimitPoints> p = fittedLimits(s)) {
    text += "WL=" + Format(p->WL, "##0.00") + "，WP=" + Format(p->WP, "##0.00");
    if (const std::optional<ConeCheck> k = coneCheck(s)) text += "，" + coneCheckText(*k);
    text += "。";
  } else {
    text += "无有效液塑限。";
  }
  text += "塑性图：";
  const std::vector<std::string> notes = derivedNotes(r);
  if (notes.empty()) return text + (withoutLimits(r) ? "无有效液塑限。" : "无试样点。");
  text += "WL=" + Format(r.ResWL, "##0.00") + "，WP=" + Format(r.ResWP, "##0.00") +
          "，Ip=" + Format(r.ResIP, "##0.00") + "，IL=" + Format(r.ResIL, "##0.00");
  for (const std::string& n : notes) text += "，" + n;
  return text + "。";
}

void Draw_Soil_Plots(Canvas& c, const Rect& a, const SoilPlotState& s) {
  // Side by side or one above the other, whichever gives the wider plots
  // (the larger letters) up to full size, then the larger; each plot kept
  // from growing much longer one way than the other, at the top left of its
  // cell.
  struct Layout {
    bool sideBySide;
    double cw, ch, w, h;
  };
  auto layout = [&a](bool sideBySide) {
    Layout l{sideBySide, sideBySide ? a.width / 2 : a.width, sideBySide ? a.height : a.height / 2,
             0, 0};
    l.w = std::min(l.cw, 1.6 * l.ch);
    l.h = std::min(l.ch, 1.1 * l.w);
    return l;
  };
  const Layout across = layout(true), down = layout(false);
  const double full = kFullWidth * kMostScale;
  auto better = [full](const Layout& x, const Layout& y) {
    const double wx = std::min(x.w, full), wy = std::min(y.w, full);
    return wx != wy ? wx > wy : x.w * x.h >= y.w * y.h;
  };
  const Layout& l = better(across, down) ? across : down;
  // The chosen plots then widen to fill their cells.
  const double w = l.cw;
  Draw_Cone_Plot(c, {a.left, a.top, w, l.h}, s);
  Draw_Plasticity_Chart(
      c, {l.sideBySide ? a.left + l.cw : a.left, l.sideBySide ? a.top : a.top + l.ch, w, l.h}, s);
}

}  // namespace kv::soil
