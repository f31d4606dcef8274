/*
 * Turns holes, statistics and soil samples into tables whose cells carry a shown text and, for
 * numbers, the value and its decimals. Both statistics tables share one row builder, which asks a
 * callback where an outlying value came from. siteTables makes the holes table on the calling
 * thread while the statistics may run beside it, both only reading the site. The CSV text is then
 * built from the finished cells alone.
 */
#include "site/tables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <future>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "site/codes.h"
#include "site/threads.h"
#include "textio/records.h"

namespace kv::site {

namespace {

// Decimals outside 0 to 4 take the nearest pattern, so the index stays inside the array.
std::string_view pattern(int decimals) {
  static constexpr std::string_view patterns[] = {"0", "0.0", "0.00", "0.000", "0.0000"};
  return patterns[std::clamp(decimals, 0, 4)];
}

Cell text(std::string t, std::string tip = {}) {
  Cell c;
  c.text = std::move(t);
  c.tip = std::move(tip);
  return c;
}

// A number as shown with its decimals; empty where there is none (a table
// entry basic.dat does not give).
Cell entry(const Value& v, int decimals) {
  if (v.isEmpty()) return text("");
  Cell c;
  c.text = Format(v, pattern(decimals));
  // The number is read back from the shown text, so the cell holds the rounded value: 1.234 with
  // two decimals is kept as 1.23.
  c.number = Val(c.text);
  c.decimals = decimals;
  return c;
}

Cell number(double v, int decimals) {
  return entry(Value(v), decimals);
}

// The number cells of one table: a value met again (depths on tenths, the
// entries of basic.dat's rows, the same layer means) is formatted once.
class NumberCells {
 public:
  // The reference points into the memo and stays valid while other cells are added, since an
  // unordered_map does not move its elements. The call changes the memo, so threads must not share
  // one object.
  const Cell& operator()(const Value& v, int decimals) {
    auto& memo = memo_[v.isSingle()][static_cast<std::size_t>(std::clamp(decimals, 0, 4))];
    // try_emplace puts in a blank cell and tells whether the key is new; only then is the value
    // formatted. The key is the bit pattern, so 0.0 and -0.0 have separate entries.
    const auto [it, fresh] =
        memo.try_emplace(v.isEmpty() ? kEmpty : std::bit_cast<std::uint64_t>(v.num()));
    if (fresh) it->second = entry(v, decimals);
    return it->second;
  }

 private:
  // No number has these bits (a NaN the tables never hold).
  static constexpr std::uint64_t kEmpty = 0x7FF8DEADBEEF0000;
  std::array<std::array<std::unordered_map<std::uint64_t, Cell>, 5>, 2> memo_;
};

// The decimals the statistics of a quantity show.
int decimalsOf(Quantity q) {
  return q == Quantity::Bearing ? 3 : 2;
}

}  // namespace

Table holesTable(const Site& site) {
  Table t;
  t.name = "钻孔分层";
  t.header = {"孔号", "位置", "孔深(m)"};
  std::size_t most = 0;
  // The hole with the most layers sets the width: three columns plus five per layer, so four
  // layers make 23.
  for (const SiteHole& h : site.holes) most = std::max(most, h.layers.size());
  for (std::size_t k = 1; k <= most; ++k) {
    const std::string n = "第" + std::to_string(k) + "层";
    for (const char* what : {"层底(m)", "Ps(MPa)", "承载力(MPa)", "模量(MPa)", "编号"})
      t.header.push_back(n + what);
  }
  // Rows in parts on the helper threads, each part with its own cells
  // formatted once: its rows' cells are the same whichever part made them.
  t.rows.resize(site.holes.size());
  // The rows exist before the parts start and each index belongs to one part, so the threads write
  // without a lock. Growing t.rows inside the work would break this.
  inParts(site.holes.size(), 1000, [&](std::size_t from, std::size_t to) {
    NumberCells cells;
    // A site has a few codes in every hole: each shown once.
    std::unordered_map<std::string, Cell> codeCells{{"", text("", "未编号")}};
    auto codeCell = [&](const std::string& code) -> const Cell& {
      const auto [it, fresh] = codeCells.try_emplace(code);
      if (fresh) it->second = text(circledCode(code));
      return it->second;
    };
    for (std::size_t i = from; i < to; ++i) {
      const SiteHole& h = site.holes[i];
      std::vector<Cell>& row = t.rows[i];
      row.reserve(t.header.size());
      row.push_back(text(h.number, h.refused ? "本孔的分层数据不成立，不分层" : ""));
      row.push_back(text(h.location));
      row.push_back(cells(Value(h.depth), 1));
      for (const SiteLayer& l : h.layers) {
        // Remembers where this layer's five cells begin, so that they can be marked after they are
        // added; group + 1 is its Ps. An excluded layer gets only the exclusion tip, even when it
        // is also marked as interbedded.
        const std::size_t group = row.size();
        row.push_back(cells(Value(l.bottom), 1));
        row.push_back(cells(Value(l.ps), 2));
        row.push_back(cells(l.bearing.value(), 2));
        row.push_back(cells(l.modulus.value(), 1));
        row.push_back(codeCell(l.code));
        if (l.excluded)
          for (std::size_t c = group; c < row.size(); ++c) {
            row[c].struck = true;
            row[c].tip = "已剔除，不参加统计";
          }
        else if (l.interbed)
          row[group + 1].tip = "读数起伏大，疑有夹层";
      }
      // Pads a hole with fewer layers to the header's width: two layers fill 13 of 23 columns.
      row.resize(t.header.size());
    }
  });
  return t;
}

namespace {

// statisticRow adds its cells in exactly this order, so a change to one needs the same change in
// the other.
const std::vector<std::string> kStatisticsHeader = {
    "层号",    "指标",      "样本数n",    "最小值",   "最大值",           "平均值φm",
    "标准差σ", "变异系数δ", "修正系数γs", "标准值φk", "异常值(超出φm±3σ)"};

// One row of a statistics table; `source(i)` names where value i came from.
template <class Source>
std::vector<Cell> statisticRow(const std::string& code, const std::string& what,
                               const Statistic& st, int d, Source source) {
  std::vector<Cell> row{text(circledCode(code)), text(what), number(st.n, 0)};
  // Without samples only code, quantity and n are filled; the remaining cells are blank.
  if (st.n == 0) {
    row.resize(kStatisticsHeader.size());
    return row;
  }
  for (double v : {st.min, st.max, st.mean}) row.push_back(number(v, d));
  row.push_back(st.n > 1 ? number(st.sd, d) : text("—", "样本数少于2，无标准差"));
  row.push_back(st.n > 1 ? number(st.cv, 3) : text("—", "样本数少于2，无变异系数"));
  // The correction factor and the standard value appear together or not at all, both then giving
  // the same reason.
  if (st.standard) {
    row.push_back(number(st.gammaS, 3));
    row.push_back(number(*st.standard, d));
  } else {
    row.push_back(text("—", st.noStandardReason));
    row.push_back(text("—", st.noStandardReason));
  }
  std::string outliers;
  for (int i : st.outliers) {
    // An outlier is a position in the list of samples behind this statistic, not a hole or a row
    // number; the callback translates it.
    const auto [name, value] = source(static_cast<std::size_t>(i));
    if (!outliers.empty()) outliers += "，";
    outliers += name + "（" + Format(value, pattern(d)) + "）";
  }
  row.push_back(text(outliers, outliers.empty() ? "" : "超出平均值±3倍标准差，请核查；仍参加统计"));
  return row;
}

}  // namespace

Table statisticsTable(const std::vector<LayerStatistics>& stats, const Site& site) {
  Table t;
  t.name = "分层统计";
  t.header = kStatisticsHeader;
  for (const LayerStatistics& ls : stats)
    for (std::size_t q = 0; q < kQuantities; ++q) {
      const auto quantity = static_cast<Quantity>(q);
      t.rows.push_back(statisticRow(ls.code, quantityName(quantity), ls.of[q], decimalsOf(quantity),
                                    [&](std::size_t i) {
                                      // s.hole is an index into site.holes, so the statistics must
                                      // come from this same site; at() throws on an index out of
                                      // range.
                                      const Sample& s = ls.samples[q].at(i);
                                      return std::pair(site.holes.at(s.hole).number, s.value);
                                    }));
    }
  return t;
}

Table statisticsTable(const Site& site) {
  return statisticsTable(siteStatistics(site), site);
}

SiteTables siteTables(const Site& site) {
  SiteTables made;
  // A site of few holes is made at once on this thread.
  const bool beside = helperThreads() > 0 && site.holes.size() >= 1000;
  // With the deferred policy nothing runs until get() below, on this thread. With the async policy
  // the work starts now, and if holesTable throws, the future's destructor waits for it, so the
  // reference to the site stays valid that long.
  auto statistics = std::async(beside ? std::launch::async : std::launch::deferred, [&site] {
    std::vector<LayerStatistics> stats = siteStatistics(site);
    Table table = statisticsTable(stats, site);
    return std::make_pair(std::move(stats), std::move(table));
  });
  made.holes = holesTable(site);
  std::tie(made.statistics, made.statisticsTable) = statistics.get();
  return made;
}

Table soilSamplesTable(const SoilSummary& soil) {
  Table t;
  t.name = "试样";
  t.header = soil.columns;
  t.header.push_back("分层编号");
  for (const SoilSample& s : soil.samples) {
    std::vector<Cell> row;
    for (std::size_t c = 0; c < s.cells.size(); ++c) {
      const bool numeric = std::find(soil.numericColumns.begin(), soil.numericColumns.end(), c) !=
                           soil.numericColumns.end();
      const auto v = s.number(c);
      Cell cell = text(Trim(s.cells[c].str()));
      if (numeric && v) {
        // As the summary shows it: its own decimals.
        const std::size_t point = cell.text.find('.');
        // Counts the characters after the point: "12.50" has two, "12" none. The pattern shows
        // four at most, whatever is counted here.
        cell.decimals =
            point == std::string::npos ? 0 : static_cast<int>(cell.text.size() - point - 1);
        cell.number = *v;
        cell.text = Format(*v, pattern(cell.decimals));
      }
      row.push_back(std::move(cell));
    }
    row.push_back(text(circledCode(s.code), s.code.empty() ? "未编号" : ""));
    // Runs after the code cell is added, so an excluded sample has that one struck too, and the
    // exclusion tip replaces its tip for a missing code.
    for (Cell& c : row) {
      c.struck = s.excluded;
      if (s.excluded) c.tip = "已剔除，不参加统计";
    }
    t.rows.push_back(std::move(row));
  }
  return t;
}

Table soilStatisticsTable(const SoilSummary& soil) {
  Table t;
  t.name = "试样统计";
  t.header = kStatisticsHeader;
  for (const SoilStatistics& st : soilStatistics(soil))
    for (std::size_t k = 0; k < soil.numericColumns.size(); ++k) {
      // The statistics are indexed by k, the position among the numeric columns, while cells and
      // headings need the sheet's own column index. Mixing the two would pair a heading with
      // another column's values.
      const std::size_t column = soil.numericColumns[k];
      t.rows.push_back(
          statisticRow(st.code, soil.columns.at(column), st.of[k], 2, [&](std::size_t i) {
            const SoilSample& s = soil.samples.at(st.samples[k].at(i));
            return std::pair(Trim(s.cells.at(soil.number).str()), *s.number(column));
          }));
    }
  return t;
}

std::string csvText(const Table& table) {
  RecordWriter w;
  // A quotation mark inside a text is doubled, so a"b becomes "a""b" and does not end the field
  // early.
  auto quoted = [](const std::string& s) {
    std::string q = "\"";
    for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
  };
  auto line = [&](const std::vector<std::string>& cells) {
    std::string l;
    for (std::size_t i = 0; i < cells.size(); ++i) l += (i ? "," : "") + cells[i];
    w.text(l);
  };
  std::vector<std::string> head;
  for (const std::string& h : table.header) head.push_back(quoted(h));
  line(head);
  for (const auto& row : table.rows) {
    std::vector<std::string> cells;
    // A number goes out unquoted with its decimals, 1.5 with two as 1.50; a blank cell leaves
    // nothing between its commas, not a pair of quotes.
    for (const Cell& c : row)
      cells.push_back(c.number         ? Format(*c.number, pattern(c.decimals))
                      : c.text.empty() ? std::string()
                                       : quoted(c.text));
    line(cells);
  }
  return w.bytes();
}

}  // namespace kv::site
