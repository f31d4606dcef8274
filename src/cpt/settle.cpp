/*
 * Sums the compression of a hole's layers under a strip load that spreads with depth, using moduli
 * looked up by mean Ps. The table is read first and the layer means must already be set, since the
 * whole-number Ps of a layer is its row index. A malformed table throws, while a calculation that
 * cannot finish returns its reason in the outcome.
 */
#include "cpt/settle.h"

#include <cmath>
#include <limits>

#include "cpt/layer_tenths.h"
#include "textio/textfile.h"

namespace kv::cpt {

SettlementTable readSettlementTable(const std::string& path) {
  SettlementTable table{};
  TextReader in(path);
  while (!in.eof()) {
    // Taken before the first read, so the loop below can tell when the reader has moved to another
    // line.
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
      // Counting goes on past 8 without storing, so a long line is refused without overrunning the
      // row.
      if (++fields <= 8) row[fields] = v.num();
    } while (in.line() == line && !in.eof());
    if (fields == 1 && blank) continue;
    if (fields < 8)
      throw ReadError(path, line, "本行只有" + std::to_string(fields) + "个数，每行应有8个数");
    if (fields > 8) throw ReadError(path, line, "本行多于8个数，每行应有8个数");
    const double r = row[1] * 10;
    // The range is tested before rounding, which has no result for huge values; the negation also
    // refuses NaN.
    if (!(r >= -0.5 && r <= kSettlementRows + 0.5) || RoundEven(r) < 0 ||
        RoundEven(r) > kSettlementRows)
      throw ReadError(path, line, "Ps值超出0～6.0MPa的范围");
    // A repeated Ps replaces the earlier row; rows the file lacks stay zero.
    table[RoundEven(r)] = row;
  }
  return table;
}

SettlementOutcome settle(CptState& s, const SettlementTable& table, const SettlementSteps& steps) {
  auto stop = [](std::string why) { return SettlementOutcome{0, std::move(why)}; };
  double S = 0;
  // A count that rounds (halves to even) past the state's layers is said so
  // rather than limited.
  if (s.LayerCount.num() > kMaxLayers + 0.5) return stop("分层数超过40层");
  const int layers = wholeLayerCount(s.LayerCount);
  bool narrow = false;
  for (int i = 1; i <= layers && !narrow; ++i) {
    if (steps.beforeLayer) steps.beforeLayer();
    const double ps = s.LayerPs[i].num();
    if (!(ps >= 0 && ps <= kSettlementRows))  // also a mean that is no number
      return stop("第" + std::to_string(i) + "层的平均Ps值" + Trim(signedForm(ps)) +
                  "超出0～60（0～6.0MPa）的范围");
    const int c = static_cast<int>(RoundEven(ps));
    double es = table[c][2];
    // A zero in column 1 marks a row the file did not fill; a Ps of 0 lands here too.
    if (table[c][1] == 0) es = static_cast<double>(s.ModulusTable[c] * 100.0f);

    const SettlementInputs in = steps.inputs(i);
    s.Fijc = Value(Val(in.angle));
    const double pressure = Val(in.pressure);
    if (!(std::fabs(pressure) <= std::numeric_limits<float>::max()))
      return stop("基底压力" + clipForMessage(Trim(in.pressure)) + "超出单精度数的范围");
    s.Pijc = static_cast<float>(pressure);
    s.Bjc = Value(Val(in.width));
    const double theta = 4 * std::atan(1.0) * (s.Fijc.num() / 180);

    const double top = s.LayerDepth[i - 1].num();
    const double h = s.LayerDepth[i].num() - top;
    // Steps stay under 2.5 m: a 6 m layer gives Int(2.4) + 1 = 3 steps of 2 m.
    const int n = h < 2.5 ? 1 : static_cast<int>(Int(h / 2.5)) + 1;
    const float t = static_cast<float>(h / n);
    for (int j = 1; j <= n; ++j) {
      const double z = top + h * j / n;
      const double p = s.Bjc.num() * static_cast<double>(s.Pijc);
      // Width 2 at 45 degrees and z = 3 spreads to 2 + 2 x 3 = 8.
      const double b = s.Bjc.num() + 2 * z * std::tan(theta);
      if (b < 0.15) {
        // Ends the whole sum, not just this layer; what was added so far is returned as the
        // result.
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
  return {S, {}};
}

std::string settlementCaption(double metres) {
  return "地基沉降量" + Trim(Format(100 * metres, "##0.000")) + "厘米";
}

}  // namespace kv::cpt
