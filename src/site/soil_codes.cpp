/*
 * Reads a soil summary into samples, joins them with the codes kept in a second file, suggests
 * codes and computes statistics per code. readSoilSummary comes first, since the other steps rely
 * on its full-width rows and its list of numeric columns. Codes then come from readSoilCodes or
 * suggestSoilCodes, and writeSoilCodes and soilStatistics use what the samples hold at that
 * moment. Samples and code lines are matched by sample number and its count of earlier repeats, so
 * the order of repeated numbers matters in both files.
 */
#include "site/soil_codes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "site/record_fields.h"
#include "site/suggest_codes.h"
#include "soillab/summary_columns.h"
#include "textio/textfile.h"

namespace kv::site {

namespace {

constexpr std::size_t kColumns = soil::kSummaryColumns.size();
// 取样深度 to 饱和度Sr: the columns that hold numbers.
constexpr std::size_t kFirstNumeric = 2, kLastNumeric = 17;

// Needs at least two cells in the sample; readSoilSummary ensures this by refusing rows of another
// width.
std::string sampleNumber(const SoilSample& s) {
  return Trim(s.cells.at(1).str());
}

// The k-th sample of each number, the key its line in S.LYR is matched by.
std::vector<std::pair<std::string, int>> sampleKeys(const SoilSummary& soil) {
  std::map<std::string, int> seen;
  std::vector<std::pair<std::string, int>> out;
  for (const SoilSample& s : soil.samples) {
    const std::string no = sampleNumber(s);
    // The count is taken before it is raised: numbers 1-1, 1-1, 2-1 give the keys (1-1, 0), (1-1,
    // 1), (2-1, 0).
    out.emplace_back(no, seen[no]++);
  }
  return out;
}

struct SoilCodeLine {
  int line = 0;
  std::string sample, code;
  bool excluded = false;
  int occurrence = 0;
};

std::vector<SoilCodeLine> readLines(const std::string& path) {
  std::vector<SoilCodeLine> out;
  // No codes file yet is a normal state, not an error: the caller gets no lines.
  if (fileLength(path) == 0) return out;
  std::map<std::string, int> seen;
  try {
    TextReader in(path);
    while (!in.onlyLineEndsLeft()) {
      SoilCodeLine l;
      l.line = in.line();
      const std::vector<Value> v = readRecord(in, 3, "试样分层编号");
      l.sample = Trim(v[0].str());
      l.code = Trim(v[1].str());
      if (const auto fault = codeFault(l.code))
        throw SiteError(lineText(path, l.line) + "，试样" + l.sample + "：" + *fault + "，未读入");
      if (!v[2].isNumeric() || (v[2].num() != 0 && v[2].num() != 1))
        throw SiteError(lineText(path, l.line) + "：剔除标记“" + clipForMessage(v[2].str()) +
                        "”应为0或1，未读入");
      l.excluded = v[2].num() != 0;
      // The occurrence is not stored in the file but counted here, the same way as in sampleKeys;
      // the two must stay alike or repeated numbers match the wrong lines.
      l.occurrence = seen[l.sample]++;
      out.push_back(std::move(l));
    }
  } catch (const ReadError& e) {
    throw SiteError(lineText(e.file(), e.line()) + "：" + e.cause() + "，未读入");
  }
  return out;
}

}  // namespace

std::optional<double> SoilSample::number(std::size_t column) const {
  if (column >= cells.size()) return std::nullopt;
  const Value& v = cells[column];
  if (v.isNumber()) return v.num();
  double d = 0;
  // A number written in quotes counts too. The blank test comes first so that an empty cell is a
  // missing value and not a zero in the statistics.
  if (v.isText() && !Trim(v.text()).empty() && isNumericText(v.text(), &d)) return d;
  return std::nullopt;
}

SoilSummary readSoilSummary(const std::string& path) {
  SoilSummary soil;
  soil.file = path;
  try {
    if (fileLength(path) == 0)
      throw SiteError(path + "：文件不存在或是空的，不是土工试验综合成果汇总表");
    TextReader in(path);
    auto fault = [&](int line, const std::string& text) {
      return SiteError(lineText(path, line) + "：" + text);
    };
    // Counts records from 1. Rows 1 and 4 are compared with the fixed title and column names, row
    // 2 gives the title, and rows 3 and 5 are passed over.
    int row = 0;
    while (!in.onlyLineEndsLeft()) {
      const int line = in.line();
      std::vector<Value> v = readRecord(in, 0, "汇总表");
      ++row;
      if (row == 1 && Trim(v[0].str()) != soil::kSummaryTitle)
        throw fault(line, std::string("不是土工试验综合成果汇总表（第一行应为“") +
                              soil::kSummaryTitle + "”），未读入");
      if (row == 2) soil.title = Trim(v[0].str());
      if (row == 4) {
        for (std::size_t c = 0; c < kColumns; ++c) {
          // A missing column compares as empty text, so a short heading row is refused with the
          // number of the first column it lacks.
          const std::string got = c < v.size() ? Trim(v[c].str()) : "";
          if (got != soil::kSummaryColumns[c])
            throw fault(line, "第" + std::to_string(c + 1) + "列应为“" + soil::kSummaryColumns[c] +
                                  "”，却是“" + clipForMessage(got) +
                                  "”：这不是土工试验汇总表的列，未读入");
          soil.columns.push_back(got);
        }
      }
      if (row <= 5) continue;
      if (v.size() == 1 && v[0].isEmpty()) continue;  // an empty line
      if (v.size() != kColumns)
        throw fault(line, "试样行应有" + std::to_string(kColumns) + "项，这一行有" +
                              std::to_string(v.size()) + "项，未读入");
      SoilSample s;
      s.line = line;
      s.cells = std::move(v);
      soil.samples.push_back(std::move(s));
    }
    // Reached when the file ends within the heading; five rows and no samples are accepted.
    if (row < 5) throw fault(in.line(), "汇总表的表头不完整（应有5行），未读入");
  } catch (const ReadError& e) {
    throw SiteError(lineText(e.file(), e.line()) + "：" + e.cause() + "，未读入");
  }
  // A numeric column without a single number in the samples is dropped, so the statistics have no
  // entry for it.
  for (std::size_t c = kFirstNumeric; c <= kLastNumeric; ++c)
    if (std::any_of(soil.samples.begin(), soil.samples.end(),
                    [c](const SoilSample& s) { return s.number(c).has_value(); }))
      soil.numericColumns.push_back(c);
  return soil;
}

std::string soilCodesFileName(const std::string& summaryFile) {
  return codesFileName(summaryFile);
}

std::vector<CodeMismatch> readSoilCodes(const std::string& path, SoilSummary& soil) {
  std::vector<CodeMismatch> out;
  // Read before the samples are cleared: when the file is refused, the samples keep the codes they
  // had.
  const std::vector<SoilCodeLine> lines = readLines(path);
  for (SoilSample& s : soil.samples) {
    s.code.clear();
    s.typed = false;
    s.excluded = false;
  }
  // Without this return each sample would be reported as missing from a file that holds no lines.
  if (lines.empty()) return out;
  std::map<std::pair<std::string, int>, const SoilCodeLine*> byKey;
  // The pointers stay valid because lines is not changed after this.
  for (const SoilCodeLine& l : lines) byKey[{l.sample, l.occurrence}] = &l;
  const auto keys = sampleKeys(soil);
  std::set<const SoilCodeLine*> used;
  for (std::size_t i = 0; i < soil.samples.size(); ++i) {
    SoilSample& s = soil.samples[i];
    const auto it = byKey.find(keys[i]);
    if (it == byKey.end()) {
      out.push_back({soil.file, s.line, keys[i].first,
                     lineText(soil.file, s.line) + "，试样" + keys[i].first + "：分层编号文件 " +
                         path + " 中没有这个试样，未编号"});
      continue;
    }
    used.insert(it->second);
    s.code = it->second->code;
    // A line with an empty code still matches and sets the exclusion, but the sample stays open to
    // suggestSoilCodes.
    s.typed = !s.code.empty();
    s.excluded = it->second->excluded;
  }
  for (const SoilCodeLine& l : lines)
    if (!used.count(&l))
      out.push_back({path, l.line, l.sample,
                     lineText(path, l.line) + "，试样" + l.sample +
                         "：汇总表中没有这个试样，它的分层编号保留在文件中"});
  return out;
}

// The records are gathered in memory and the file is replaced in the last step, so a refused code
// or an unreadable old file throws before anything is written.
void writeSoilCodes(const std::string& path, const SoilSummary& soil) {
  RecordWriter w;
  for (const SoilSample& s : soil.samples) {
    const std::string no = sampleNumber(s);
    if (const auto fault = codeFault(s.code))
      throw SiteError(lineText(soil.file, s.line) + "，试样" + no + "：" + *fault + "，未保存");
    w.write({Value(no), Value(s.code), Value(s.excluded ? 1 : 0)});
  }
  // The lines of samples the summary no longer holds stay, as for holes, so
  // a file that no longer reads is not replaced.
  std::vector<SoilCodeLine> old;
  try {
    old = readLines(path);
  } catch (const SiteError& e) {
    throw unreadableCodesFile(path, e);
  }
  const auto keys = sampleKeys(soil);
  const std::set<std::pair<std::string, int>> inSummary(keys.begin(), keys.end());
  // These lines go after the samples' own, in their old order, which keeps their keys. With two
  // old lines for 1-1 and one such sample, the second line is written later and reads back as
  // occurrence 1.
  for (const SoilCodeLine& l : old)
    if (!inSummary.count({l.sample, l.occurrence}))
      w.write({Value(l.sample), Value(l.code), Value(l.excluded ? 1 : 0)});
  replaceCodesFile(path, w.bytes());
}

void suggestSoilCodes(SoilSummary& soil, bool keepTyped) {
  auto keep = [keepTyped](const SoilSample& s) { return keepTyped && s.typed && !s.code.empty(); };
  // Numbers at the start of kept codes are reserved, so a kept 2-1 blocks 2. wholeCode gives 0 for
  // a code without leading digits, which blocks nothing as numbering starts at 1.
  std::set<int> taken;
  for (const SoilSample& s : soil.samples)
    if (keep(s)) taken.insert(wholeCode(s.code));
  // Samples of one soil name whose depths lie within 3 m of each other are
  // one stratum; the strata are numbered from the shallowest.
  struct Group {
    std::string name;
    double top, bottom;
    std::vector<std::size_t> samples;
  };
  // Kept samples take no part in the grouping, and samples without a soil name end up without a
  // code.
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < soil.samples.size(); ++i) {
    SoilSample& s = soil.samples[i];
    if (keep(s)) continue;
    s.code.clear();
    s.typed = false;
    if (!Trim(s.cells.at(soil.soilName).str()).empty()) order.push_back(i);
  }
  auto depthOf = [&](std::size_t i) { return Val(soil.samples[i].cells.at(soil.depth).str()); };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return depthOf(a) < depthOf(b); });
  std::vector<Group> groups;
  for (std::size_t i : order) {
    const std::string name = Trim(soil.samples[i].cells.at(soil.soilName).str());
    const double d = depthOf(i);
    // The distance is measured from the deepest sample so far, so groups can chain: depths 2, 4.5
    // and 7 of one name form one group, while 10.5 is 3.5 below and starts another. This relies on
    // the samples coming in order of depth.
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const Group& x) { return x.name == name && d - x.bottom <= 3; });
    if (g == groups.end()) {
      groups.push_back({name, d, d, {}});
      // The insertion may move the vector's storage, so the iterator is taken anew.
      g = groups.end() - 1;
    }
    g->bottom = std::max(g->bottom, d);
    g->samples.push_back(i);
  }
  int next = 1;
  // Groups were created in order of their first depth, so numbers rise downwards; with 2 taken,
  // three groups get 1, 3 and 4. The codes stay untyped, so a later suggestion may replace them.
  for (const Group& g : groups) {
    while (taken.count(next)) ++next;
    const std::string code = std::to_string(next++);
    for (std::size_t i : g.samples) soil.samples[i].code = code;
  }
}

std::vector<SoilStatistics> soilStatistics(const SoilSummary& soil) {
  // Codes are listed by first appearance, excluded samples included, so a code whose samples are
  // all excluded still gets an entry, with n of 0.
  std::vector<std::string> codes;
  for (const SoilSample& s : soil.samples)
    if (!s.code.empty() && std::find(codes.begin(), codes.end(), s.code) == codes.end())
      codes.push_back(s.code);
  std::vector<SoilStatistics> out;
  for (const std::string& code : codes) {
    SoilStatistics st;
    st.code = code;
    for (std::size_t c : soil.numericColumns) {
      std::vector<double> values;
      // Runs parallel to values and leads an outlier index back to its sample: with values from
      // samples 0, 2 and 5, outlier 1 is sample 2.
      std::vector<std::size_t> from;
      for (std::size_t i = 0; i < soil.samples.size(); ++i) {
        const SoilSample& s = soil.samples[i];
        if (s.code != code || s.excluded) continue;
        if (const auto v = s.number(c)) {
          values.push_back(*v);
          from.push_back(i);
        }
      }
      st.of.push_back(statistic(values, soilSide(c)));
      st.samples.push_back(std::move(from));
    }
    out.push_back(std::move(st));
  }
  return out;
}

// The numbers are zero-based column indexes and must follow the summary's column order. High makes
// statistic add its correction, which raises the factor above 1 for a positive mean with some
// spread; Low subtracts it.
Side soilSide(std::size_t column) {
  // Wetter, looser, softer is worse: water contents, porosity, void ratio,
  // liquidity index and saturation are unfavourable when high.
  switch (column) {
    case 4:   // 天然W
    case 5:   // 饱和Wmax
    case 11:  // 液性指数IL
    case 14:  // 孔隙率n
    case 15:  // 孔隙比e
    case 17:  // 饱和度Sr
      return Side::High;
    default:
      return Side::Low;
  }
}

}  // namespace kv::site
