// Layering and layer means, the summary table and the result file.
#include <cmath>
#include <filesystem>

#include "cpt/layer_tenths.h"
#include "cpt/split.h"
#include "cpt/window.h"

namespace kv::cpt {

namespace {

const char* const kAgain = "\r\r重来......";

// A layer count the state can hold: a whole number from 0 to 40.
bool validCount(double n) {
  return n >= 0 && n <= kMaxLayers && n == std::floor(n);
}

}  // namespace

// Appending to the data file being read would put foreign lines into the raw
// data and feed them back to the reader.
bool CptWindow::isDataFile(const std::string& path) const {
  std::error_code failed;
  return data_ && std::filesystem::equivalent(path, s_.DataFile.str(), failed);
}

namespace {

// The outcome of one layering text: accepted, or the fault that refuses it.
// A wrong order in the one field after H(JJ) is told but refuses nothing.
struct LayeringCheck {
  bool accepted = false;
  bool extraOutOfOrder = false;
  std::string fault;
  const char* title = "分层深度输入错误";
};

const char* const kOrderFault = "H(K)<H(K-1),错误.....";

// Parses a layering text into LayerCount and LayerDepth and checks it.
LayeringCheck checkLayering(CptState& s, std::string_view text) {
  LayeringCheck c;
  FieldSplitter fields(text);
  s.LayerCount = Value(Val(Trim(fields.next())));
  const double count = s.LayerCount.num();
  if (!validCount(count)) {
    // More than 40 layers do not fit the state.
    s.LayerCount = Value(0);
    c.fault = "层数应为0～40的整数.....";
    c.title = "分层数据输入错误";
    return c;
  }
  int k = 0;
  s.LayerDepth[0] = Value(0);
  double previous = 0;
  while (k <= count && !fields.empty()) {
    ++k;
    const double d = Val(Trim(fields.next()));
    // The one field after the last depth is only checked for order when
    // the state has no room for it.
    if (k <= kMaxLayers) s.LayerDepth[k] = Value(d);
    if (d < previous) {
      if (k > count)
        c.extraOutOfOrder = true;
      else
        c.fault = kOrderFault;
      --k;
      break;
    }
    previous = d;
  }
  if (k < count) {
    if (c.fault.empty()) {
      c.fault = "数据不够....";
      c.title = "分层数据输入错误";
    }
    return c;
  }
  // Depths past 14.0 m run beyond PsSeries; a layer of no thickness (also
  // two depths too close to tell apart in tenths) has no mean.
  const int n = static_cast<int>(count);
  for (int i = 1; i <= n; ++i) {
    const char* fault = nullptr;
    if (s.LayerDepth[i].num() > kMaxTenths / 10.0)
      fault = "分层深度超过14.0米.....";
    else if (layerTenths(s, i).count() <= 0)
      fault = "H(K)=H(K-1),层厚为零.....";
    if (fault) {
      s.LayerCount = Value(0);
      c.fault = fault;
      c.title = "分层深度输入错误";
      return c;
    }
  }
  c.accepted = true;
  return c;
}

}  // namespace

void CptWindow::Divide_Layers() {
  // A hole of the file calculated again keeps the layering its line gave;
  // reading another line would take the next hole's header for it.
  const bool again = resultMode() && layering_ != FileLayering::Unread;
  for (bool asking = !again; asking;) {
    if (!dataAtEnd()) form_.setEnabled("cmdnext", true);
    std::string buffer;
    if (!resultMode()) {
      buffer = Trim(layeringBox("请输入总层数 JJ\r及各层深度 Ｈ(1...JJ)\r\r默认分一层",
                                "分层情况输入框---按Ps值"));
    } else {
      buffer = readDataLine();
    }
    s_.LineBuffer = Value(buffer);
    // Nothing typed (or an empty line) is one layer down to the hole depth.
    const bool defaulted = buffer.empty() && !resultMode();
    const LayeringCheck c =
        checkLayering(s_, buffer.empty() ? "1," + signedForm(s_.HoleDepth) : buffer);
    if (c.extraOutOfOrder) dlg_.messageBox(kOrderFault + std::string(kAgain), "分层深度输入错误");
    if (c.accepted) {
      asking = false;
      if (resultMode()) layering_ = FileLayering::Accepted;
    } else if (resultMode()) {
      // Asking again would take the next line, the next hole's header, for
      // this hole's layering: the hole is left without layers instead.
      s_.LayerCount = Value(0);
      for (int k = 1; k <= kMaxLayers; ++k) s_.LayerDepth[k] = Value(0);
      layering_ = FileLayering::Rejected;
      dlg_.messageBox(c.fault + "\r\r" + s_.DataFile.str() + " 第" + std::to_string(bufferLine_) +
                          "行：钻孔" + s_.HoleNo.str() +
                          "的分层数据不成立，本孔不分层，下一孔照常读取。",
                      c.title);
      return;
    } else if (defaulted) {
      // The one layer down to the hole depth that an empty answer gives can
      // itself be refused (a depth of 0 or below, or one typed beyond 14.0 m);
      // asking again would leave a cancelling user no way out, so the
      // calculation stops.
      dlg_.messageBox(c.fault + "\r\r默认分一层到钻孔深度" + Trim(signedForm(s_.HoleDepth)) +
                          "米不成立，本次计算已停止。",
                      c.title);
      s_.LayerCount = Value(0);  // no layering the chart or a saved file could use
      throw Stopped{};
    } else {
      dlg_.messageBox(c.fault + kAgain, c.title);
    }
  }
  // A hole whose layering line was refused has no layers and no summary line,
  // however often it is calculated.
  if (layering_ == FileLayering::Rejected) return;

  const int n = wholeLayerCount(s_.LayerCount);
  for (int i = 1; i <= n; ++i) {
    const Tenths t = layerTenths(s_, i);
    double sum = 0;
    t.forEach([&](int k) { sum += s_.PsSeries[k].num(); });
    s_.LayerPs[i] = Value(Int(sum / (10 * t.count()) + 0.5));
  }
  Write_Summary();
}

void CptWindow::Write_Summary() {
  float lo = static_cast<float>(s_.LayerPs[1].num()), hi = lo;
  const int n = wholeLayerCount(s_.LayerCount);
  for (int i = 1; i <= n; ++i) {
    const float v = static_cast<float>(s_.LayerPs[i].num());
    if (v >= hi) hi = v;
    if (v <= lo) lo = v;
  }
  if (s_.SummaryFlag.str() != "Y") return;

  RecordWriter w;
  w.print({{s_.HoleNo, ';'},
           {Value(","), ';'},
           {s_.HoleLocation, ';'},
           {Value(","), ';'},
           {Value(signedForm(s_.HoleDepth)), ';'},
           {Value(","), ';'},
           {Value(signedForm(Value::single(lo)) + "--" + signedForm(Value::single(hi))), 0}});
  if (s_.SummaryFile.empty()) {
    dlg_.messageBox("汇总表文件名为空，本孔未写入汇总表。", "", Buttons::OK, Icon::Warning);
    return;
  }
  const std::filesystem::path file = summaryPath();
  showSummaryPath();
  if (isDataFile(file.string())) {
    dlg_.messageBox(
        "汇总表文件不能是正在读取的数据文件：" + file.string() + "\r\r本孔的汇总表行未写入。", "",
        Buttons::OK, Icon::Warning);
    return;
  }
  try {
    appendToFile(file.string(), w.bytes());
  } catch (const WriteError& e) {
    // The layering stands; the calculation goes on to the chart.
    reportWrite(e, "本孔的汇总表行");
  }
}

void CptWindow::Puthead_Tofile() {
  s_.SummaryFile = Trim(dlg_.inputBox("输出汇总表文件名", "汇总表文件名称", ""));
  const Answer a = dlg_.messageBox("输出到汇总表吗?", "确认输出汇总表", Buttons::YesNo);
  s_.SummaryFlag = Value(a == Answer::Yes ? "Y" : "N");
  showSummaryPath();
}

void CptWindow::Save_Result() {
  FileDialogSpec request =
      fileDialog("输出数据文件", "最终结果(*.RLT)|*.RLT|全部文件(*.*)|*.*", "RLT");
  request.createPrompt = true;
  const auto path = dlg_.saveFile(request);
  if (!path) return;
  if (isDataFile(*path)) {
    dlg_.messageBox("结果文件不能是正在读取的数据文件：" + *path + "\r\r本孔的结果未写入。", "",
                    Buttons::OK, Icon::Warning);
    return;
  }

  const double depth = s_.HoleDepth.num();
  const double factor = s_.ProbeFactor.num();
  // Edited boxes (and holes read with a negative depth) can hold what the
  // readings cannot give back; no such depth is ever turned into a count.
  if (depth > kMaxTenths / 10.0) {
    dlg_.messageBox("钻孔深度超过14.0米，结果未保存。", "", Buttons::OK, Icon::Warning);
    return;
  }
  if (!(depth >= 0)) {
    dlg_.messageBox("钻孔深度为负数，结果未保存。", "", Buttons::OK, Icon::Warning);
    return;
  }
  if (factor == 0) {
    dlg_.messageBox("探头系数为0，读数无法还原，结果未保存。", "", Buttons::OK, Icon::Warning);
    return;
  }

  RecordWriter w;
  if (fileLength(*path) == 0) w.write({s_.DataTitle, s_.CompiledBy, s_.CheckedBy});
  const Value comma(",");
  w.print({{s_.HoleNo, ';'},
           {comma, ';'},
           {s_.HoleLocation, ';'},
           {comma, ';'},
           {s_.HoleDate, ';'},
           {comma, ';'},
           {s_.HoleElevation, ';'},
           {comma, ';'},
           {s_.HoleDepth, ';'},
           {comma, ';'},
           {s_.ProbeFactor, 0}});

  std::vector<PrintItem> items;
  const int meters = static_cast<int>(Int(depth + 1));
  for (int i = 1; i <= meters; ++i) {
    items.push_back({s_.ReadingCorrection[i], ';'});
    items.push_back({comma, ';'});
  }
  if (!items.empty()) items.back().sep = 0;
  w.print(items);

  const int whole = static_cast<int>(Int(depth));
  for (int i = 0; i <= whole; ++i) {
    const int n = i < whole ? 10 : static_cast<int>(Int(10 * depth - 10 * Int(depth)));
    items.clear();
    for (int j = 1; j <= n; ++j) {
      items.push_back({Value(s_.Reading[i][j].num() / factor), j < n ? ';' : char(0)});
      if (j < n) items.push_back({comma, ';'});
    }
    // A depth a little past a whole metre (1.05) leaves no value to write on
    // the last metre, but the reader still reads that metre's line: without
    // an empty one it would take the layering line for it, and the next hole
    // for the layering.
    if (!items.empty() || i < depth) w.print(items);
  }

  items.clear();
  items.push_back({s_.LayerCount, ';'});
  items.push_back({comma, ';'});
  const int layers = wholeLayerCount(s_.LayerCount);
  for (int k = 1; k <= layers; ++k) {
    items.push_back({s_.LayerDepth[k], ';'});
    if (k < layers) items.push_back({comma, ';'});
  }
  items.back().sep = 0;
  w.print(items);

  try {
    appendToFile(*path, w.bytes());
  } catch (const WriteError& e) {
    reportWrite(e, "本孔的结果");
  }
}

}  // namespace kv::cpt
