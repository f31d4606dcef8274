#include "site/tables.h"

#include <algorithm>

#include "site/codes.h"
#include "textio/records.h"

namespace kv::site {

namespace {

std::string pattern(int decimals) {
  return decimals > 0 ? "0." + std::string(static_cast<std::size_t>(decimals), '0') : "0";
}

Cell text(std::string t, std::string tip = {}) {
  Cell c;
  c.text = std::move(t);
  c.tip = std::move(tip);
  return c;
}

Cell number(double v, int decimals) {
  Cell c;
  c.text = Format(v, pattern(decimals));
  c.number = Val(c.text);
  c.decimals = decimals;
  return c;
}

// A table entry as the sheet shows it; empty where the table gives none.
Cell entry(const Value& v, int decimals) {
  if (v.isEmpty()) return text("");
  Cell c;
  c.text = Format(v, pattern(decimals));
  c.number = Val(c.text);
  c.decimals = decimals;
  return c;
}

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
  for (const SiteHole& h : site.holes) most = std::max(most, h.layers.size());
  for (std::size_t k = 1; k <= most; ++k) {
    const std::string n = "第" + std::to_string(k) + "层";
    for (const char* what : {"层底(m)", "Ps(MPa)", "承载力(MPa)", "模量(MPa)", "编号"})
      t.header.push_back(n + what);
  }
  for (const SiteHole& h : site.holes) {
    std::vector<Cell> row{text(h.number), text(h.location), number(h.depth, 1)};
    if (h.refused) row[0].tip = "本孔的分层数据不成立，不分层";
    for (const SiteLayer& l : h.layers) {
      std::vector<Cell> group{
          number(l.bottom, 1), number(l.ps, 2), entry(l.bearing, 2), entry(l.modulus, 1),
          text(l.code.empty() ? "" : circledCode(l.code), l.code.empty() ? "未编号" : "")};
      for (Cell& c : group) {
        c.struck = l.excluded;
        if (l.excluded) c.tip = "已剔除，不参加统计";
      }
      if (l.interbed && !l.excluded) group[1].tip = "读数起伏大，疑有夹层";
      row.insert(row.end(), group.begin(), group.end());
    }
    row.resize(t.header.size());
    t.rows.push_back(std::move(row));
  }
  return t;
}

Table statisticsTable(const std::vector<LayerStatistics>& stats, const Site& site) {
  Table t;
  t.name = "分层统计";
  t.header = {"层号",    "指标",      "样本数n",    "最小值",   "最大值",           "平均值φm",
              "标准差σ", "变异系数δ", "修正系数γs", "标准值φk", "异常值(超出φm±3σ)"};
  for (const LayerStatistics& ls : stats) {
    for (std::size_t q = 0; q < kQuantities; ++q) {
      const Statistic& st = ls.of[q];
      const int d = decimalsOf(static_cast<Quantity>(q));
      std::vector<Cell> row{text(circledCode(ls.code)),
                            text(quantityName(static_cast<Quantity>(q))), number(st.n, 0)};
      if (st.n == 0) {
        row.resize(t.header.size());
        t.rows.push_back(std::move(row));
        continue;
      }
      for (double v : {st.min, st.max, st.mean}) row.push_back(number(v, d));
      row.push_back(st.n > 1 ? number(st.sd, d) : text("—", "样本数少于2，无标准差"));
      row.push_back(st.n > 1 ? number(st.cv, 3) : text("—", "样本数少于2，无变异系数"));
      if (st.standard) {
        row.push_back(number(st.gammaS, 3));
        row.push_back(number(*st.standard, d));
      } else {
        row.push_back(text("—", st.noStandardReason));
        row.push_back(text("—", st.noStandardReason));
      }
      std::string outliers;
      for (int i : st.outliers) {
        const Sample& s = ls.samples[q].at(static_cast<std::size_t>(i));
        if (!outliers.empty()) outliers += "，";
        outliers += site.holes.at(s.hole).number + "（" + Format(s.value, pattern(d)) + "）";
      }
      row.push_back(
          text(outliers, outliers.empty() ? "" : "超出平均值±3倍标准差，请核查；仍参加统计"));
      t.rows.push_back(std::move(row));
    }
  }
  return t;
}

Table statisticsTable(const Site& site) {
  return statisticsTable(siteStatistics(site), site);
}

std::string csvText(const Table& table) {
  RecordWriter w;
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
    for (const Cell& c : row)
      cells.push_back(c.number         ? Format(*c.number, pattern(c.decimals))
                      : c.text.empty() ? std::string()
                                       : quoted(c.text));
    line(cells);
  }
  return w.bytes();
}

}  // namespace kv::site
