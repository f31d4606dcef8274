#include "site/chainage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kv::site {

namespace {

// The route's chainage marks in ASCII and full width (UTF-8 bytes).
constexpr std::string_view kMarks[] = {"K", "k", "\xEF\xBC\xAB", "\xEF\xBD\x8B"};
constexpr std::string_view kPluses[] = {"+", "\xEF\xBC\x8B"};
constexpr std::string_view kSpaces[] = {" ", "\t", "\xE3\x80\x80"};  // and the ideographic space

// The length of the prefix of `s` that is one of `options`, or 0.
std::size_t startsWithAny(std::string_view s, const auto& options) {
  for (std::string_view o : options)
    if (s.substr(0, o.size()) == o) return o.size();
  return 0;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Digits with an optional fraction at the start of `s`; its length, or 0.
std::size_t numberLength(std::string_view s, bool fraction) {
  std::size_t n = 0;
  while (n < s.size() && isDigit(s[n])) ++n;
  if (n == 0) return 0;
  if (fraction && n + 1 < s.size() && s[n] == '.' && isDigit(s[n + 1])) {
    ++n;
    while (n < s.size() && isDigit(s[n])) ++n;
  }
  return n;
}

double toDouble(std::string_view s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

std::string_view trimmed(std::string_view s) {
  for (;;) {
    if (const std::size_t n = startsWithAny(s, kSpaces)) {
      s.remove_prefix(n);
      continue;
    }
    bool cut = false;
    for (std::string_view sp : kSpaces)
      if (s.size() >= sp.size() && s.substr(s.size() - sp.size()) == sp) {
        s.remove_suffix(sp.size());
        cut = true;
      }
    if (!cut) return s;
  }
}

constexpr double kDefaultSpacing = 50;  // metres, when fewer than two holes have a chainage

}  // namespace

std::optional<Chainage> parseChainage(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string_view s = text.substr(at);
    const std::size_t mark = startsWithAny(s, kMarks);
    if (!mark) continue;
    s.remove_prefix(mark);
    const std::size_t km = numberLength(s, false);
    if (!km) continue;
    const std::string_view kmText = s.substr(0, km);
    s.remove_prefix(km);
    const std::size_t plus = startsWithAny(s, kPluses);
    if (!plus) continue;
    s.remove_prefix(plus);
    const std::size_t m = numberLength(s, true);
    if (!m) continue;
    Chainage c;
    c.metres = toDouble(kmText) * 1000 + toDouble(s.substr(0, m));
    c.offset = std::string(trimmed(s.substr(m)));
    return c;
  }
  return std::nullopt;
}

std::optional<double> plainNumber(std::string_view text) {
  const std::string_view s = trimmed(text);
  std::size_t n = 0;
  if (n < s.size() && (s[n] == '-' || s[n] == '+')) ++n;
  const std::size_t start = n;
  while (n < s.size() && isDigit(s[n])) ++n;
  bool digits = n > start;
  if (n < s.size() && s[n] == '.') {
    ++n;
    const std::size_t frac = n;
    while (n < s.size() && isDigit(s[n])) ++n;
    digits = digits || n > frac;
  }
  if (!digits || n != s.size()) return std::nullopt;
  std::string_view number = s;
  if (number[0] == '+') number.remove_prefix(1);
  return toDouble(number);
}

std::string chainageText(double metres) {
  const double rounded = std::round(metres * 100) / 100;
  const double km = std::floor(rounded / 1000);
  const double rest = rounded - km * 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", rest);
  std::string m = buf;
  while (m.back() == '0') m.pop_back();
  if (m.back() == '.') m.pop_back();
  const std::size_t whole = m.find('.') == std::string::npos ? m.size() : m.find('.');
  if (whole < 3) m.insert(0, 3 - whole, '0');
  std::snprintf(buf, sizeof buf, "K%.0f+", km);
  return buf + m;
}

Placement placeHoles(const std::vector<HoleMark>& holes) {
  Placement p;
  std::vector<Station> placed, unplaced;
  for (std::size_t i = 0; i < holes.size(); ++i) {
    const HoleMark& h = holes[i];
    Station st;
    st.hole = i;
    std::optional<Chainage> c = parseChainage(h.location);
    if (!c) c = parseChainage(h.elevation);
    if (const auto e = plainNumber(h.elevation)) {
      st.collar = *e;
    } else {
      st.collarKnown = false;
      p.notes.push_back(h.number + " 的孔口标高“" + h.elevation + "”不是数字，按 0 m 绘制");
    }
    if (c) {
      st.chainage = c->metres;
      st.offset = c->offset;
      placed.push_back(st);
    } else {
      st.noChainage = true;
      unplaced.push_back(st);
    }
  }
  for (std::size_t i = 1; i < placed.size(); ++i)
    if (placed[i].chainage < placed[i - 1].chainage) {
      p.notes.push_back("里程不按孔序递增（" + holes[placed[i].hole].number + " " +
                        chainageText(placed[i].chainage) + " 在 " +
                        holes[placed[i - 1].hole].number + " " +
                        chainageText(placed[i - 1].chainage) + " 之后），已按里程排序");
      break;
    }
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Station& a, const Station& b) { return a.chainage < b.chainage; });
  p.spacing = kDefaultSpacing;
  if (placed.size() >= 2 && placed.back().chainage > placed.front().chainage)
    p.spacing =
        (placed.back().chainage - placed.front().chainage) / static_cast<double>(placed.size() - 1);
  double last = placed.empty() ? -p.spacing : placed.back().chainage;
  for (Station& st : unplaced) {
    last += p.spacing;
    st.chainage = last;
    p.notes.push_back(holes[st.hole].number + " 无里程，按平均孔距排在 " + chainageText(last));
  }
  p.stations = std::move(placed);
  p.stations.insert(p.stations.end(), unplaced.begin(), unplaced.end());
  return p;
}

}  // namespace kv::site
