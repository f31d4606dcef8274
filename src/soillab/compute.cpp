// Calculate_Sample, the check frame's rows, the means and the cone limits.
#include "soillab/window.h"

namespace kv::soil {

namespace {

const char* const kResetLimitsLabel = "WL=  WP=";

std::string numberText(const Value& v) {
  return v.isNumber() ? generalForm(v) : v.str();
}

Value rowValue(std::optional<double> v) {
  return Value(v.value_or(0));
}

}  // namespace

bool SoilWindow::confirmed(const std::string& name, int k) const {
  const Control& c = form_.at(name, k);
  return c.enabled && c.checked;
}

void SoilWindow::fillRow(const std::string& test, int k, const Value& no, const Value& value,
                         double scale, const std::string& caption) {
  const std::string txt = controlKey("txt" + test, k), chk = controlKey("chk" + test, k),
                    lbl = controlKey("lbl" + test, k);
  const bool numbered = !isZero(no);
  const bool valued = numbered && !isZero(value);
  form_.setText(txt, valued ? Format(scale * value.num(), "##0.0000") : std::string());
  form_.setChecked(chk, valued);
  form_.setCaption(lbl, numbered ? caption : std::string());
  for (const std::string& key : {txt, lbl, chk}) form_.setEnabled(key, valued);
}

bool SoilWindow::Calculate_Sample() {
  Clear_Sample();
  if (!Read_Sample()) return false;
  SoilRecord& s = st_;
  for (int k = 0; k < 3; ++k)
    if (!isZero(s.BzNo[k])) s.BzGs[k] = rowValue(specificGravity(s, k));
  for (int k = 0; k < 3; ++k)
    if (!isZero(s.HdNo[k])) s.HdRho[k] = rowValue(unitWeight(s, k));
  for (int k = 0; k < 6; ++k)
    if (!isZero(s.HslNo[k]))
      s.HslW[k] = rowValue(waterContent(s, s.HslNo[k], s.HslWet[k], s.HslDry[k]));
  for (int k = 0; k < 6; ++k)
    if (!isZero(s.SyxNo[k]))
      s.SyxW[k] = rowValue(waterContent(s, s.SyxNo[k], s.SyxWet[k], s.SyxDry[k]));

  for (int k = 0; k < 3; ++k)
    fillRow("bz", k, s.BzNo[k], s.BzGs[k], 1, "比重瓶编号" + numberText(s.BzNo[k]));
  for (int k = 0; k < 3; ++k)
    fillRow("hd", k, s.HdNo[k], s.HdRho[k], 1, "环刀编号" + signedForm(s.HdNo[k]));
  for (int k = 0; k < 6; ++k)
    fillRow("hsl", k, s.HslNo[k], s.HslW[k], 100, "铝盒编号" + numberText(s.HslNo[k]));
  for (int k = 0; k < 6; ++k)
    fillRow("syx", k, s.SyxNo[k], s.SyxW[k], 100, "铝盒编号" + numberText(s.SyxNo[k]));
  if (!isZero(s.HasLimits)) {
    for (int g = 0; g < 3; ++g) {
      form_.setCaption(controlKey("lblsyxh1", g), plainText(s.ConeH1[g]));
      form_.setCaption(controlKey("lblsyxh2", g), plainText(s.ConeH2[g]));
    }
  }
  return true;
}

void SoilWindow::Mean_Gs() {
  float sum = 0;
  int n = 0;
  for (int k = 0; k < 3; ++k)
    if (confirmed("chkbz", k)) sum = addSingle(sum, st_.BzGs[k].num()), ++n;
  if (n == 0) {
    st_.MeanGs = Value::single(0);
    form_.setCaption("lblbz_g", "G=0.00");
    return;
  }
  const float mean = sum / static_cast<float>(n);
  st_.MeanGs = Value::single(mean);
  form_.setCaption("lblbz_g", "G=" + Format(mean, "##0.00"));
}

void SoilWindow::Mean_Rho() {
  float sum = 0;
  int n = 0;
  for (int k = 0; k < 3; ++k)
    if (confirmed("chkhd", k)) sum = addSingle(sum, st_.HdRho[k].num()), ++n;
  if (n == 0) {
    st_.MeanRho = Value::single(0);
    form_.setCaption("lblhd_r", "R=0.00");
    return;
  }
  const float mean = sum / static_cast<float>(n);
  st_.MeanRho = Value::single(mean);
  form_.setCaption("lblhd_r", "R=" + Format(mean, "##0.00"));
}

void SoilWindow::Mean_W() {
  float sum = 0;
  int n = 0;
  for (int k = 0; k < 6; ++k)
    if (confirmed("chkhsl", k)) sum = addSingle(sum, st_.HslW[k].num()), ++n;
  if (n == 0) {
    st_.MeanW = Value::single(0);
    form_.setCaption("lblhsl_w", "W=0.00");
    return;
  }
  st_.MeanW = Value::single(sum / static_cast<float>(n));
  const float percent = 100.0f * sum / static_cast<float>(n);
  form_.setCaption("lblhsl_w", "W=" + Format(percent, "##0.00"));
}

void SoilWindow::Calculate_Limits() {
  if (isZero(st_.HasLimits)) return;
  std::array<float, 3> mean{};
  for (int g = 0; g < 3; ++g) {
    float sum = 0;
    int n = 0;
    for (int k : {2 * g, 2 * g + 1})
      if (confirmed("chksyx", k)) sum = addSingle(sum, st_.SyxW[k].num()), ++n;
    mean[g] = n ? sum / static_cast<float>(n) : 0.0f;
  }
  const LimitPoints p = computeLimits(mean, st_);
  if (!p.defined()) {
    // No line through the points: the sample counts as one without limits.
    st_.LimitWL = Value(0);
    st_.LimitWP = 0;
    form_.setCaption("lblsyx_w", kResetLimitsLabel);
    return;
  }
  form_.setCaption("lblsyx_w", "WL=" + Format(p.WL, "##0.00") + "    WP=" + Format(p.WP, "##0.00"));
  st_.LimitWL = Value(p.WL);
  st_.LimitWP = static_cast<float>(p.WP);
}

}  // namespace kv::soil
