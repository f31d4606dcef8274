// "存入文件": the window lines, the summary row and the report block.
#include <filesystem>
#include <utility>
#include <vector>

#include "soillab/controls.h"
#include "soillab/report.h"
#include "soillab/summary_columns.h"
#include "soillab/window.h"

#include <algorithm>

namespace kv::soil {

namespace {

// A summary cell: the value in "###.00", or empty when the value is 0.
Value cell(const Value& v, bool blank = false) {
  if (blank || isZero(v)) return Value(std::string());
  return Value(Format(v, "###.00"));
}
Value cell(float v) {
  return cell(Value::single(v));
}

bool zeroOrOne(const Value& v) {
  return isZero(v) || v.num() == 1;
}

// Two names of one file: the same text, or the same file on disk.
bool sameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

std::vector<std::vector<PrintItem>> SoilWindow::windowLines() const {
  const SoilRecord& s = st_;
  std::vector<std::vector<PrintItem>> c;
  c.push_back({{s.HeadTitle, 0}});
  c.push_back({{Value("g="), ';'},
               {s.ResG, ','},
               {Value("r="), ';'},
               {s.ResRho, ','},
               {Value("w="), ';'},
               {s.ResW, 0}});
  c.push_back({{Value("wl="), ';'},
               {s.ResWL, ','},
               {Value("wp="), ';'},
               {s.ResWP, ','},
               {Value("ip="), ';'},
               {s.ResIP, 0}});
  c.push_back({{Value("rd="), ';'},
               {s.ResRd, ','},
               {Value("e="), ';'},
               {s.ResE, ','},
               {Value("n="), ';'},
               {s.ResN, 0}});
  c.push_back({{Value("sr="), ';'},
               {s.ResSr, ','},
               {Value("wm="), ';'},
               {s.ResWm, ','},
               {Value("rl="), ';'},
               {s.ResRl, 0}});
  c.push_back(
      {{Value("wc="), ';'}, {Value::single(s.ResWc), ','}, {Value("il="), ';'}, {s.ResIL, 0}});
  c.push_back({{Value(0), 0}});
  return c;
}

void SoilWindow::cmdsavetofile() {
  SoilRecord& s = st_;
  Derive_Indices(s);
  showPlots();  // the plasticity chart shows the sample now

  // The window lines and the cells are taken now; the report writers
  // recompute the means later.
  const std::vector<std::vector<PrintItem>> lines = windowLines();
  const std::vector<Value> row = {
      s.SampleSite,
      s.SampleNo,
      s.SampleDepth,
      cell(s.ResG),
      cell(s.ResW),
      cell(s.ResWm),
      cell(s.ResRho),
      cell(s.ResRd),
      cell(s.ResWL, zeroOrOne(s.ResWL)),
      cell(s.ResWP, zeroOrOne(s.ResWP)),
      cell(s.ResIP),
      cell(s.ResIL),
      cell(s.ResWL76, zeroOrOne(s.ResWL)),
      cell(s.ResIP76, isZero(s.ResIP)),
      cell(s.ResN),
      cell(s.ResE),
      cell(s.ResWc),
      cell(s.ResSr),
      Value(s.SoilClass.str()),
      Value(s.SoilState),
  };

  FileDialogSpec dialog;
  dialog.title = "存入汇总文件";
  dialog.writesInto = true;
  dialog.filter = "DATA FILE(*.CSV)|*.CSV|ALL FILES(*.*)|*.*";
  dialog.defaultExt = "*.CSV";
  dialog.startDir = programDir_;
  const std::optional<std::string> chosen = dialogs_.openFile(dialog);
  // A cancel keeps the sample in the check frame, unsaved, to be stored or
  // dropped again; nothing goes into an earlier save's files.
  if (!chosen) return;
  const std::string report = reportName(*chosen);
  // A sample goes into both files or into neither, so a summary without a
  // report name, or one that would write into the report, the raw data or a
  // library, is refused and the sample stays in the check frame.
  std::string refusal;
  if (report.empty())
    refusal = "由汇总文件名 " + *chosen + " 无法得到计算书的文件名（文件名须带“.CSV”这样的扩展名）";
  else if (sameFile(*chosen, report))
    refusal = "汇总文件 " + *chosen + " 与它的计算书是同一个文件";
  const std::pair<const Value*, const char*> inputs[] = {{&s.DataFile, "本轮的数据文件"},
                                                         {&s.BzpFile, "比重瓶库文件"},
                                                         {&s.HdFile, "环刀库文件"},
                                                         {&s.LhFile, "称量盒库文件"}};
  for (const auto& [input, name] : inputs) {
    if (!refusal.empty()) break;
    if (sameFile(*chosen, input->str()))
      refusal = "汇总文件 " + *chosen + " 与" + name + "是同一个文件";
    else if (sameFile(report, input->str()))
      refusal = "计算书 " + report + " 与" + name + "是同一个文件";
  }
  if (!refusal.empty()) {
    tell(refusal + "，本样品未存入。\n请另选汇总文件。");
    return;
  }
  // The summary row's texts (and the title, in a new summary) are written as
  // quoted fields, which end at a double quote: such a text, read from the
  // data file, is not written.
  const bool newSummary = fileLength(*chosen) == 0;
  const std::pair<const Value*, const char*> texts[] = {{&s.HeadTitle, "数据文件的标题"},
                                                        {&s.SampleSite, "本样品的取样位置"},
                                                        {&s.SampleNo, "本样品的试样编号"},
                                                        {&s.SampleDepth, "本样品的取样深度"}};
  for (const auto& [text, name] : texts) {
    if (readsBackQuoted(*text) || (text == &s.HeadTitle && !newSummary)) continue;
    tell(std::string(name) + "“" + clipForMessage(text->text()) +
         "”含有英文双引号（\"），存入汇总文件后无法读回，本样品未存入。\n请在数据文件中去掉这个引号"
         "或改用中文引号“”，再重新打开；也可按“不存盘”放弃本样品。");
    return;
  }

  // The report writers recompute the means into the state: a sample that
  // stays for another save goes back to what the check frame computed.
  const SoilRecord computed = s;
  const RecordWriter block = sampleBlock();
  if (!storeSample(*chosen, report, row, block)) {
    st_ = computed;
    return;
  }

  // Stored: the window shows it, with the two files it went into.
  const double top = background_.currentY;
  double right = 0;
  for (const std::vector<PrintItem>& line : lines) right = std::max(right, background_.print(line));
  s.SummaryFile = Value(*chosen);
  right = std::max(right, background_.print({{s.SummaryFile, 0}}));
  right = std::max(right, background_.print({{Value(report), 0}}));
  form_.setVisible(ctl::Framcheckresult, false);
  // The plots move aside for the lines just printed.
  printed_ = {0, top, right, background_.currentY - top};
  placePlots();
  form_.setEnabled(ctl::Frammain, true);
  focusNextSample();
  addResultsPage(pagesName(*chosen), block);
}

bool SoilWindow::storeSample(const std::string& summary, const std::string& report,
                             const std::vector<Value>& row, const RecordWriter& sample) {
  static const std::string kKept =
      "本样品未存入，仍留在“校验结果”中：排除原因后可再按“存入文件”，或按“不存盘”放弃。";
  RecordWriter rows;
  rows.write(row);
  AppendReceipt taken;
  try {
    taken = appendToFile(summary, rows.bytes(), summaryHeading().bytes());
  } catch (const WriteError& err) {
    tell("无法写入汇总文件 " + summary + "：" + err.cause() + "。\n计算书也未写入，" + kKept);
    return false;
  }
  try {
    appendToFile(report, sample.bytes(), reportHeading().bytes());
    return true;
  } catch (const WriteError& err) {
    std::string text = "无法写入计算书 " + report + "：" + err.cause() + "。\n";
    try {
      undoAppend(summary, taken);
      text += "汇总文件 " + summary + " 中刚写入的内容已撤除，";
    } catch (const WriteError& undo) {
      text += "汇总文件 " + summary + " 中刚写入的内容未能撤除（" + undo.cause() +
              "），再次存入前请先删去这一行；";
    }
    tell(text + kKept);
    return false;
  }
}

RecordWriter SoilWindow::summaryHeading() const {
  const Value e;
  RecordWriter w;
  w.write({Value(soil::kSummaryTitle)});
  w.write({st_.HeadTitle, Value("第页共页")});
  w.write({e, e, e, e, Value("含水率"), e, Value("容重"), e, Value("可塑性")});
  std::vector<Value> names;
  for (const char* name : soil::kSummaryColumns) names.emplace_back(name);
  w.write(names);
  w.write({e, e, Value("m"), e, Value("%"), e, Value("g/cm3"), e, Value("%"), e, e, e, e, e,
           Value("%"), e, e, Value("%")});
  return w;
}

RecordWriter SoilWindow::reportHeading() {
  RecordWriter f;
  const Date today = dialogs_.today();
  f.print({{Value("土工试验计算书"), 0}});
  f.print({});
  f.print({});
  f.print({});
  f.print({{Value("计算时间： "), ';'},
           {Value(std::to_string(today.year)), ';'},
           {Value(" 年 "), ';'},
           {Value(std::to_string(today.month)), ';'},
           {Value(" 月"), 0}});
  f.print({});
  for (const char* text : {
           "比重计算：  参见JTJ051-93 第 58 页，公式 (7.1.5-2) Gs= Gkt * Ms / ( M1 + Ms - M2 )",
           "容重计算：  参见JTJ051-93 第 40 页，公式 (6.1.4-1)  ρ=(M1-M2)/V",
           "含水量计算：参见JTJ051-93 第 32 页，公式 (5.1.4) W=(M-Ms)/Ms ",
           "塑液限计算：参见JTJ051-93 T0118-93   第 80 页",
           "塑液限76g锥指标计算：参见总工办1996年10月《关于细粒土液限、塑限试验存在问题的解决办"
           "法",
           "第二条：Ip(76)=0.618 * Ip(100) - 0.44     WL(76)= 6.3 + 0.67 * WL(100)",
       })
    f.print({{Value(text), 0}});
  f.print({});
  return f;
}

RecordWriter SoilWindow::sampleBlock() {
  RecordWriter f;
  f.print({});
  f.print({{Value("取样位置"), ';'},
           {st_.SampleSite, ','},
           {Value("试 样 号"), ';'},
           {st_.SampleNo, ','},
           {Value("取样深度"), ';'},
           {st_.SampleDepth, 0}});
  f.print({});
  Write_Calculate(f, st_, confirmedRows());
  Write_Result(f, st_);
  return f;
}

}  // namespace kv::soil
