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

enum class Align { Left, Center, Right };

// Text with its top at y; x is its left edge, centre or right edge.
void text(Canvas& c, double x, double y, const std::string& s, Align a = Align::Left) {
  const double w = c.textWidth(s);
  if (a == Align::Center) x -= w / 2;
  if (a == Align::Right) x -= w;
  c.printAt(x, y, Value(s));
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
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - x0, x1 - ax, ay - y0, y1 - ay};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, t);
      else
        t1 = std::min(t1, t);
    }
    if (t0 > t1) return;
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
    const double k = std::clamp(a.width / kFullWidth, kLeastScale, kMostScale);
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

// Lower and upper bound of some values, widened by pad on each side and to
// at least span.
std::pair<double, double> range(const std::vector<double>& v, double pad, double span) {
  double lo = *std::min_element(v.begin(), v.end()) - pad;
  double hi = *std::max_element(v.begin(), v.end()) + pad;
  if (hi - lo < span) {
    const double mid = (lo + hi) / 2;
    lo = mid - span / 2;
    hi = mid + span / 2;
  }
  return {lo, hi};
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
// Logarithmic axes take lg values as their range.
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
    spans.emplace_back(y - th / 2, y + th / 2);
  }
  shown = labelsThatFit(yTicks, logY, spans, 0.3);
  for (std::size_t i = 0; i < yTicks.size(); ++i)
    if (shown[i]) text(c, f.left - 0.8, spans[i].first, shortNumber(yTicks[i]), Align::Right);
}

// The plotting frame inside an area: room above for the title and the y
// axis's name, below for the tick labels, the x axis's name and the notes,
// at the left for the tick labels.
Frame frameIn(Canvas& c, const Rect& a, int noteLines, const Fonts& fonts) {
  setFont(c, fonts.text);
  const double th = c.textHeight();
  Frame f;
  f.left = a.left + c.textWidth("0000") + 1.5;
  // Room at the right for half of the last tick label ("100").
  f.right = a.left + a.width - std::max(2.0, c.textWidth("000") / 2 + 0.5);
  f.top = a.top + 2.2 * th + 1.5;
  f.bottom = a.top + a.height - (2 + noteLines) * th - 2.5;
  return f;
}

// The title over the area and the names of the axes.
void titles(Canvas& c, const Rect& a, const Frame& f, const Fonts& fonts, const std::string& title,
            const std::string& xName, const std::string& yName) {
  fittedText(c, a.left + a.width / 2, a.top, title, a.width, fonts.title, Align::Center);
  setFont(c, fonts.text);
  const double th = c.textHeight();
  text(c, a.left + 0.5, f.top - th - 0.3, yName);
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

// The notes under the plasticity chart once the sample is derived: its name
// and state, and the 76 g cone's values.
std::vector<std::string> derivedNotes(const SoilRecord& r) {
  if (r.SoilClass.str().empty()) return {};
  return {r.SoilClass.str() + "  " + r.SoilState, "WL(76)=" + Format(r.ResWL76, "##0.00") +
                                                      "  Ip(76)=" + Format(r.ResIP76, "##0.00") +
                                                      "  IL(76)=" + Format(r.ResIL76, "##0.00")};
}

}  // namespace

void Draw_Cone_Plot(Canvas& c, const Rect& a, const SoilPlotState& s) {
  const SoilRecord& r = s.record;
  const bool hasLimits = !isZero(r.HasLimits);
  const std::optional<LimitPoints> fitted = fittedLimits(s);
  const LimitPoints p = fitted ? *fitted : computeLimits(coneGroupMeans(r, s.rowConfirmed), r);
  const bool fit = fitted.has_value();

  // The check of the test: pairs of water contents more than 2 percentage
  // points apart, and the largest distance of the means from the line.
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
  if (fit && p.x[2].num() != p.x0) {
    const double slope = (p.y[2].num() - p.y0) / (p.x[2].num() - p.x0);
    double worst = 0;
    for (std::size_t g = 0; g < 3; ++g)
      if (!p.x[g].isEmpty() && !p.y[g].isEmpty())
        worst = std::max(worst, std::fabs(p.y[g].num() - (p.y0 + (p.x[g].num() - p.x0) * slope)));
    notes.insert(notes.begin(), "平均点偏离直线最大 " + Format(worst, "##0.000") + " (lg mm)");
  }

  const Fonts fonts(a);
  Frame f = frameIn(c, a, static_cast<int>(notes.size()) + 1, fonts);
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
  if (xs.empty()) xs = {1.0, 2.0};
  if (ys.empty()) ys = {0.0, 1.5};
  std::tie(f.x0, f.x1) = range(xs, 0.03, 0.2);
  std::tie(f.y0, f.y1) = range(ys, 0.06, 0.4);
  if (fit) {
    // A text line and a little between the frame and the lines at 20 mm and
    // hp, for their labels.
    for (int i = 0; i < 3; ++i) {
      const double lgPerMm = (f.y1 - f.y0) / (f.bottom - f.top), room = (th + 1.5) * lgPerMm;
      f.y1 = std::max(f.y1, 1.3 + room);
      f.y0 = std::min(f.y0, p.hp.num() - room);
    }
  }

  axes(c, f, true, logTicks(f.x0, f.x1), true, logTicks(f.y0, f.y1));
  titles(c, a, f, fonts, "液塑限联合测定 lg h - lg w", "含水率 w (%)", "h (mm)");

  for (const Det& d : dets) mark(c, f.px(d.x), f.py(d.y), d.filled);
  if (hasLimits) {
    for (std::size_t g = 0; g < 3; ++g)
      if (!p.x[g].isEmpty() && !p.y[g].isEmpty() && f.inside(p.x[g].num(), p.y[g].num()))
        diamond(c, f.px(p.x[g].num()), f.py(p.y[g].num()));
  }

  if (fit) {
    const double x3 = p.x[2].num(), y3 = p.y[2].num();
    cross(c, f.px(p.x0), f.py(p.y0));
    c.setDrawWidth(2);
    // The line through the merged point and the third, across the frame.
    const double dx = x3 - p.x0, dy = y3 - p.y0;
    const double big = 10 * ((f.x1 - f.x0) + (f.y1 - f.y0)) / std::hypot(dx, dy);
    f.clippedLine(c, p.x0 - big * dx, p.y0 - big * dy, p.x0 + big * dx, p.y0 + big * dy);
    c.setDrawWidth(1);
    const std::string wl = Format(p.WL, "##0.00"), wp = Format(p.WP, "##0.00");
    struct Crossing {
      double x, y;
      std::string level, name;
    };
    // The line rises to the right: the level's name goes above its line
    // where the fit line is below it (20 mm at the left, hp at the right),
    // the limit below its line right of the drop, or above it left of the
    // drop where the frame ends.
    for (const Crossing& k :
         {Crossing{p.X, 1.3, "20mm", "WL=" + wl},
          Crossing{p.xp, p.hp.num(), "hp=" + Format(p.hho, "##0.00") + "mm", "WP=" + wp}}) {
      const double y = f.py(k.y), x = f.px(k.x);
      c.line(f.left, y, f.right, y);
      c.line(x, y, x, f.bottom);
      if (k.y == 1.3)
        text(c, f.left + kTick + 0.8, y - th - 0.3, k.level);
      else
        text(c, f.right - 0.8, y - th - 0.3, k.level, Align::Right);
      if (x + 0.8 + c.textWidth(k.name) <= f.right)
        text(c, x + 0.8, y + 0.3, k.name);
      else
        text(c, x - 0.8, y - th - 0.3, k.name, Align::Right);
    }
  } else {
    fittedText(c, (f.left + f.right) / 2, (f.top + f.bottom) / 2 - th / 2, "无有效液塑限",
               f.right - f.left, fonts.title, Align::Center);
  }

  // The legend of the marks, smaller where the area is narrow, then the notes.
  const double y = f.bottom + 1.5 + 2 * th;
  const char* names[] = {"确认", "未确认", "组平均", "合并点"};
  double need = 0;
  for (const char* n : names) need += kPoint + 0.6 + c.textWidth(n) + 2;
  setFont(c, shrunk(fonts.text, (a.width - 2) / need));
  double x = a.left + 1;
  for (int i = 0; i < 4; ++i) {
    const double cx = x + kPoint / 2, mid = y + th / 2;
    if (i < 2) mark(c, cx, mid, i == 0);
    if (i == 2) diamond(c, cx, mid);
    if (i == 3) cross(c, cx, mid);
    text(c, x + kPoint + 0.6, y, names[i]);
    x += kPoint + 0.6 + c.textWidth(names[i]) + 2;
  }
  setFont(c, fonts.text);
  notesAt(c, a, y + th, notes, fonts);
}

void Draw_Plasticity_Chart(Canvas& c, const Rect& a, const SoilPlotState& s) {
  const SoilRecord& r = s.record;
  const bool derived = !r.SoilClass.str().empty();
  const std::vector<std::string> notes = derivedNotes(r);
  const Fonts fonts(a);
  Frame f = frameIn(c, a, static_cast<int>(notes.size()), fonts);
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

  // The lines of the classification: the A line, Ip = 10 and WL = 50.
  c.setDrawWidth(2);
  f.clippedLine(c, 20, 0, f.x1, 0.73 * (f.x1 - 20));
  c.setDrawWidth(1);
  f.clippedLine(c, f.x0, 10, f.x1, 10);
  f.clippedLine(c, 50, f.y0, 50, f.y1);
  // Above the A line, a third of the way up, where it rises from the left.
  const double aAt = std::min(f.x1, 20 + (f.y1 / 3) / 0.73);
  text(c, f.px(aAt) - 1, f.py(0.73 * (aAt - 20)) - th - 0.3, "A线", Align::Right);

  // Zone names in their zones, in a font small enough for half the frame:
  // the clays at the top on either side of WL = 50, the low silt under
  // Ip = 10, the high silt under the A line at the right, or at the bottom
  // where that would leave its zone.
  const char* zones[] = {"低液限粘土CL", "高液限粘土CH", "高液限粉土MH", "低液限粉土ML"};
  double widest = 0;
  for (const char* z : zones) widest = std::max(widest, c.textWidth(z));
  const double half = std::min(f.px(50) - f.left, f.right - f.px(50)) - 2;
  setFont(c, shrunk(fonts.text, half / widest));
  const double zh = c.textHeight();
  const double x50 = f.px(50), y10 = f.py(10);
  text(c, x50 - 1, f.top + 0.8, zones[0], Align::Right);
  text(c, x50 + 1, f.top + 0.8, zones[1]);
  const double mhLeft = f.right - 1 - c.textWidth(zones[2]);
  const double mhWl = f.x0 + (mhLeft - f.left) / (f.right - f.left) * (f.x1 - f.x0);
  const double underA = f.py(std::min(f.y1, 0.73 * (mhWl - 20))) + 0.5;
  const double bottom = f.bottom - zh - 0.8;
  text(c, f.right - 1, mhWl >= 50 && underA < bottom ? underA : bottom, zones[2], Align::Right);
  // The low silt's name left of where the A line crosses its bottom edge.
  const double mlTop = std::min(y10 + 0.5, bottom), mlLeft = f.left + kTick + 0.8;
  const double mlIp = f.y0 + (f.bottom - mlTop - zh) / (f.bottom - f.top) * (f.y1 - f.y0);
  fittedText(c, mlLeft, mlTop, zones[3], f.px(20 + std::max(0.0, mlIp) / 0.73) - 0.8 - mlLeft,
             c.fontSize());
  setFont(c, fonts.text);

  // A sample whose limits were not found will have no point here.
  if (!derived && withoutLimits(r))
    fittedText(c, (f.left + f.right) / 2, (f.top + f.bottom) / 2 - th / 2, "无有效液塑限",
               f.right - f.left, fonts.title, Align::Center);
  setFont(c, fonts.text);

  if (derived) {
    const double x = f.px(wl), y = f.py(ip);
    mark(c, x, y, true);
    // On the side away from the A line (a clay lies above it, so left), or
    // the other side where the frame ends.
    const std::string at = "(" + Format(wl, "##0.00") + ", " + Format(ip, "##0.00") + ")";
    const double w = c.textWidth(at);
    const bool clay = r.SoilClass.str().find('C') != std::string::npos;
    const bool left = clay ? x - 1.5 - w >= f.left : x + 1.5 + w > f.right;
    if (left)
      text(c, x - 1.5, y - th - 0.3, at, Align::Right);
    else
      text(c, x + 1.5, y - th - 0.3, at);
  }
  notesAt(c, a, f.bottom + 1.5 + 2 * th, notes, fonts);
}

std::string Soil_Plots_Description(const SoilPlotState& s) {
  const SoilRecord& r = s.record;
  std::string text = "液塑限联合测定：";
  if (const std::optional<LimitPoints> p = fittedLimits(s))
    text += "WL=" + Format(p->WL, "##0.00") + "，WP=" + Format(p->WP, "##0.00") + "。";
  else
    text += "无有效液塑限。";
  text += "塑性图：";
  const std::vector<std::string> notes = derivedNotes(r);
  if (notes.empty())
    return text + (withoutLimits(r) ? "无有效液塑限。" : "尚无试样点（存入文件时标出）。");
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
  Draw_Cone_Plot(c, {a.left, a.top, l.w, l.h}, s);
  Draw_Plasticity_Chart(
      c, {l.sideBySide ? a.left + l.cw : a.left, l.sideBySide ? a.top : a.top + l.ch, l.w, l.h}, s);
}

}  // namespace kv::soil
