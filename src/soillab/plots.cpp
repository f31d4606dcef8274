// The cone test's fit and the plasticity chart on a Canvas in millimetres.
#include "soillab/plots.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "soillab/calc.h"

namespace kv::soil {

namespace {

constexpr const char* kFace = "宋体";
constexpr double kTextPt = 7.5;  // labels and notes
constexpr double kTitlePt = 8.25;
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

// Ticks of a logarithmic axis (lg values) at 1..9 times the powers of ten.
std::vector<double> logTicks(double lo, double hi) {
  std::vector<double> out;
  for (int d = static_cast<int>(std::floor(lo)); d <= static_cast<int>(std::ceil(hi)); ++d)
    for (int m = 1; m <= 9; ++m) {
      const double v = m * std::pow(10.0, d);
      const double l = std::log10(v);
      if (l >= lo && l <= hi) out.push_back(v);
    }
  return out;
}

// Axes with ticks and labels, leaving out a label that would touch the one
// before it. Logarithmic axes take lg values as their range.
void axes(Canvas& c, const Frame& f, bool logX, const std::vector<double>& xTicks, bool logY,
          const std::vector<double>& yTicks) {
  c.setDrawWidth(1);
  c.box(f.left, f.top, f.right, f.bottom);
  const double th = c.textHeight();
  double lastRight = -1e9;
  for (double v : xTicks) {
    const double x = f.px(logX ? std::log10(v) : v);
    c.line(x, f.bottom, x, f.bottom - kTick);
    const std::string s = shortNumber(v);
    const double w = c.textWidth(s);
    if (x - w / 2 < lastRight + 0.8) continue;
    text(c, x, f.bottom + 0.5, s, Align::Center);
    lastRight = x + w / 2;
  }
  double lastTop = 1e9;
  for (double v : yTicks) {
    const double y = f.py(logY ? std::log10(v) : v);
    c.line(f.left, y, f.left + kTick, y);
    if (y + th / 2 > lastTop - 0.3) continue;
    text(c, f.left - 0.8, y - th / 2, shortNumber(v), Align::Right);
    lastTop = y - th / 2;
  }
}

// The plotting frame inside an area: room for the title above, the tick
// labels and the axis title below and the tick labels at the left.
Frame frameIn(Canvas& c, const Rect& a, int noteLines) {
  setFont(c, kTextPt);
  const double th = c.textHeight();
  Frame f;
  f.left = a.left + c.textWidth("0000") + 1.5;
  f.right = a.left + a.width - 2;
  f.top = a.top + 1.5 * th + 1;
  f.bottom = a.top + a.height - (2 + noteLines) * th - 1.5;
  return f;
}

void title(Canvas& c, const Rect& a, const std::string& s) {
  setFont(c, kTitlePt);
  text(c, a.left + a.width / 2, a.top, s, Align::Center);
  setFont(c, kTextPt);
}

bool usable(const LimitPoints& p) {
  return p.defined() && p.WL != 1 && p.WP != 1;
}

}  // namespace

void Draw_Cone_Plot(Canvas& c, const Rect& a, const SoilPlotState& s) {
  const SoilRecord& r = s.record;
  const bool hasLimits = !isZero(r.HasLimits);
  const std::array<float, 3> mean = coneGroupMeans(r, s.rowConfirmed);
  const LimitPoints p = computeLimits(mean, r);
  const bool fit = hasLimits && usable(p);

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
        notes.push_back("警告：第" + shortNumber(static_cast<double>(g + 1)) + "组两含水率相差" +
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

  title(c, a, "液塑限联合测定 lg h - lg w");
  Frame f = frameIn(c, a, static_cast<int>(notes.size()) + 1);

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
  if (xs.empty()) xs = {1.0, 2.0};
  if (ys.empty()) ys = {0.0, 1.5};
  std::tie(f.x0, f.x1) = range(xs, 0.03, 0.2);
  std::tie(f.y0, f.y1) = range(ys, 0.06, 0.4);

  axes(c, f, true, logTicks(f.x0, f.x1), true, logTicks(f.y0, f.y1));
  const double th = c.textHeight();
  text(c, (f.left + f.right) / 2, f.bottom + 0.5 + th, "含水率 w (%)", Align::Center);
  text(c, f.left + kTick + 0.8, f.top + 0.5, "h (mm)");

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
    for (const Crossing& k :
         {Crossing{p.X, 1.3, "20mm", "WL=" + wl},
          Crossing{p.xp, p.hp.num(), "hp=" + Format(p.hho, "##0.00") + "mm", "WP=" + wp}}) {
      const double y = f.py(k.y), x = f.px(k.x);
      c.line(f.left, y, f.right, y);
      c.line(x, y, x, f.bottom);
      text(c, f.right - 0.8, y - th - 0.3, k.level, Align::Right);
      // Right of its drop line, or left of it where the frame ends.
      if (x + 0.8 + c.textWidth(k.name) <= f.right)
        text(c, x + 0.8, y + 0.3, k.name);
      else
        text(c, x - 0.8, y + 0.3, k.name, Align::Right);
    }
  } else {
    setFont(c, kTitlePt);
    text(c, (f.left + f.right) / 2, (f.top + f.bottom) / 2 - c.textHeight() / 2, "无有效液塑限",
         Align::Center);
    setFont(c, kTextPt);
  }

  // The legend of the marks, then the notes.
  double y = f.bottom + 0.5 + 2 * th;
  double x = a.left + 1;
  const double mid = y + th / 2;
  for (int i = 0; i < 4; ++i) {
    const double cx = x + kPoint / 2;
    if (i < 2) mark(c, cx, mid, i == 0);
    if (i == 2) diamond(c, cx, mid);
    if (i == 3) cross(c, cx, mid);
    const char* names[] = {"确认", "未确认", "组平均", "合并点"};
    text(c, x + kPoint + 0.6, y, names[i]);
    x += kPoint + 0.6 + c.textWidth(names[i]) + 2;
  }
  for (const std::string& n : notes) {
    y += th;
    text(c, a.left + 1, y, n);
  }
}

void Draw_Plasticity_Chart(Canvas& c, const Rect& a, const SoilPlotState& s) {
  const SoilRecord& r = s.record;
  const bool derived = !r.SoilClass.str().empty();
  std::vector<std::string> notes;
  if (derived) {
    notes.push_back(r.SoilClass.str() + "  " + r.SoilState);
    notes.push_back("WL(76)=" + Format(r.ResWL76, "##0.00") + "  Ip(76)=" +
                    Format(r.ResIP76, "##0.00") + "  IL(76)=" + Format(r.ResIL76, "##0.00"));
  }
  title(c, a, "塑性图 Ip - WL");
  Frame f = frameIn(c, a, static_cast<int>(notes.size()));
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
  const double th = c.textHeight();
  text(c, (f.left + f.right) / 2, f.bottom + 0.5 + th, "液限 WL (%)", Align::Center);
  text(c, f.left + kTick + 0.8, f.top + 0.5, "Ip (%)");

  // The lines of the classification: the A line, Ip = 10 and WL = 50.
  c.setDrawWidth(2);
  f.clippedLine(c, 20, 0, f.x1, 0.73 * (f.x1 - 20));
  c.setDrawWidth(1);
  f.clippedLine(c, f.x0, 10, f.x1, 10);
  f.clippedLine(c, 50, f.y0, 50, f.y1);
  // Below the A line, near its upper end.
  const double aAt = f.x1 - 0.12 * (f.x1 - f.x0);
  text(c, f.px(aAt) + 1, f.py(0.73 * (aAt - 20)) + 0.5, "A线");

  // Zone names in the corners of their zones.
  const double x50 = f.px(50), y10 = f.py(10);
  text(c, x50 - 1, f.top + 0.8, "低液限粘土CL", Align::Right);
  text(c, x50 + 1, f.top + 0.8, "高液限粘土CH");
  text(c, f.right - 1, f.bottom - th - 0.8, "高液限粉土MH", Align::Right);
  text(c, f.left + kTick + 0.8, std::min(y10 + 0.5, f.bottom - th - 0.8), "低液限粉土ML");

  if (derived) {
    const double x = f.px(wl), y = f.py(ip);
    mark(c, x, y, true);
    text(c, x + 1.5, y - th - 0.3, "(" + Format(wl, "##0.00") + ", " + Format(ip, "##0.00") + ")");
  }
  double y = f.bottom + 0.5 + 2 * th;
  for (const std::string& n : notes) {
    text(c, a.left + 1, y, n);
    y += th;
  }
}

void Draw_Soil_Plots(Canvas& c, const Rect& a, const SoilPlotState& s) {
  // Two cells, each plot kept from growing much longer one way than the
  // other, at the top left of its cell.
  const bool sideBySide = a.width >= a.height;
  const double cw = sideBySide ? a.width / 2 : a.width, ch = sideBySide ? a.height : a.height / 2;
  const double w = std::min(cw, 1.6 * ch), h = std::min(ch, 1.1 * w);
  Draw_Cone_Plot(c, {a.left, a.top, w, h}, s);
  Draw_Plasticity_Chart(
      c, {sideBySide ? a.left + cw : a.left, sideBySide ? a.top : a.top + ch, w, h}, s);
}

}  // namespace kv::soil
