#include "site/codes.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "site/record_fields.h"
#include "textio/textfile.h"

namespace kv::site {

std::string codesFileName(const std::string& resultFile) {
  const std::size_t slash = resultFile.find_last_of('/');
  const std::size_t dot = resultFile.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? resultFile.substr(0, dot) : resultFile;
  const std::string ext = hasExt ? resultFile.substr(dot + 1) : "";
  const bool lower = !ext.empty() && ext[0] >= 'a' && ext[0] <= 'z';
  return stem + (lower ? ".lyr" : ".LYR");
}

namespace {

const char* const kCodeLine = "分层编号";

// A whole number field, or a SiteError naming it.
int wholeField(const Value& v, const std::string& file, int line, const char* name) {
  const double d = v.isNumeric() ? v.num() : -1;
  if (!(d >= 0 && d <= 1e6 && d == std::floor(d)))
    throw SiteError(file + "，第" + std::to_string(line) + "行：" + name + "“" +
                    clipForMessage(v.str()) + "”不是整数，未读入");
  return static_cast<int>(d);
}

bool sameDepth(double a, double b) {
  return std::abs(a - b) < 1e-6;
}

// The k-th hole of each number: the key a hole's lines are matched by, so
// that a number met twice in a site keeps its two holes apart.
// A number holds no line end, so number, line end and the count are one key.
std::string keyOf(const std::string& number, int occurrence) {
  return number + '\n' + std::to_string(occurrence);
}

// The keys of a sequence of hole numbers, in order.
template <class NumberOf>
std::vector<std::string> keysOf(std::size_t count, NumberOf numberOf) {
  std::unordered_map<std::string, int> seen;
  std::vector<std::string> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& number = numberOf(i);
    out.push_back(keyOf(number, seen[number]++));
  }
  return out;
}

std::vector<std::string> siteKeys(const Site& site) {
  return keysOf(site.holes.size(),
                [&](std::size_t i) -> const std::string& { return site.holes[i].number; });
}

// The lines of a codes file grouped by hole, in file order: a hole's lines
// follow one another, so a group is a run of the file's lines.
struct HoleLines {
  std::span<const CodeLine> lines;
  const std::string& hole() const { return lines.front().hole; }
};

std::vector<HoleLines> groupByHole(const CodesFile& codes) {
  std::vector<HoleLines> out;
  const std::span<const CodeLine> all(codes.lines);
  std::size_t start = 0;
  for (std::size_t i = 1; i < all.size(); ++i)
    // A new hole starts where the number changes or the layers start again.
    if (all[i].hole != all[i - 1].hole || all[i].layer <= all[i - 1].layer) {
      out.push_back({all.subspan(start, i - start)});
      start = i;
    }
  if (!all.empty()) out.push_back({all.subspan(start)});
  return out;
}

std::vector<std::string> groupKeys(const std::vector<HoleLines>& groups) {
  return keysOf(groups.size(),
                [&](std::size_t i) -> const std::string& { return groups[i].hole(); });
}

// The fills' lines: " 填充",place,hatch,"code",0 (see CodeFill).
const char* const kFillMark = " 填充";

bool isFillLine(const std::vector<Value>& v) {
  return v[0].isText() && v[0].str() == kFillMark;
}

CodeFill fillOf(const std::vector<Value>& v, const std::string& file, int line) {
  CodeFill f;
  f.line = line;
  f.hatch = wholeField(v[2], file, line, "填充");
  f.code = trimmedText(v[3]);
  if (const auto fault = codeFault(f.code))
    throw SiteError(lineText(file, line) + "，填充：" + *fault + "，未读入");
  return f;
}

void putLine(RecordWriter& w, const std::string& hole, int layer, double bottom,
             const std::string& code, bool excluded) {
  w.write({Value(hole), Value(layer), Value(bottom), Value(code), Value(excluded ? 1 : 0)});
}

void putFills(RecordWriter& w, const std::vector<CodeFill>& fills) {
  int place = 0;
  for (const CodeFill& f : fills)
    if (f.hatch != 0)
      w.write({Value(kFillMark), Value(++place), Value(f.hatch), Value(f.code), Value(0)});
}

}  // namespace

CodesFile readCodes(const std::string& path) {
  CodesFile f;
  f.path = path;
  if (fileLength(path) == 0) return f;
  try {
    TextReader in(path);
    std::vector<Value> v;
    while (!in.onlyLineEndsLeft()) {
      const int line = in.line();
      readRecord(in, 5, kCodeLine, v);
      if (isFillLine(v)) {
        f.fills.push_back(fillOf(v, path, line));
        continue;
      }
      CodeLine c;
      c.line = line;
      c.hole = trimmedText(v[0]);
      c.layer = wholeField(v[1], path, line, "层号");
      if (!v[2].isNumeric())
        throw SiteError(lineText(path, line) + "：层底深度“" + clipForMessage(v[2].str()) +
                        "”不是数字，未读入");
      c.bottom = v[2].num();
      c.code = trimmedText(v[3]);
      c.excluded = wholeField(v[4], path, line, "剔除标记") != 0;
      if (const auto fault = codeFault(c.code))
        throw SiteError(lineText(path, line) + "，钻孔" + c.hole + "：" + *fault + "，未读入");
      f.lines.push_back(std::move(c));
    }
  } catch (const ReadError& e) {
    throw SiteError(lineText(e.file(), e.line()) + "：" + e.cause() + "，未读入");
  }
  return f;
}

std::vector<CodeMismatch> applyCodes(Site& site, const CodesFile& codes) {
  std::vector<CodeMismatch> out;
  const std::vector<HoleLines> groups = groupByHole(codes);
  // Each hole's lines looked up once; a group is used when a hole has it.
  // The file keeps the site's order as written: as far as the numbers of
  // both agree in order (their counts then agree too), a hole takes the
  // group at its place; past that, by key among the groups left.
  std::vector<const HoleLines*> linesOf(site.holes.size());
  std::vector<bool> used(groups.size());
  std::size_t inPlace = 0;
  for (; inPlace < groups.size() && inPlace < site.holes.size() &&
         groups[inPlace].hole() == site.holes[inPlace].number;
       ++inPlace) {
    linesOf[inPlace] = &groups[inPlace];
    used[inPlace] = true;
  }
  bool anyUsed = inPlace > 0;
  if (inPlace < groups.size() && inPlace < site.holes.size()) {
    const std::vector<std::string> keys = siteKeys(site), fileKeys = groupKeys(groups);
    std::unordered_map<std::string_view, std::size_t> byKey;
    for (std::size_t k = inPlace; k < groups.size(); ++k) byKey.emplace(fileKeys[k], k);
    for (std::size_t i = inPlace; i < site.holes.size(); ++i)
      if (const auto it = byKey.find(keys[i]); it != byKey.end()) {
        linesOf[i] = &groups[it->second];
        used[it->second] = anyUsed = true;
      }
  }
  for (SiteHole& h : site.holes)
    for (SiteLayer& l : h.layers) {
      l.code.clear();
      l.typed = false;
      l.excluded = false;
    }
  // No codes file yet: the site is simply uncoded, nothing to tell.
  if (groups.empty()) return out;
  if (!anyUsed) {
    out.push_back({codes.path, 0, "",
                   codes.path + "：其中没有一个孔与所开的成果文件相符，像是别的成果文件的分层编号，"
                                "各孔未编号"});
    return out;
  }
  for (std::size_t i = 0; i < site.holes.size(); ++i) {
    SiteHole& h = site.holes[i];
    const HoleLines* g = linesOf[i];
    if (h.layers.empty() && !g) continue;
    auto tell = [&](const std::string& text) {
      out.push_back(
          {h.file, h.line, h.number, lineText(h.file, h.line) + "，钻孔" + h.number + "：" + text});
    };
    if (!g) {
      tell("分层编号文件 " + codes.path + " 中没有这个孔，各层未编号");
      continue;
    }
    bool same = g->lines.size() == h.layers.size();
    for (std::size_t k = 0; same && k < h.layers.size(); ++k)
      same = g->lines[k].layer == h.layers[k].index &&
             sameDepth(g->lines[k].bottom, h.layers[k].bottom);
    if (!same) {
      tell("分层与分层编号文件 " + lineText(codes.path, g->lines.front().line) +
           "起所记的不同（层数或层底深度已改），各层未编号");
      continue;
    }
    for (std::size_t k = 0; k < h.layers.size(); ++k) {
      SiteLayer& l = h.layers[k];
      l.code = g->lines[k].code;
      l.typed = !l.code.empty();
      l.excluded = g->lines[k].excluded;
    }
  }
  for (std::size_t k = 0; k < groups.size(); ++k)
    if (const HoleLines& g = groups[k]; !used[k])
      out.push_back({codes.path, g.lines.front().line, g.hole(),
                     lineText(codes.path, g.lines.front().line) + "，钻孔" + g.hole() +
                         "：所开的成果文件中没有这个孔，它的分层编号保留在文件中"});
  return out;
}

void writeCodes(const std::string& path, const Site& site) {
  // The old lines are kept for the holes not written now, so a file that no
  // longer reads cannot be replaced: its lines would be lost.
  CodesFile old;
  try {
    old = readCodes(path);
  } catch (const SiteError& e) {
    throw unreadableCodesFile(path, e);
  }
  const std::vector<HoleLines> oldGroups = groupByHole(old);
  const std::vector<std::string> oldKeys = groupKeys(oldGroups);
  std::unordered_map<std::string_view, const HoleLines*> oldByKey;
  for (std::size_t k = 0; k < oldGroups.size(); ++k) oldByKey.emplace(oldKeys[k], &oldGroups[k]);

  RecordWriter w;
  auto putOld = [&w](const HoleLines& g) {
    for (const CodeLine& l : g.lines) putLine(w, l.hole, l.layer, l.bottom, l.code, l.excluded);
  };
  const std::vector<std::string> keys = siteKeys(site);
  for (std::size_t i = 0; i < site.holes.size(); ++i) {
    const SiteHole& h = site.holes[i];
    if (!readsBackQuoted(Value(h.number)))
      throw SiteError(lineText(h.file, h.line) + "，钻孔" + h.number +
                      "：孔号含有英文双引号，分层编号无法存入文件，未保存");
    // A hole without layers now (its layering refused) keeps the codes it
    // had, in its place, for when its layering reads again.
    if (h.layers.empty()) {
      if (const auto it = oldByKey.find(keys[i]); it != oldByKey.end()) putOld(*it->second);
      continue;
    }
    for (const SiteLayer& l : h.layers) {
      if (const auto fault = codeFault(l.code))
        throw SiteError(lineText(h.file, h.line) + "，钻孔" + h.number + "第" +
                        std::to_string(l.index) + "层：" + *fault + "，未保存");
      putLine(w, h.number, l.index, l.bottom, l.code, l.excluded);
    }
  }
  // The lines of holes not opened this time stay: the site may have been
  // opened with only some of its files.
  const std::unordered_set<std::string> inSite(keys.begin(), keys.end());
  for (std::size_t k = 0; k < oldGroups.size(); ++k)
    if (!inSite.count(oldKeys[k])) putOld(oldGroups[k]);
  putFills(w, old.fills);
  replaceCodesFile(path, w.bytes());
}

void writeFills(const std::string& path, const std::vector<CodeFill>& fills) {
  for (const CodeFill& f : fills)
    if (const auto fault = codeFault(f.code)) throw SiteError(*fault + "，填充未保存");
  // The hole layers' lines written again as read: the writer's own form.
  const CodesFile old = readCodes(path);
  RecordWriter w;
  for (const CodeLine& l : old.lines) putLine(w, l.hole, l.layer, l.bottom, l.code, l.excluded);
  putFills(w, fills);
  replaceCodesFile(path, w.bytes());
}

std::optional<std::string> codeFault(const std::string& code) {
  auto fault = [&code](const char* what) {
    return "分层编号“" + clipForMessage(code) + "”" + what + "，文件中存不下";
  };
  if (code.find(',') != std::string::npos) return fault("含有逗号");
  if (code.find('"') != std::string::npos) return fault("含有英文双引号");
  if (code.find_first_of("\r\n") != std::string::npos) return fault("含有换行");
  // ASCII is in the code page; anything else must come back from it unchanged.
  const bool ascii = std::all_of(code.begin(), code.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && gbkToUtf8(utf8ToGbk(code)) != code) return fault("含有GBK编码以外的字符");
  return std::nullopt;
}

std::string circledCode(const std::string& code) {
  std::size_t digits = 0;
  while (digits < code.size() && code[digits] >= '0' && code[digits] <= '9') ++digits;
  if (digits == 0 || digits > 2) return code;
  const int n = std::stoi(code.substr(0, digits));
  // ① U+2460 to ⑩ U+2469: the circled numbers the files' code page holds,
  // so the CSV shows what the window shows.
  if (n < 1 || n > 10) return code;
  const auto c = static_cast<char32_t>(0x2460 + (n - 1));
  std::string u;
  u += static_cast<char>(0xE0 | (c >> 12));
  u += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  u += static_cast<char>(0x80 | (c & 0x3F));
  return u + code.substr(digits);
}

}  // namespace kv::site
