#include "site/profile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>

#include "cpt/hole_file.h"
#include "cpt/layer_tenths.h"
#include "cpt/state.h"
#include "site/codes.h"
#include "site/codes_beside.h"

namespace kv::site {

namespace {

// Paper frame and bands, millimetres.
constexpr double kFrameLeft = 15, kFrameMargin = 10;
constexpr double kHeadingBand = 12;  // the drawing's name at the top
constexpr double kHoleHead = 13;     // number, offset and Ps scale above a collar
constexpr double kDepthBand = 5;     // a hole's depth under its bottom
constexpr double kAxisBand = 10;     // the chainage axis and its labels
constexpr double kFootBand = 34;     // scale bars, notes, title block
constexpr double kAxisInset = 14;    // elevation axes inside the frame
constexpr double kColumnHalf = 1.5;  // half a hole's column
constexpr double kCurveWidth = 20;   // a hole's Ps curve at full scale
constexpr double kHoleGap = 10;      // between a curve and the next column
constexpr double kMinTick = 8;       // elevation ticks at least this far apart
constexpr double kLongSpacing = 75;  // a long sheet's mean spacing at most this
constexpr double kTitleWidth = 180, kTitleWidthA4 = 150;
constexpr double kA3Width = 420, kA3Height = 297, kA4Width = 297, kA4Height = 210;

constexpr const char* kFace = "宋体";

// The legend in the foot band: columns of five entries under its caption,
// each a swatch of the fill and the code in its circle.
constexpr double kLegendColumn = 24, kLegendRow = 5, kSwatchWidth = 9, kSwatchHeight = 4;
constexpr int kLegendRows = 5;

std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s = buf;
  if (s == "-0" || s == "-0.0" || s == "-0.00") s.erase(0, 1);
  return s;
}

// 1, 2 or 5 times a power of ten, at least v.
double niceAtLeast(double v) {
  if (!(v > 0)) return 1;
  const double p = std::pow(10.0, std::floor(std::log10(v)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= v * (1 - 1e-9)) return m * p;
  return 10 * p;
}

int decimalsOf(double step) {
  return step >= 1 ? 0 : step >= 0.1 ? 1 : 2;
}

double titleWidth(const ProfileSheet& s) {
  return s.paper == ProfilePaper::A4 ? kTitleWidthA4 : kTitleWidth;
}

double frameRight(const ProfileSheet& s) {
  return s.width - kFrameMargin;
}
double frameBottom(const ProfileSheet& s) {
  return s.height - kFrameMargin;
}

// What a hole's layers are at a station.
struct Hole {
  const SiteHole* h;
  const Station* st;
  double x;
  const std::vector<double>* ps;
};

const SiteLayer* layerWithCode(const SiteHole& h, const std::string& code) {
  for (const SiteLayer& l : h.layers)
    if (l.code == code) return &l;
  return nullptr;
}

struct Point {
  double x, y;
};

// An outline and the rooms inside it left clear (a code's label); each ring
// closes by itself.
using Rings = std::vector<std::vector<Point>>;

template <class Edge>
void forEachEdge(const Rings& rings, Edge edge) {
  for (const std::vector<Point>& r : rings)
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) edge(r[j], r[i]);
}

// Even-odd: inside an outline that may be concave (a layer beside a pinch)
// and outside its clear rooms.
bool inside(const Rings& rings, Point p) {
  bool in = false;
  forEachEdge(rings, [&](Point a, Point b) {
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) in = !in;
  });
  return in;
}

// The parts of the segment p-q inside the polygon, as fractions of its length.
std::vector<std::pair<double, double>> insideParts(const Rings& poly, Point p, Point q) {
  std::vector<double> t{0, 1};
  const double dx = q.x - p.x, dy = q.y - p.y;
  forEachEdge(poly, [&](Point a, Point b) {
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double den = dx * ey - dy * ex;
    if (std::fabs(den) < 1e-12) return;  // parallel: the neighbours' crossings count
    const double u = ((a.x - p.x) * ey - (a.y - p.y) * ex) / den;
    const double v = ((a.x - p.x) * dy - (a.y - p.y) * dx) / den;
    if (u > 0 && u < 1 && v >= 0 && v <= 1) t.push_back(u);
  });
  std::sort(t.begin(), t.end());
  std::vector<std::pair<double, double>> out;
  for (std::size_t k = 0; k + 1 < t.size(); ++k) {
    if (t[k + 1] - t[k] < 1e-9) continue;
    const double m = (t[k] + t[k + 1]) / 2;
    if (!inside(poly, {p.x + dx * m, p.y + dy * m})) continue;
    if (!out.empty() && std::fabs(out.back().second - t[k]) < 1e-12)
      out.back().second = t[k + 1];
    else
      out.emplace_back(t[k], t[k + 1]);
  }
  return out;
}

// One family of parallel strokes across the polygon, anchored at the paper's
// origin so that the hatch of a layer runs on from one bay to the next:
// lines along (dx, dy) `spacing` apart, continuous (dash 0) or cut into dashes
// of `dash` every `period`, every other row shifted by half a period.
void strokes(Canvas& c, const Rings& poly, double dx, double dy, double spacing, double dash = 0,
             double period = 0) {
  double sMin = 1e300, sMax = -1e300, tMin = 1e300, tMax = -1e300;
  for (const Point& v : poly.front()) {
    const double along = v.x * dx + v.y * dy, across = -v.x * dy + v.y * dx;
    tMin = std::min(tMin, along);
    tMax = std::max(tMax, along);
    sMin = std::min(sMin, across);
    sMax = std::max(sMax, across);
  }
  auto at = [&](double across, double along) {
    return Point{along * dx - across * dy, along * dy + across * dx};
  };
  auto put = [&](Point p, Point q) {
    for (const auto& [u, v] : insideParts(poly, p, q))
      c.line(p.x + (q.x - p.x) * u, p.y + (q.y - p.y) * u, p.x + (q.x - p.x) * v,
             p.y + (q.y - p.y) * v);
  };
  for (long k = std::lround(std::ceil(sMin / spacing)); static_cast<double>(k) * spacing <= sMax;
       ++k) {
    const double across = static_cast<double>(k) * spacing;
    if (dash <= 0) {
      put(at(across, tMin - 1), at(across, tMax + 1));
      continue;
    }
    const double shift = (k % 2 == 0) ? 0 : period / 2;
    for (double t = std::floor((tMin - shift) / period) * period + shift; t <= tMax; t += period)
      put(at(across, t), at(across, t + dash));
  }
}

// The fill of a layer drawn inside its polygon with the current pen.
void hatch(Canvas& c, const Rings& poly, int kind) {
  const double r = std::sqrt(0.5);
  switch (kind) {
    case 1:
      strokes(c, poly, r, -r, 2);
      break;
    case 2:
      strokes(c, poly, r, r, 2);
      break;
    case 3:
      strokes(c, poly, r, -r, 2.5);
      strokes(c, poly, r, r, 2.5);
      break;
    case 4:
      strokes(c, poly, 1, 0, 1.5);
      break;
    case 5:
      strokes(c, poly, 1, 0, 1.5, 0.3, 1.5);
      break;
    case 6:
      strokes(c, poly, 1, 0, 2, 1.5, 3);
      break;
    default:
      break;
  }
}

// Site-layer codes in the order of their layers: by the leading number, then
// the rest ("1", "2", "2-1", "10", then codes without a number).
bool codeBefore(const std::string& a, const std::string& b) {
  auto lead = [](const std::string& c) {
    std::size_t n = 0;
    while (n < c.size() && n < 6 && c[n] >= '0' && c[n] <= '9') ++n;
    return std::make_pair(n == 0 ? 1000000 : std::stoi(c.substr(0, n)), c.substr(n));
  };
  return lead(a) < lead(b);
}

}  // namespace

const std::vector<std::string>& hatchNames() {
  static const std::vector<std::string> names{"无",   "斜线", "反斜线", "交叉线",
                                              "横线", "点",   "短划"};
  return names;
}

int officeScale(double n) {
  // 50, 100, 200, 500, 1000 ... : each step at most 2.5 times the last, so
  // the cap is met well inside an int.
  int scale = 50;
  while (scale < kLargestOfficeScale && scale < n * (1 - 1e-9)) {
    int p = 1;
    while (scale / p >= 10) p *= 10;
    const int m = scale / p;
    scale = m == 1 ? 2 * p : m == 2 ? 5 * p : 10 * p;
  }
  return std::min(scale, kLargestOfficeScale);
}

double ProfileSheet::yOf(double elevation) const {
  return plotTop + (topElevation - elevation) * 1000 / vscale;
}

double ProfileSheet::xOf(double chainage) const {
  return firstX + (chainage - firstChainage) * 1000 / hscale;
}

ProfileSheet layoutProfile(const Site& site, const ProfileOptions& o) {
  ProfileSheet s;
  s.paper = o.paper;
  s.width = o.paper == ProfilePaper::A4 ? kA4Width : kA3Width;
  s.height = o.paper == ProfilePaper::A4 ? kA4Height : kA3Height;

  std::vector<std::size_t> chosen = o.holes;
  if (chosen.empty())
    for (std::size_t i = 0; i < site.holes.size(); ++i) chosen.push_back(i);
  std::erase_if(chosen, [&](std::size_t i) { return i >= site.holes.size(); });
  std::vector<HoleMark> marks;
  for (std::size_t i : chosen) {
    const SiteHole& h = site.holes[i];
    marks.push_back({h.number, h.location, h.elevation});
  }
  s.placement = placeHoles(marks);
  for (Station& st : s.placement.stations) st.hole = chosen[st.hole];
  s.notes = s.placement.notes;
  for (std::size_t i : chosen)
    if (site.holes[i].refused)
      s.notes.push_back(site.holes[i].number + " 的分层未被接受，不画分层");
  for (const auto& [code, kind] : o.fills)
    if (kind > 0 && kind < static_cast<int>(hatchNames().size())) s.fills.emplace(code, kind);
  bool filled = false;
  for (std::size_t i : chosen)
    for (const SiteLayer& l : site.holes[i].layers)
      if (!site.holes[i].refused && !l.code.empty() &&
          std::find(s.legend.begin(), s.legend.end(), l.code) == s.legend.end()) {
        s.legend.push_back(l.code);
        filled |= s.fills.count(l.code) > 0;
      }
  if (filled)
    std::sort(s.legend.begin(), s.legend.end(), codeBefore);
  else
    s.legend.clear();

  const double frameTop = kFrameMargin;
  s.plotTop = frameTop + kHeadingBand + kHoleHead;
  s.plotBottom = s.height - kFrameMargin - kFootBand - kAxisBand - kDepthBand;
  const auto& stations = s.placement.stations;
  const std::size_t n = stations.size();
  if (n == 0) return s;

  // Vertical: the range of collars and bottoms at an office scale that fits.
  double top = -1e300, bottom = 1e300;
  for (const Station& st : stations) {
    top = std::max(top, st.collar);
    bottom = std::min(bottom, st.collar - site.holes[st.hole].depth);
  }
  const double height = s.plotBottom - s.plotTop;
  auto fitsVertically = [&](int scale) {
    const double step = niceAtLeast(kMinTick * scale / 1000.0);
    const double t = std::ceil(top / step - 1e-9) * step;
    const double b = std::floor(bottom / step + 1e-9) * step;
    const double range = std::max(t - b, step);
    if (range * 1000 / scale > height + 1e-9) return false;
    s.elevationStep = step;
    s.topElevation = t;
    s.bottomElevation = t - range;
    s.vscale = scale;
    return true;
  };
  int fitV = officeScale(std::max(top - bottom, 0.1) * 1000 / height);
  while (!fitsVertically(fitV) && fitV < kLargestOfficeScale) fitV = officeScale(fitV + 1.0);
  if (s.vscale == 0) {
    // Elevations kilometres apart (a collar mistyped): drawn at the largest
    // scale, running off the sheet, and told.
    s.elevationStep = niceAtLeast(kMinTick * fitV / 1000.0);
    s.topElevation = std::ceil(top / s.elevationStep - 1e-9) * s.elevationStep;
    s.bottomElevation = std::floor(bottom / s.elevationStep + 1e-9) * s.elevationStep;
    s.vscale = fitV;
    s.notes.push_back("高程相差过大（" + plainText(bottom) + " 至 " + plainText(top) +
                      " m），按最大的竖向比例 1:" + std::to_string(fitV) + " 也放不下");
  }
  if (o.vscale && *o.vscale > 0 && *o.vscale != fitV) {
    if (!fitsVertically(*o.vscale)) {
      fitsVertically(fitV);
      s.notes.push_back("竖向比例 1:" + std::to_string(*o.vscale) +
                        " 放不下，改为 1:" + std::to_string(fitV));
    }
  }
  s.plotBottom = s.yOf(s.bottomElevation);

  // Horizontal.
  s.leftAxis = kFrameLeft + kAxisInset;
  s.firstX = s.leftAxis + 8;
  s.firstChainage = stations.front().chainage;
  const double span = stations.back().chainage - s.firstChainage;
  double gap = kCurveWidth + kHoleGap;
  s.curveWidth = kCurveWidth;
  // A route too long for the largest office scale (a chainage mistyped):
  // the holes stand one gap apart, in order, and the notes say so.
  bool evenly = false;
  if (o.paper == ProfilePaper::Long) {
    const double need = std::max(s.placement.spacing, 1.0) * 1000 / kLongSpacing;
    s.hscale = o.hscale && *o.hscale > 0 ? *o.hscale : std::max(officeScale(need), 100);
    evenly = !o.hscale && need > kLargestOfficeScale;
    if (evenly) gap = std::max(gap, kLongSpacing);
  } else {
    s.rightAxis = s.width - kFrameMargin - kAxisInset;
    auto room = [&] { return s.rightAxis - 4 - s.curveWidth - kColumnHalf - s.firstX; };
    const double gaps = static_cast<double>(n) - 1;
    if (n > 1 && gaps * gap > room()) {
      s.curveWidth = std::max(4.0, std::min(kCurveWidth, room() / gaps - kHoleGap / 2));
      gap = room() / gaps;
    }
    const int fit = span > 0 ? officeScale(span * 1000 / room()) : 1000;
    s.hscale = fit;
    evenly = span * 1000 / room() > kLargestOfficeScale;
    if (o.hscale && *o.hscale > 0) {
      if (span * 1000 / *o.hscale <= room() + 1e-9)
        s.hscale = *o.hscale;
      else
        s.notes.push_back("水平比例 1:" + std::to_string(*o.hscale) +
                          " 放不下，改为 1:" + std::to_string(fit));
    }
  }
  // Columns at their chainage; holes closer than a curve's room stand side
  // by side, and on a sheet of fixed width the last ones are pulled back in.
  if (evenly)
    s.notes.push_back("里程跨度 " + plainText(std::round(span / 1000)) + " km，最大比例 1:" +
                      std::to_string(kLargestOfficeScale) + " 也放不下，各孔等距排列");
  s.x.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    s.x[i] = evenly ? s.firstX : s.xOf(stations[i].chainage);
    if (i > 0) s.x[i] = std::max(s.x[i], s.x[i - 1] + gap);
  }
  if (o.paper == ProfilePaper::Long) {
    s.rightAxis = s.x.back() + kColumnHalf + s.curveWidth + 8;
    s.width = std::max(kA3Width, s.rightAxis + kAxisInset + kFrameMargin);
    // With a legend on each printer page, the sheet ends with a whole page,
    // so the title block and the last page's legend stand side by side.
    if (!s.legend.empty()) s.width = std::ceil(s.width / kA3Width - 1e-9) * kA3Width;
    s.rightAxis = s.width - kFrameMargin - kAxisInset;
  } else {
    double limit = s.rightAxis - 4 - s.curveWidth - kColumnHalf;
    for (std::size_t i = n; i-- > 0;) {
      s.x[i] = std::min(s.x[i], limit);
      limit = s.x[i] - gap;
    }
  }
  if (o.psMax && *o.psMax > 0) s.psMax = *o.psMax;
  return s;
}

namespace {

class Drawing {
 public:
  Drawing(const Site& site, const PsCurves& curves, const ProfileSheet& s, const std::string& date,
          Canvas& c, const ProfilePens& pens)
      : site_(site), s_(s), date_(date), c_(c), pens_(pens) {
    for (std::size_t i = 0; i < s.placement.stations.size(); ++i) {
      const Station& st = s.placement.stations[i];
      static const std::vector<double> none;
      holes_.push_back(
          {&site.holes[st.hole], &st, s.x[i], st.hole < curves.size() ? &curves[st.hole] : &none});
    }
    psMax_ = s.psMax;
    if (!(psMax_ > 0)) {
      double most = 0;
      for (const Hole& h : holes_)
        for (double p : *h.ps) most = std::max(most, p);
      psMax_ = niceAtLeast(std::max(most, 1.0));
    }
  }

  void draw() {
    c_.setFontName(kFace);
    c_.setDashed(false);
    c_.setFontBold(false);
    frame();
    if (holes_.empty()) {
      font(14, true);
      centred(s_.width / 2, s_.height / 2, kNoHoles);
      return;
    }
    elevationAxes();
    layers();
    for (const Hole& h : holes_) hole(h);
    chainageAxis();
    scaleBars();
    legends();
    notes();
    titleBlock();
  }

 private:
  void font(double points, bool bold = false) {
    c_.setFontSize(points);
    c_.setFontBold(bold);
  }
  void text(double x, double y, const std::string& t) { c_.printAt(x, y, Value(t)); }
  void centred(double x, double y, const std::string& t) { text(x - c_.textWidth(t) / 2, y, t); }
  void rightAligned(double x, double y, const std::string& t) { text(x - c_.textWidth(t), y, t); }

  double elevationOf(const Hole& h, double depth) const { return h.st->collar - depth; }
  double yAt(const Hole& h, double depth) const { return s_.yOf(elevationOf(h, depth)); }

  void frame() {
    c_.setDrawWidth(pens_.thick);
    c_.box(kFrameLeft, kFrameMargin, frameRight(s_), frameBottom(s_));
    font(14, true);
    centred(s_.width / 2, kFrameMargin + 3, "静力触探剖面图");
  }

  void elevationAxes() {
    c_.setDrawWidth(pens_.medium);
    const double yTop = s_.plotTop, yBottom = s_.plotBottom;
    font(7);
    const double h = c_.textHeight();
    for (const double x : {s_.leftAxis, s_.rightAxis}) {
      c_.line(x, yTop, x, yBottom);
      const bool left = x == s_.leftAxis;
      const int steps =
          static_cast<int>(std::lround((s_.topElevation - s_.bottomElevation) / s_.elevationStep));
      for (int k = 0; k <= steps; ++k) {
        const double e = s_.topElevation - k * s_.elevationStep;
        const double y = s_.yOf(e);
        c_.line(left ? x - 1.5 : x, y, left ? x : x + 1.5, y);
        const std::string label = fixed(e, decimalsOf(s_.elevationStep));
        if (left)
          rightAligned(x - 2, y - h / 2, label);
        else
          text(x + 2, y - h / 2, label);
      }
      const std::string caption = "高程(m)";
      if (left)
        rightAligned(x + c_.textWidth(caption) / 2, yTop - h - 6, caption);
      else
        centred(x, yTop - h - 6, caption);
    }
  }

  // The boundary of layer `l` of hole a on the side of b: its end at a's
  // column, or the point where a neighbouring layer of a that b lacks
  // pinches out, so that boundaries meet where that layer ends.
  Point pinch(const Hole& a, const SiteLayer& l, double xm) const {
    return {xm, (yAt(a, l.top) + yAt(a, l.bottom)) / 2};
  }
  const SiteLayer* neighbour(const Hole& a, const SiteLayer& l, bool above) const {
    for (const SiteLayer& m : a.h->layers)
      if (above ? std::fabs(m.bottom - l.top) < 1e-9 : std::fabs(m.top - l.bottom) < 1e-9)
        return &m;
    return nullptr;
  }
  Point end(const Hole& a, const Hole& b, const SiteLayer& l, bool topEdge, double xm,
            double xEdge) const {
    const SiteLayer* m = neighbour(a, l, topEdge);
    if (m && !m->code.empty() && !layerWithCode(*b.h, m->code)) return pinch(a, *m, xm);
    return {xEdge, yAt(a, topEdge ? l.top : l.bottom)};
  }

  void segment(Point p, Point q) {
    auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4),
                               std::lround(q.x * 1e4), std::lround(q.y * 1e4));
    if (!drawn_.insert(key).second) return;
    c_.line(p.x, p.y, q.x, q.y);
  }

  // Writes the code and gives the room it takes, which a fill leaves clear
  // (nothing when the layer is too thin on paper for its code).
  std::vector<Point> codeLabel(double x, double yTop, double yBottom, const std::string& code) {
    font(7);
    const std::string t = circledCode(code);
    const double h = c_.textHeight();
    if (yBottom - yTop < h * 1.1) return {};
    const double y = (yTop + yBottom) / 2 - h / 2;
    centred(x, y, t);
    const double half = c_.textWidth(t) / 2 + 0.8;
    return {
        {x - half, y - 0.4}, {x + half, y - 0.4}, {x + half, y + h + 0.4}, {x - half, y + h + 0.4}};
  }

  void layers() {
    c_.setDrawWidth(pens_.medium);
    for (std::size_t i = 0; i + 1 < holes_.size(); ++i) {
      const Hole& a = holes_[i];
      const Hole& b = holes_[i + 1];
      if (a.h->refused || b.h->refused) continue;
      const double xm = (a.x + b.x) / 2;
      const double xa = a.x + kColumnHalf, xb = b.x - kColumnHalf;
      for (const SiteLayer& l : a.h->layers) {
        if (l.code.empty()) continue;
        if (const SiteLayer* m = layerWithCode(*b.h, l.code)) {
          for (const bool topEdge : {true, false})
            segment(end(a, b, l, topEdge, xm, xa), end(b, a, *m, topEdge, xm, xb));
          fill(l.code, bay(a, b, l, *m, xm),
               codeLabel(xm, (yAt(a, l.top) + yAt(b, m->top)) / 2,
                         (yAt(a, l.bottom) + yAt(b, m->bottom)) / 2, l.code));
        } else {
          pinchOut(a, l, xa, xm);
        }
      }
      for (const SiteLayer& m : b.h->layers)
        if (!m.code.empty() && !layerWithCode(*a.h, m.code)) pinchOut(b, m, xb, xm);
    }
    if (holes_.size() == 1) {
      // A lone hole: its codes beside its column.
      const Hole& a = holes_.front();
      for (const SiteLayer& l : a.h->layers)
        if (!l.code.empty()) codeLabel(a.x - 5, yAt(a, l.top), yAt(a, l.bottom), l.code);
    }
  }

  // A layer of hole a that the neighbour lacks ends midway, between its two
  // boundaries, its code a third of the way out.
  void pinchOut(const Hole& a, const SiteLayer& l, double xEdge, double xm) {
    const Point p = pinch(a, l, xm);
    c_.setDrawWidth(pens_.medium);
    segment({xEdge, yAt(a, l.top)}, p);
    segment({xEdge, yAt(a, l.bottom)}, p);
    const double x = xEdge + (xm - xEdge) / 3;
    const double shrink = 2.0 / 3;  // the wedge's height a third of the way out
    const double mid = p.y, half = (yAt(a, l.bottom) - yAt(a, l.top)) / 2 * shrink;
    fill(l.code, {{xEdge, yAt(a, l.top)}, p, {xEdge, yAt(a, l.bottom)}},
         codeLabel(x, mid - half, mid + half, l.code));
  }

  // The outline of layer l of a and m of b between their columns, along the
  // boundaries drawn: where a neighbour pinches out, round its wedge.
  std::vector<Point> bay(const Hole& a, const Hole& b, const SiteLayer& l, const SiteLayer& m,
                         double xm) const {
    const double xa = a.x + kColumnHalf, xb = b.x - kColumnHalf;
    std::vector<Point> out;
    auto side = [&](const Hole& h, const Hole& other, const SiteLayer& k, bool topEdge,
                    double xEdge, bool edgeFirst) {
      const Point atEdge{xEdge, yAt(h, topEdge ? k.top : k.bottom)};
      const Point e = end(h, other, k, topEdge, xm, xEdge);
      const bool pinched = std::fabs(e.x - xEdge) > 1e-9;
      if (edgeFirst || !pinched) out.push_back(atEdge);
      if (pinched) out.push_back(e);
      if (!edgeFirst && pinched) out.push_back(atEdge);
    };
    side(a, b, l, true, xa, true);
    side(b, a, m, true, xb, false);
    side(b, a, m, false, xb, true);
    side(a, b, l, false, xa, false);
    return out;
  }

  void fill(const std::string& code, std::vector<Point> poly, const std::vector<Point>& clear) {
    const auto it = s_.fills.find(code);
    if (it == s_.fills.end()) return;
    const int pen = c_.drawWidth();
    c_.setDrawWidth(pens_.thin);
    hatch(c_, {std::move(poly), clear}, it->second);
    c_.setDrawWidth(pen);
  }

  // The legend on each printer page: left of the title block on the page
  // that holds it, else at the page's right; the notes end before it.
  void legends() {
    notesRight_ = frameRight(s_) - titleWidth(s_) - 3;
    if (s_.legend.empty()) return;
    const double titleLeft = frameRight(s_) - titleWidth(s_);
    const int pages = printerPages(s_);
    for (int p = 0; p < pages; ++p) {
      const double pageLeft = p * kA3Width, pageRight = (p + 1) * kA3Width;
      const bool titled = titleLeft < pageRight;
      const double right = titled ? titleLeft - 3 : pageRight - kFrameMargin;
      const double left = legend(right, p == 0 ? notesLeft_ : pageLeft + kFrameMargin);
      if (p == 0) notesRight_ = std::min(notesRight_, left - 3);
      if (titled) break;
    }
  }

  // One legend with its right edge at `right`, as many columns as fit from
  // `limit`; gives its left edge.
  double legend(double right, double limit) {
    const auto n = static_cast<int>(s_.legend.size());
    // Columns as wide as the longest code needs, up to a column's width.
    font(7);
    double widest = 0;
    for (const std::string& code : s_.legend)
      widest = std::max(widest, c_.textWidth(circledCode(code)));
    const double column = std::min(kLegendColumn, kSwatchWidth + 1.5 + widest + 2.5);
    const int room = std::max(1, static_cast<int>((right - limit) / column));
    const int columns = std::min(room, (n + kLegendRows - 1) / kLegendRows);
    const int shown = std::min(n, columns * kLegendRows);
    const double left = right - columns * column;
    font(7, true);
    const double h = c_.textHeight();
    const double top = footTop() + 2;
    text(left, top, "图例");
    font(7);
    for (int k = 0; k < shown; ++k) {
      const double x = left + (k / kLegendRows) * column;
      const double y = top + h + 1 + (k % kLegendRows) * kLegendRow;
      const double textLeft = x + kSwatchWidth + 1.5, textRight = x + column - 1.5;
      if (k == shown - 1 && shown < n) {
        // The last place tells how many more there are, across swatch and text.
        text(x, y + (kSwatchHeight - h) / 2,
             cut("另有" + std::to_string(n - k) + "种", textRight - x));
        break;
      }
      const std::string& code = s_.legend[static_cast<std::size_t>(k)];
      c_.setDrawWidth(pens_.thin);
      c_.box(x, y, x + kSwatchWidth, y + kSwatchHeight);
      const auto it = s_.fills.find(code);
      if (it != s_.fills.end())
        hatch(c_,
              {{{x, y},
                {x + kSwatchWidth, y},
                {x + kSwatchWidth, y + kSwatchHeight},
                {x, y + kSwatchHeight}}},
              it->second);
      text(textLeft, y + (kSwatchHeight - h) / 2, cut(circledCode(code), textRight - textLeft));
    }
    return left;
  }

  // A text cut at a character to fit `width`, ending in "…".
  std::string cut(std::string t, double width) {
    const std::string more = "…";
    std::string kept = t;
    while (c_.textWidth(t) > width && !kept.empty()) {
      // One character off what is kept: its continuation bytes, then its first.
      while (!kept.empty()) {
        const auto b = static_cast<unsigned char>(kept.back());
        kept.pop_back();
        if ((b & 0xC0) != 0x80) break;
      }
      t = kept + more;
    }
    return t;
  }

  void hole(const Hole& h) {
    const double yTop = yAt(h, 0), yBottom = yAt(h, h.h->depth);
    c_.setDrawWidth(pens_.medium);
    c_.box(h.x - kColumnHalf, yTop, h.x + kColumnHalf, yBottom);
    if (!h.h->refused)
      for (const SiteLayer& l : h.h->layers) {
        // Uncoded layers: short ticks at the hole only; coded: across the column.
        const double reach = l.code.empty() ? 3 : kColumnHalf;
        for (const double d : {l.top, l.bottom})
          if (d > 1e-9 && d < h.h->depth - 1e-9)
            c_.line(h.x - reach, yAt(h, d), h.x + reach, yAt(h, d));
      }
    // Number, offset (or 无里程) and the curve's own Ps scale above the collar.
    font(8, true);
    centred(h.x, yTop - 12, h.h->number);
    font(7);
    const std::string under = h.st->noChainage ? "无里程" : h.st->offset;
    if (!under.empty()) centred(h.x, yTop - 8.2, under);
    const double x0 = h.x + kColumnHalf, x1 = x0 + s_.curveWidth;
    c_.setDrawWidth(pens_.thin);
    c_.line(x0, yTop - 0.6, x1, yTop - 0.6);
    for (int k = 0; k <= 2; ++k) {
      const double x = x0 + (x1 - x0) * k / 2;
      c_.line(x, yTop - 0.6, x, yTop - 1.4);
    }
    font(5);
    const double sh = c_.textHeight();
    text(x0, yTop - 1.6 - sh, "0");
    rightAligned(x1, yTop - 1.6 - sh, fixed(psMax_, psMax_ < 1 ? 1 : 0) + "MPa");
    // Depth under the bottom.
    font(7);
    centred(h.x, yBottom + 0.8, fixed(h.h->depth, 1) + "m");
    // The Ps curve.
    c_.setDrawWidth(pens_.thin);
    const std::vector<double>& ps = *h.ps;
    double px = 0, py = 0;
    for (std::size_t k = 0; k < ps.size(); ++k) {
      const double x = x0 + std::clamp(ps[k] / psMax_, 0.0, 1.0) * s_.curveWidth;
      const double y = yAt(h, 0.1 * static_cast<double>(k + 1));
      if (k > 0) c_.line(px, py, x, y);
      px = x;
      py = y;
    }
  }

  void chainageAxis() {
    const double y = s_.plotBottom + kDepthBand;
    c_.setDrawWidth(pens_.medium);
    c_.line(s_.leftAxis, y, s_.rightAxis, y);
    font(7);
    rightAligned(s_.leftAxis - 2, y + 1.2, "里程");
    for (const Hole& h : holes_) {
      c_.line(h.x, y, h.x, y + 1.5);
      centred(h.x, y + 2, chainageText(h.st->chainage));
    }
  }

  double footTop() const { return frameBottom(s_) - kFootBand; }

  void scaleBars() {
    const double y0 = footTop() + 3;
    double x = kFrameLeft + 6;
    font(7);
    const double h = c_.textHeight();
    // Horizontal: five parts of a round length of 25 to 60 mm.
    const double metres = niceAtLeast(25.0 * s_.hscale / 1000 / 5) * 5;
    const double len = metres * 1000 / s_.hscale;
    c_.setDrawWidth(pens_.medium);
    text(x, y0, "水平比例尺 1:" + std::to_string(s_.hscale));
    const double yb = y0 + h + 2;
    c_.line(x, yb, x + len, yb);
    for (int k = 0; k <= 5; ++k) c_.line(x + len * k / 5, yb - 1, x + len * k / 5, yb);
    text(x - c_.textWidth("0") / 2, yb + 0.5, "0");
    centred(x + len, yb + 0.5, fixed(metres, metres < 1 ? 1 : 0) + "m");
    // Vertical: a round height of 6 to 15 mm.
    x += std::max(len, c_.textWidth("水平比例尺 1:" + std::to_string(s_.hscale))) + 14;
    const double vm = niceAtLeast(6.0 * s_.vscale / 1000);
    const double vlen = vm * 1000 / s_.vscale;
    text(x, y0, "竖向比例尺 1:" + std::to_string(s_.vscale));
    const double top = y0 + 1.6 * h + 1;
    c_.line(x, top, x, top + vlen);
    for (const double yy : {top, top + vlen / 2, top + vlen}) c_.line(x, yy, x + 1, yy);
    text(x + 2, top - h / 2, fixed(vm, vm < 1 ? 1 : 0) + "m");
    text(x + 2, top + vlen - h / 2, "0");
    notesLeft_ = x + 20;
  }

  void notes() {
    if (s_.notes.empty()) return;
    font(7);
    const double h = c_.textHeight();
    const double x = notesLeft_;
    const double right = notesRight_;
    double y = footTop() + 3;
    text(x, y, "说明：");
    y += h;
    const double last = frameBottom(s_) - 2 - h;
    for (std::size_t i = 0; i < s_.notes.size(); ++i) {
      const std::string t = std::to_string(i + 1) + ". " + s_.notes[i];
      if (y + h > last && i + 1 < s_.notes.size()) {
        text(x, y, "另有 " + std::to_string(s_.notes.size() - i) + " 条说明未列出");
        return;
      }
      // Cut a note too long for its room, at a character.
      text(x, y, cut(t, right - x));
      y += h;
    }
  }

  void titleBlock() {
    const double right = frameRight(s_), bottom = frameBottom(s_);
    const double left = right - titleWidth(s_), top = footTop();
    const double row = kFootBand / 4;
    c_.setDrawWidth(pens_.thick);
    c_.box(left, top, right, bottom);
    c_.setDrawWidth(pens_.thin);
    for (int k = 1; k < 4; ++k) c_.line(left, top + row * k, right, top + row * k);
    font(10, true);
    const double pad = 2;
    auto rowText = [&](int k, const std::string& t) {
      text(left + pad, top + row * k + (row - c_.textHeight()) / 2, t);
    };
    rowText(0, site_.title.empty() ? "静力触探剖面图" : site_.title);
    font(8);
    const Hole& first = holes_.front();
    const Hole& last = holes_.back();
    rowText(1, "钻孔：" + first.h->number + "～" + last.h->number + "（" +
                   std::to_string(holes_.size()) + "孔）  里程：" +
                   chainageText(first.st->chainage) + "～" + chainageText(last.st->chainage));
    rowText(2, "比例：水平 1:" + std::to_string(s_.hscale) +
                   "  竖向 1:" + std::to_string(s_.vscale) + "  Ps 0～" +
                   fixed(psMax_, psMax_ < 1 ? 1 : 0) + " MPa");
    rowText(
        3, "资料整理：" + site_.compiledBy + "  资料复核：" + site_.checkedBy + "  日期：" + date_);
  }

  const Site& site_;
  const ProfileSheet& s_;
  const std::string& date_;
  Canvas& c_;
  ProfilePens pens_;
  std::vector<Hole> holes_;
  double psMax_ = 1;
  double notesLeft_ = 0, notesRight_ = 0;
  std::set<std::tuple<long, long, long, long>> drawn_;
};

// A part of a long drawing on a page of its own: shifted left by `dx` and
// cut at the page's edges, so a printer gets A3 pages that join up.
class PageCanvas : public PassOnCanvas {
 public:
  PageCanvas(Canvas& to, double dx, double width) : PassOnCanvas(to), dx_(dx), width_(width) {}
  void line(double x1, double y1, double x2, double y2) override {
    x1 -= dx_;
    x2 -= dx_;
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    if (x2 < 0 || x1 > width_) return;
    auto yAt = [&](double x) { return x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1); };
    const double a = std::max(x1, 0.0), b = std::min(x2, width_);
    PassOnCanvas::line(a, yAt(a), b, yAt(b));
  }
  void box(double x1, double y1, double x2, double y2) override {
    line(x1, y1, x2, y1);
    line(x1, y2, x2, y2);
    line(x1, y1, x1, y2);
    line(x2, y1, x2, y2);
  }
  void toolTip(double, double, double, double, const std::string&) override {}

 protected:
  void drawText(double x, double y, const std::string& t) override {
    // A text belongs to the page its start stands on.
    if (x - dx_ < 0 || x - dx_ >= width_) return;
    PassOnCanvas::drawText(x - dx_, y, t);
  }

 private:
  double dx_, width_;
};

}  // namespace

void drawProfile(const Site& site, const PsCurves& curves, const ProfileSheet& sheet,
                 const std::string& date, Canvas& canvas, const ProfilePens& pens) {
  Drawing(site, curves, sheet, date, canvas, pens).draw();
}

int printerPages(const ProfileSheet& sheet) {
  if (sheet.paper != ProfilePaper::Long) return 1;
  return std::max(1, static_cast<int>(std::ceil(sheet.width / kA3Width - 1e-9)));
}

void drawProfilePage(const Site& site, const PsCurves& curves, const ProfileSheet& sheet,
                     const std::string& date, Canvas& canvas, int page, const ProfilePens& pens) {
  if (sheet.paper != ProfilePaper::Long) {
    drawProfile(site, curves, sheet, date, canvas, pens);
    return;
  }
  PageCanvas part(canvas, page * kA3Width, kA3Width);
  drawProfile(site, curves, sheet, date, part, pens);
}

}  // namespace kv::site

namespace kv::site {

ProfileSource loadProfile(const std::vector<std::string>& resultFiles,
                          const std::string& programDir, const std::string& codesFile) {
  ProfileSource src;
  // Each hole's curve as far as the chart's curve of the hole goes, taken
  // while the site reads the hole.
  src.site = readSite(resultFiles, programDir, [&src](const cpt::CptState& s) {
    std::vector<double>& ps = src.curves.emplace_back();
    const int tenths = cpt::holeTenths(s.HoleDepth.num(), cpt::kMaxTenths, 0);
    for (int k = 1; k <= tenths; ++k)
      ps.push_back(s.PsSeries[static_cast<std::size_t>(k)].num() / 100);
  });
  for (const cpt::HoleMessage& m : src.site.messages) src.warnings.push_back(m.text);
  if (!resultFiles.empty()) {
    // Each file's own codes, as the site window reads them, unless one file
    // is named; the fills are those of the first (or the named) file.
    const CodesFile codes =
        readCodes(codesFile.empty() ? codesFileName(resultFiles.front()) : codesFile);
    if (codesFile.empty())
      for (const CodesBeside& beside : applyCodesBeside(src.site))
        for (const CodeMismatch& m : beside.mismatches) src.warnings.push_back(m.text);
    else if (!codes.lines.empty())
      for (const CodeMismatch& m : applyCodes(src.site, codes)) src.warnings.push_back(m.text);
    for (const CodeFill& f : codes.fills) src.fills[f.code] = f.hatch;
  }
  return src;
}

}  // namespace kv::site
