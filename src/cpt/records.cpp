#include "cpt/records.h"

#include <vector>

#include "cpt/layer_tenths.h"
#include "textio/textfile.h"

namespace kv::cpt {

std::string summaryRecord(const CptState& s) {
  float lo = static_cast<float>(s.LayerPs[1].num()), hi = lo;
  const int n = wholeLayerCount(s.LayerCount);
  for (int i = 1; i <= n; ++i) {
    const float v = static_cast<float>(s.LayerPs[i].num());
    if (v >= hi) hi = v;
    if (v <= lo) lo = v;
  }
  RecordWriter w;
  w.print({{s.HoleNo, ';'},
           {Value(","), ';'},
           {s.HoleLocation, ';'},
           {Value(","), ';'},
           {Value(signedForm(s.HoleDepth)), ';'},
           {Value(","), ';'},
           {Value(signedForm(Value::single(lo)) + "--" + signedForm(Value::single(hi))), 0}});
  return w.bytes();
}

std::optional<std::string> resultRefusal(const CptState& s, bool withHeading) {
  // A heading read from the data file may hold a double quote (typed into
  // the boxes, one is taken out at once): its quoted field would end there.
  const struct {
    const Value& text;
    const char* name;
    const char* remedy;
  } heading[] = {
      {s.DataTitle, "数据文件标题行的资料标题",
       "请在数据文件中去掉这个引号或改用中文引号“”，再重新打开"},
      {s.CompiledBy, "“资料整理”一栏", "请在“资料整理”一栏中去掉这个引号后再保存"},
      {s.CheckedBy, "“资料复核”一栏", "请在“资料复核”一栏中去掉这个引号后再保存"},
  };
  for (const auto& h : heading) {
    if (withHeading && !readsBackQuoted(h.text))
      return std::string(h.name) + "“" + clipForMessage(h.text.text()) +
             "”含有英文双引号（\"），写入结果文件后无法读回，本孔的结果未写入。\r\r" + h.remedy +
             "。";
  }
  const double depth = s.HoleDepth.num();
  // Edited boxes (and holes read with a negative depth) can hold what the
  // readings cannot give back; no such depth is ever turned into a count.
  if (depth > kMaxTenths / 10.0) return "钻孔深度超过14.0米，结果未保存。";
  if (!(depth >= 0)) return "钻孔深度为负数，结果未保存。";
  if (s.ProbeFactor.num() == 0) return "探头系数为0，读数无法还原，结果未保存。";
  return std::nullopt;
}

std::string resultHeading(const CptState& s) {
  RecordWriter w;
  w.write({s.DataTitle, s.CompiledBy, s.CheckedBy});
  return w.bytes();
}

std::string resultRecord(const CptState& s) {
  const double depth = s.HoleDepth.num();
  const double factor = s.ProbeFactor.num();
  RecordWriter w;
  const Value comma(",");
  w.print({{s.HoleNo, ';'},
           {comma, ';'},
           {s.HoleLocation, ';'},
           {comma, ';'},
           {s.HoleDate, ';'},
           {comma, ';'},
           {s.HoleElevation, ';'},
           {comma, ';'},
           {s.HoleDepth, ';'},
           {comma, ';'},
           {s.ProbeFactor, 0}});

  std::vector<PrintItem> items;
  const int meters = static_cast<int>(Int(depth + 1));
  for (int i = 1; i <= meters; ++i) {
    items.push_back({s.ReadingCorrection[i], ';'});
    items.push_back({comma, ';'});
  }
  if (!items.empty()) items.back().sep = 0;
  w.print(items);

  const int whole = static_cast<int>(Int(depth));
  for (int i = 0; i <= whole; ++i) {
    const int n = i < whole ? 10 : static_cast<int>(Int(10 * depth - 10 * Int(depth)));
    items.clear();
    for (int j = 1; j <= n; ++j) {
      items.push_back({Value(s.Reading[i][j].num() / factor), j < n ? ';' : char(0)});
      if (j < n) items.push_back({comma, ';'});
    }
    // A depth a little past a whole metre (1.05) leaves no value to write on
    // the last metre, but the reader still reads that metre's line: without
    // an empty one it would take the layering line for it, and the next hole
    // for the layering.
    if (!items.empty() || i < depth) w.print(items);
  }

  items.clear();
  items.push_back({s.LayerCount, ';'});
  items.push_back({comma, ';'});
  const int layers = wholeLayerCount(s.LayerCount);
  for (int k = 1; k <= layers; ++k) {
    items.push_back({s.LayerDepth[k], ';'});
    if (k < layers) items.push_back({comma, ';'});
  }
  items.back().sep = 0;
  w.print(items);
  return w.bytes();
}

}  // namespace kv::cpt
