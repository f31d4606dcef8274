// The settlement of a strip foundation on the current hole, layer by layer.
#include <array>
#include <cmath>
#include <limits>

#include "cpt/basic.h"
#include "cpt/window.h"

namespace kv::cpt {

namespace {

constexpr int kRows = 60;  // Ps 0.0 .. 6.0 MPa in tenths

using SettlementTable = std::array<std::array<double, 9>, kRows + 1>;  // columns 1..8

// Reads rjbasic.dat: eight numbers a line, the row being Ps in tenths of a MPa.
// Empty lines are passed over. Throws ReadError naming the line for a line of
// another length, a field that is not a number or a Ps outside 0..6.0.
SettlementTable readSettlementTable(const std::string& path) {
  SettlementTable table{};
  TextReader in(path);
  while (!in.eof()) {
    const int line = in.line();
    std::array<double, 9> row{};
    int fields = 0;
    bool blank = true;
    do {
      const Value v = in.readValue();
      if (v.isText() && !v.isNumeric())
        throw ReadError(
            path, line,
            "第" + std::to_string(fields + 1) + "个数“" + clipForMessage(v.text()) + "”不是数字");
      blank = blank && v.isEmpty();
      if (++fields <= 8) row[fields] = v.num();
    } while (in.line() == line && !in.eof());
    if (fields == 1 && blank) continue;
    if (fields < 8)
      throw ReadError(path, line, "本行只有" + std::to_string(fields) + "个数，每行应有8个数");
    if (fields > 8) throw ReadError(path, line, "本行多于8个数，每行应有8个数");
    const double r = row[1] * 10;
    if (!(r >= -0.5 && r <= kRows + 0.5) || RoundEven(r) < 0 || RoundEven(r) > kRows)
      throw ReadError(path, line, "Ps值超出0～6.0MPa的范围");
    table[RoundEven(r)] = row;
  }
  return table;
}

}  // namespace

std::string CptWindow::holeLine() const {
  return "静探孔编号：" + s_.HoleNo.str() + "  共分" + Trim(signedForm(s_.LayerCount)) + "层";
}

void CptWindow::Open_Settlement() {
  form_.setEnabled("Frame1", false);
  form_.setVisible("SSPAN", true);
  form_.setCaption("lblTitle(1)", holeLine());
  form_.setCaption("lblTitle(2)", "开始处理第1层");
  form_.setCaption("lblJCCJ(3)", "路基沉降量 厘米");
}

void CptWindow::Close_Settlement() {
  form_.setEnabled("Frame1", true);
  form_.setVisible("SSPAN", false);
}

void CptWindow::Compute_Settlement() {
  const std::string path = programFile(programDir_, "rjbasic.dat");
  SettlementTable table;
  try {
    table = readSettlementTable(path);
  } catch (const ReadError& e) {
    reportRead(e);
    return;
  }
  auto stop = [this](const std::string& why) {
    dlg_.messageBox(why + "\r\r沉降计算已停止。", "沉降计算", Buttons::OK, Icon::Warning);
  };

  double S = 0;
  const long long layers = RoundEven(s_.LayerCount.num());
  if (layers > kMaxLayers) return stop("分层数超过40层");
  bool narrow = false;
  for (int i = 1; i <= layers && !narrow; ++i) {
    dlg_.letEventsRun();
    const double ps = s_.LayerPs[i].num();
    if (!(ps >= 0 && ps <= kRows))  // also a mean that is no number
      return stop("第" + std::to_string(i) + "层的平均Ps值" + Trim(signedForm(ps)) +
                  "超出0～60（0～6.0MPa）的范围");
    const int c = static_cast<int>(RoundEven(ps));
    double es = table[c][2];
    if (table[c][1] == 0) es = static_cast<double>(s_.ModulusTable[c] * 100.0f);

    form_.setCaption("lblTitle(1)", holeLine());
    form_.setCaption("lblTitle(2)", "完成处理第" + std::to_string(i) + "层");
    s_.Fijc = Value(Val(form_.at("txtJCCJ(0)").text));
    const double pressure = Val(form_.at("txtJCCJ(1)").text);
    if (!(std::fabs(pressure) <= std::numeric_limits<float>::max()))
      return stop("基底压力" + clipForMessage(Trim(form_.at("txtJCCJ(1)").text)) +
                  "超出单精度数的范围");
    s_.Pijc = static_cast<float>(pressure);
    s_.Bjc = Value(Val(form_.at("txtJCCJ(2)").text));
    const double theta = 4 * std::atan(1.0) * (s_.Fijc.num() / 180);

    const double top = s_.LayerDepth[i - 1].num();
    const double h = s_.LayerDepth[i].num() - top;
    const int n = h < 2.5 ? 1 : static_cast<int>(Int(h / 2.5)) + 1;
    const float t = static_cast<float>(h / n);
    for (int j = 1; j <= n; ++j) {
      const double z = top + h * j / n;
      const double p = s_.Bjc.num() * static_cast<double>(s_.Pijc);
      const double b = s_.Bjc.num() + 2 * z * std::tan(theta);
      if (b < 0.15) {
        narrow = true;
        break;
      }
      // Only a step that is added divides by the modulus.
      if (es == 0)
        return stop("第" + std::to_string(i) + "层（Ps " + Trim(signedForm(c / 10.0)) +
                    "MPa）的压缩模量为0");
      S += static_cast<double>(t) * (p / b) / es;
    }
  }
  // Entries beyond any sensible size (an angle of 1E308 degrees, say) can
  // overflow; no figure is shown for them.
  if (!std::isfinite(S)) return stop("沉降量超出数值范围，请检查扩散角、承载力要求和基础宽度");
  form_.setCaption("lblJCCJ(3)", "地基沉降量" + Trim(Format(100 * S, "##0.000")) + "厘米");
}

}  // namespace kv::cpt
