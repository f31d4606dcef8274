// Calculate_Sample, the check frame's rows, the means and the cone limits.
#include "soillab/controls.h"
#include "soillab/window.h"

namespace kv::soil {

namespace {

// A row without a result becomes the number 0, which fillRow's isZero test treats as no value, so
// a failed calculation leaves that row blank, unticked and disabled.
Value rowValue(std::optional<double> v) {
  return Value(v.value_or(0));
}

}  // namespace

// Reads the form afresh on each call, so the means, the limits and the plots follow the ticks as
// they stand at that moment. The length of each bool array drives the loop: 3 for bz and hd, 6 for
// hsl and syx.
ConfirmedRows SoilWindow::confirmedRows() const {
  const auto confirmed = [this](const ArrayKey<ControlKind::CheckBox>& chk, auto& rows) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const Control& c = form_.at(chk[static_cast<int>(k)]);
      // A ticked box that is disabled does not count, because its row has no value to confirm.
      rows[k] = c.enabled && c.checked;
    }
  };
  ConfirmedRows rows;
  confirmed(ctl::chkbz, rows.bz);
  confirmed(ctl::chkhd, rows.hd);
  confirmed(ctl::chkhsl, rows.hsl);
  confirmed(ctl::chksyx, rows.syx);
  return rows;
}

// A row ends in one of three states. Without a container number everything is cleared; with a
// number but no value the caption stays while all three controls are disabled; with both, the
// value is shown, enabled and ticked. Recalculating therefore ticks every valued row again, also
// one the user had unticked.
void SoilWindow::fillRow(const ctl::TestRows& test, int k, const Value& no, const Value& value,
                         double scale, const std::string& caption) {
  const ControlId txt = test.value[k], chk = test.confirm[k], lbl = test.label[k];
  const bool numbered = !isZero(no);
  const bool valued = numbered && !isZero(value);
  // The scale touches only the displayed text: a stored fraction of 0.2534 with scale 100 shows as
  // 25.3400, and the record keeps 0.2534.
  form_.setText(txt, valued ? Format(scale * value.num(), "##0.0000") : std::string());
  form_.setChecked(chk, valued);
  form_.setCaption(lbl, numbered ? caption : std::string());
  for (const ControlId& key : {txt, lbl, chk}) form_.setEnabled(key, valued);
}

// Clear_Sample runs before Read_Sample, so a failed read returns false with the clearing already
// done. All row values are computed into the record first and only then shown by fillRow.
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
    fillRow(ctl::bzRows, k, s.BzNo[k], s.BzGs[k], 1, "比重瓶编号" + generalForm(s.BzNo[k]));
  for (int k = 0; k < 3; ++k)
    fillRow(ctl::hdRows, k, s.HdNo[k], s.HdRho[k], 1, "环刀编号" + signedForm(s.HdNo[k]));
  for (int k = 0; k < 6; ++k)
    fillRow(ctl::hslRows, k, s.HslNo[k], s.HslW[k], 100, "铝盒编号" + generalForm(s.HslNo[k]));
  for (int k = 0; k < 6; ++k)
    fillRow(ctl::syxRows, k, s.SyxNo[k], s.SyxW[k], 100, "铝盒编号" + generalForm(s.SyxNo[k]));
  // The penetration readings belong to a cone group, not to a row, so there are three pairs for
  // the six syx rows.
  if (!isZero(s.HasLimits)) {
    for (int g = 0; g < 3; ++g) {
      form_.setCaption(ctl::lblsyxh1[g], plainText(s.ConeH1[g]));
      form_.setCaption(ctl::lblsyxh2[g], plainText(s.ConeH2[g]));
    }
  }
  return true;
}

void SoilWindow::showMean(const std::vector<double>& rows, Value& mean,
                          Key<ControlKind::Label> label, const std::string& prefix, float scale) {
  if (rows.empty()) {
    mean = Value::single(0);
    form_.setCaption(label, prefix + "0.00");
    return;
  }
  const float m = singleMean(rows);
  mean = Value::single(m);
  form_.setCaption(label, prefix + Format(scale * m, "##0.00"));
}

// The temporary from confirmedRows() lives until the end of the whole call, which keeps bz.data()
// valid while confirmedValues reads it. Storing that pointer in a variable first would leave it
// dangling.
void SoilWindow::Mean_Gs() {
  showMean(confirmedValues(st_.BzGs.data(), confirmedRows().bz.data(), 0, 3), st_.MeanGs,
           ctl::lblbz_g, "G=", 1);
}

void SoilWindow::Mean_Rho() {
  showMean(confirmedValues(st_.HdRho.data(), confirmedRows().hd.data(), 0, 3), st_.MeanRho,
           ctl::lblhd_r, "R=", 1);
}

void SoilWindow::Mean_W() {
  // The label in percent, the mean a fraction.
  showMean(confirmedValues(st_.HslW.data(), confirmedRows().hsl.data(), 0, 6), st_.MeanW,
           ctl::lblhsl_w, "W=", 100);
}

void SoilWindow::Calculate_Limits() {
  if (isZero(st_.HasLimits)) return;
  const LimitPoints p = computeLimits(coneGroupMeans(st_, confirmedRows().syx), st_);
  // Besides a flat line, a WL with 0.524 * WL equal to 7.606, about 14.52, also counts as
  // undefined.
  if (!p.defined()) {
    // No line through the points: the sample counts as one without limits.
    st_.LimitWL = Value(0);
    // HasLimits itself stays set, which lets the results page tell a limit test that failed from a
    // sample that had none.
    st_.LimitWP = 0;
    form_.setCaption(ctl::lblsyx_w, kLimitsResetCaption);
    return;
  }
  form_.setCaption(ctl::lblsyx_w,
                   "WL=" + Format(p.WL, "##0.00") + "    WP=" + Format(p.WP, "##0.00"));
  st_.LimitWL = Value(p.WL);
  // The caption is formatted from the doubles, while the record keeps WP only in single precision.
  st_.LimitWP = static_cast<float>(p.WP);
}

SoilPlotState SoilWindow::plotState() const {
  SoilPlotState p{st_};
  // Enabled alone decides whether a row is drawn, so a valued row the user unticked still appears,
  // as an unfilled mark.
  for (std::size_t k = 0; k < 6; ++k)
    p.rowShown[k] = form_.at(ctl::chksyx[static_cast<int>(k)]).enabled;
  p.rowConfirmed = confirmedRows().syx;
  return p;
}

}  // namespace kv::soil
