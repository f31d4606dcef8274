// The sample data file: opening it with its heading, and Read_Sample.
#include "soillab/controls.h"
#include "soillab/messages.h"
#include "soillab/window.h"
#include "textio/encoding.h"

namespace kv::soil {

void SoilWindow::cmdmain_openfile() {
  FileDialogSpec dialog;
  dialog.title = "打开数据文件";
  dialog.filter = "DATA FILE(*.DAT)|*.DAT|ALL FILES(*.*)|*.*";
  dialog.defaultExt = "*.DAT";
  dialog.startDir = programDir_;
  // A mistyped name stays in the dialog instead of ending the round.
  dialog.mustExist = true;
  const std::optional<std::string> chosen = dialogs_.openFile(dialog);
  if (!chosen) return;
  st_.DataFile = Value(*chosen);
  form_.setCaption(ctl::Framcheckresult, "校验结果");
  form_.setEnabled(ctl::cmdmain_calculate, true);
  form_.setCaption(ctl::cmdmain_calculate, "计    算");
  form_.setEnabled(ctl::cmdmain_openfile, false);
  data_.reset();
  sampleOrdinal_ = 0;
  // A file that failed leaves the round open for the next choice: the open
  // command is offered again.
  auto failed = [this](const std::string& why) {
    tell(why + "\n请重新打开数据文件，或按“ 进入下一轮”。");
    End_Of_Data();
    form_.setEnabled(ctl::cmdmain_openfile, true);
  };
  try {
    data_ = std::make_unique<TextReader>(*chosen);
  } catch (const ReadError& e) {
    failed("无法打开数据文件 " + *chosen + "：" + causeText(e) + "。");
    return;
  }
  // It is read as GBK all the same.
  if (const auto warning = utf8Warning(*chosen)) tell(*warning);
  try {
    st_.HeadTitle = data_->readValue();
    st_.HeadItem2 = data_->readValue();
    st_.HeadItem3 = data_->readValue();
  } catch (const ReadError& e) {
    failed("数据文件 " + *chosen + " 的标题行不完整（第 " + std::to_string(e.line()) + " 行）：" +
           causeText(e) + "。\n数据文件已关闭。");
  }
}

bool SoilWindow::Read_Sample() {
  SoilRecord& s = st_;
  const std::string file = s.DataFile.str();
  if (!data_) {
    tell("没有打开的数据文件，请先用“打开数据文件”打开一个数据文件。");
    End_Of_Data();
    return false;
  }
  ++sampleOrdinal_;
  bool anyField = false;  // whether this record holds anything but empty fields
  auto field = [&]() {
    Value v = data_->readValue();
    if (!v.isEmpty()) anyField = true;
    return v;
  };
  auto number = [&](const char* what) {
    Value v = numberField(*data_, what);
    if (!v.isEmpty()) anyField = true;
    return v;
  };
  auto rows = [&](const Value& count, int line, const char* what, int max) {
    const std::optional<int> n = rowsOf(count.num(), max);
    if (!n)
      throw BadField{line,
                     std::string(what) + " " + generalForm(count) + " 大于 " + std::to_string(max)};
    return *n;
  };
  try {
    s.SampleSite = field();
    s.SampleDepth = field();
    s.SampleNo = field();
    form_.setText(ctl::txtwz, plainText(s.SampleSite));
    form_.setText(ctl::txtdeep, plainText(s.SampleDepth));
    form_.setText(ctl::txtno, plainText(s.SampleNo));

    const int countLine = data_->line();
    s.CountBz = number("比重试验个数");
    s.CountHd = number("容重试验个数");
    s.CountHsl = number("含水量试验个数");
    s.HasLimits = number("塑液限标志");
    const int nb = rows(s.CountBz, countLine, "比重试验个数", 3);
    const int nh = rows(s.CountHd, countLine, "容重试验个数", 3);
    const int nw = rows(s.CountHsl, countLine, "含水量试验个数", 6);

    // Container numbers are values like every field, as in the libraries: a
    // library entry numbered A1 is found by a row numbered A1.
    for (int k = 0; k < nb; ++k) {
      s.BzNo[k] = field();
      s.BzMass1[k] = number("瓶加干土质量");
      s.BzMass2[k] = number("瓶加土加水质量");
      form_.setCaption(ctl::lblbz[k], "比重瓶编号" + generalForm(s.BzNo[k]));
    }
    for (int k = 0; k < nh; ++k) {
      s.HdNo[k] = field();
      s.HdMass[k] = number("环刀加土质量");
      form_.setCaption(ctl::lblhd[k], "环刀编号" + signedForm(s.HdNo[k]));
    }
    for (int k = 0; k < nw; ++k) {
      s.HslNo[k] = field();
      s.HslWet[k] = number("盒加湿土质量");
      s.HslDry[k] = number("盒加干土质量");
      form_.setCaption(ctl::lblhsl[k], "铝盒编号" + generalForm(s.HslNo[k]));
    }
    if (!isZero(s.HasLimits)) {
      for (int g = 0; g < 3; ++g) s.ConeH1[g] = number("锥入深度 h1");
      for (int g = 0; g < 3; ++g) s.ConeH2[g] = number("锥入深度 h2");
      for (int k = 0; k < 6; ++k) {
        s.SyxNo[k] = field();
        s.SyxWet[k] = number("盒加湿土质量");
        s.SyxDry[k] = number("盒加干土质量");
        form_.setCaption(ctl::lblsyx[k], "铝盒编号" + generalForm(s.SyxNo[k]));
      }
    }
  } catch (const ReadError& e) {
    std::string text;
    if (!anyField && sampleOrdinal_ > 1)
      text = "数据文件 " + file + " 在第 " + std::to_string(sampleOrdinal_ - 1) +
             " 个样品之后没有完整的样品（文件末尾有多余的空行或字符，第 " +
             std::to_string(e.line()) + " 行）。";
    else
      text = "数据文件 " + file + " 第 " + std::to_string(sampleOrdinal_) + " 个样品" +
             sampleName() + "不完整（第 " + std::to_string(e.line()) + " 行）：" + causeText(e) +
             "。";
    tell(text + "\n数据文件已关闭。");
    End_Of_Data();
    return false;
  } catch (const BadField& e) {
    tell("数据文件 " + file + " 第 " + std::to_string(sampleOrdinal_) + " 个样品" + sampleName() +
         "有误（第 " + std::to_string(e.line) + " 行）：" + e.cause + "。\n数据文件已关闭。");
    End_Of_Data();
    return false;
  }
  // Empty lines after the last sample end the file as its last byte would.
  if (data_->onlyLineEndsLeft()) End_Of_Data();
  return true;
}

std::string SoilWindow::sampleName() const {
  const std::string no = Trim(st_.SampleNo.str());
  return no.empty() ? std::string() : "（试样编号 " + no + "）";
}

}  // namespace kv::soil
