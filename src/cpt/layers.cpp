// Layering and layer means, the summary table and the result file.
#include <cmath>
#include <filesystem>

#include "cpt/split.h"
#include "cpt/window.h"

namespace kv::cpt {

namespace {

const char* const kAgain = "\r\r重来......";

// A layer count the state can hold: a whole number from 0 to 40.
bool validCount(double n) {
  return n >= 0 && n <= kMaxLayers && n == std::floor(n);
}

// The tenths that layer i averages: from 10 x its top + 1 to 10 x its bottom.
struct Tenths {
  double first, last;
  double count() const { return last - first + 1; }
};

Tenths layerTenths(const CptState& s, int i) {
  return {10 * s.LayerDepth[i - 1].num() + 1, 10 * s.LayerDepth[i].num()};
}

int wholeCount(const Value& v) {
  const long long n = RoundEven(v.num());
  return static_cast<int>(n < 0 ? 0 : n > kMaxLayers ? kMaxLayers : n);
}

}  // namespace

// Appending to the data file being read would put foreign lines into the raw
// data and feed them back to the reader.
bool CptWindow::isDataFile(const std::string& path) const {
  std::error_code failed;
  return data_ && std::filesystem::equivalent(path, s_.DataFile.str(), failed);
}

void CptWindow::Divide_Layers() {
  // A hole of the file calculated again keeps the layering its line gave;
  // reading another line would take the next hole's header for it.
  const bool again = resultMode() && layeringRead_;
  for (bool asking = !again; asking;) {
    if (!dataAtEnd()) form_.setEnabled("cmdnext", true);
    std::string buffer;
    if (!resultMode()) {
      buffer = Trim(dlg_.inputBox("请输入总层数 JJ\r及各层深度 Ｈ(1...JJ)\r\r默认分一层",
                                  "分层情况输入框---按Ps值", ""));
    } else {
      buffer = readDataLine();
    }
    s_.LineBuffer = Value(buffer);
    // The one layer down to the hole depth that an empty answer gives can
    // itself be refused (a depth of 0 or below, or one typed beyond 14.0 m);
    // asking again would leave a cancelling user no way out, so the
    // calculation stops.
    const bool defaulted = buffer.empty() && !resultMode();
    auto refuse = [&](const std::string& fault) {
      if (!defaulted) {
        dlg_.messageBox(fault + kAgain, "分层深度输入错误");
        return;
      }
      dlg_.messageBox(fault + "\r\r默认分一层到钻孔深度" + Trim(signedForm(s_.HoleDepth)) +
                          "米不成立，本次计算已停止。",
                      "分层深度输入错误");
      s_.LayerCount = Value(0);  // no layering the chart or a saved file could use
      throw Stopped{};
    };
    if (!buffer.empty()) {
      s_.LayerCount = Value(Val(Trim(takeField(buffer))));
    } else {
      s_.LayerCount = Value(1);
      buffer = signedForm(s_.HoleDepth);
    }
    const double count = s_.LayerCount.num();
    if (!validCount(count)) {
      // More than 40 layers do not fit the state.
      s_.LayerCount = Value(0);
      dlg_.messageBox(std::string("层数应为0～40的整数.....") + kAgain, "分层数据输入错误");
      continue;
    }
    int k = 0;
    s_.LayerDepth[0] = Value(0);
    double previous = 0;
    bool broke = false;
    while (k <= count && !buffer.empty()) {
      ++k;
      const double d = Val(Trim(takeField(buffer)));
      // The one field after the last depth is only checked for order when
      // the state has no room for it.
      if (k <= kMaxLayers) s_.LayerDepth[k] = Value(d);
      if (d < previous) {
        refuse("H(K)<H(K-1),错误.....");
        --k;
        broke = true;
        break;
      }
      previous = d;
    }
    if (!broke && k < count)
      dlg_.messageBox(std::string("数据不够....") + kAgain, "分层数据输入错误");
    if (k < count) continue;

    // Depths past 14.0 m run beyond PsSeries; a layer of no thickness (also
    // two depths too close to tell apart in tenths) has no mean.
    const int n = static_cast<int>(count);
    const char* fault = nullptr;
    for (int i = 1; i <= n && !fault; ++i) {
      if (s_.LayerDepth[i].num() > kMaxTenths / 10.0)
        fault = "分层深度超过14.0米.....";
      else if (layerTenths(s_, i).count() <= 0)
        fault = "H(K)=H(K-1),层厚为零.....";
    }
    if (fault) {
      s_.LayerCount = Value(0);
      refuse(fault);
      continue;
    }
    asking = false;
    if (resultMode()) layeringRead_ = true;
  }

  const int n = wholeCount(s_.LayerCount);
  for (int i = 1; i <= n; ++i) {
    const Tenths t = layerTenths(s_, i);
    double sum = 0;
    for (double k = t.first; k <= t.last; k += 1) sum += s_.PsSeries[RoundEven(k)].num();
    s_.LayerPs[i] = Value(Int(sum / (10 * t.count()) + 0.5));
  }
  Write_Summary();
}

void CptWindow::Write_Summary() {
  float lo = static_cast<float>(s_.LayerPs[1].num()), hi = lo;
  const int n = wholeCount(s_.LayerCount);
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
  // Edited boxes can hold what the readings cannot give back.
  if (depth > kMaxTenths / 10.0) {
    dlg_.messageBox("钻孔深度超过14.0米，结果未保存。", "", Buttons::OK, Icon::Warning);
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
    if (!items.empty()) w.print(items);
  }

  items.clear();
  items.push_back({s_.LayerCount, ';'});
  items.push_back({comma, ';'});
  const int layers = wholeCount(s_.LayerCount);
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
