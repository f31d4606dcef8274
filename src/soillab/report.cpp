// The calculation report: every formula of a stored sample with its numbers.
#include "soillab/report.h"

#include <vector>

#include "soillab/window.h"

namespace kv::soil {

namespace {

std::string gf(const Value& v) {
  return generalForm(v);
}
std::string gf(int k) {
  return generalForm(static_cast<double>(k));
}
std::string F3(const Value& v) {
  return Format(v, "###0.000");
}
std::string F3(double v) {
  return Format(v, "###0.000");
}

void line(RecordWriter& f, const std::string& text) {
  f.print({{Value(text), 0}});
}

// Rows a count gives, as the loops bound them (the reader let no larger
// count through).
int rowCount(const Value& count, int max) {
  // A count that rowsOf rejects becomes 0, so the loops skip the section instead of indexing past
  // the sample's arrays.
  return rowsOf(count.num(), max).value_or(0);
}

// Both fields stay 0 when no row is confirmed, and the callers store that 0 as the mean.
struct Mean {
  int n = 0;
  double value = 0;
};

// The mean line of confirmed rows: opening, each value and its separator,
// the last two characters dropped, then the count and the mean.
Mean meanLine(RecordWriter& f, const std::string& opening, const std::string& separator,
              const std::vector<double>& rows, bool single) {
  Mean m;
  std::string text = opening;
  double sum = 0;
  for (double v : rows) {
    text += F3(v) + separator;
    sum += v;
    ++m.n;
  }
  // With no confirmed row nothing is printed, and the division and the cut of the last two
  // characters below are never reached.
  if (m.n == 0) return m;
  if (single)
    m.value = singleMean(rows);
  else
    m.value = sum / m.n;
  // Dropping two characters from the separator " + " leaves one blank, which Trim removes; " +"
  // disappears whole. A separator shorter than two characters would lose digits of the last value.
  text = Trim(text.substr(0, text.size() - 2));
  // A single mean is narrowed to float before formatting, the same narrowing the callers apply
  // when they store it, so the report and the sample agree.
  const std::string mean =
      single ? Format(static_cast<float>(m.value), "###0.000") : Format(m.value, "###0.000");
  line(f, text + ") / " + Format(static_cast<double>(m.n), "####") + " = " + mean);
  return m;
}

}  // namespace

// Each section first stores its row results in the sample and then has them averaged from there,
// so a mean must be written after its rows. A row with a zero number is passed over before its
// result is touched and keeps what the sample held.
void Write_Calculate(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed) {
  const int nb = rowCount(s.CountBz, 3), nh = rowCount(s.CountHd, 3), nw = rowCount(s.CountHsl, 6);
  if (s.CountBz.num() > 0) line(f, "比重计算：");
  for (int k = 0; k < nb; ++k) {
    if (isZero(s.BzNo[k])) continue;
    const int j = findPycnometer(s, s.BzNo[k]);
    // The result is stored before the checks, with 0 standing for one that could not be computed.
    // Such a row only loses its printed line; j must be tested before it indexes the library
    // arrays.
    s.BzGs[k] = Value(specificGravity(s, k).value_or(0));
    if (j < 0 || isZero(s.BzGs[k])) continue;
    line(f, "Gs(" + gf(k + 1) + ")=(" + gf(s.BzMass1[k]) + "-" + gf(s.BzpLibEmpty[j]) + ") / (" +
                gf(s.BzMass1[k]) + " - " + gf(s.BzpLibEmpty[j]) + " + " + gf(s.BzpLibFull[j]) +
                " - " + plainText(s.BzMass2[k]) + ")" + " = " + F3(s.BzGs[k]));
  }
  // Without a specific gravity count MeanGs keeps its earlier value, whereas the unit weight and
  // water content means are rewritten on every call, to 0 if nothing is confirmed.
  if (s.CountBz.num() > 0) Write_Gs_Mean(f, s, confirmed);

  if (s.CountHd.num() > 0) line(f, "容重计算：");
  for (int k = 0; k < nh; ++k) {
    if (isZero(s.HdNo[k])) continue;
    const int j = findRing(s, s.HdNo[k]);
    s.HdRho[k] = Value(unitWeight(s, k).value_or(0));
    if (j < 0 || isZero(s.HdRho[k])) continue;
    line(f, "ρ(" + gf(k + 1) + ") = (" + gf(s.HdMass[k]) + " - " + gf(s.HdLibMass[j]) + " ) / " +
                gf(s.HdLibVolume[j]) + " = " + F3(s.HdRho[k]));
  }
  Write_Rho_Mean(f, s, confirmed);

  // Water content rows, natural and of the limits alike.
  auto waterRows = [&](int rows, const auto& no, const auto& wet, const auto& dry, auto& w) {
    for (int k = 0; k < rows; ++k) {
      if (isZero(no[k])) continue;
      const int j = findBox(s, no[k]);
      // w refers to the sample's own array, so this is what Write_W_Mean and Write_Limits read
      // afterwards.
      w[k] = Value(waterContent(s, no[k], wet[k], dry[k]).value_or(0));
      if (j < 0 || isZero(w[k])) continue;
      line(f, "W(" + gf(k + 1) + ") = (" + gf(wet[k]) + " - " + gf(dry[k]) + ") / (" + gf(dry[k]) +
                  " - " + gf(s.LhLibMass[j]) + ")" + " = " + F3(w[k]));
    }
  };
  if (s.CountHsl.num() > 0) line(f, "含水量计算： ");
  waterRows(nw, s.HslNo, s.HslWet, s.HslDry, s.HslW);
  Write_W_Mean(f, s, confirmed);

  if (s.HasLimits.num() > 0) line(f, "塑液限含水量计算：");
  // The limits always have six rows, two for each of the three groups, so no count bounds them.
  waterRows(6, s.SyxNo, s.SyxWet, s.SyxDry, s.SyxW);
  Write_Limits(f, s, confirmed);
}

void Write_Gs_Mean(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed) {
  const Mean m =
      meanLine(f, "G = (", " + ", confirmedValues(s.BzGs.data(), confirmed.bz.data(), 0, 3), false);
  s.MeanGs = Value(m.value);
}

void Write_Rho_Mean(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed) {
  const Mean m =
      meanLine(f, "ρ = (", " +", confirmedValues(s.HdRho.data(), confirmed.hd.data(), 0, 3), true);
  s.MeanRho = Value::single(static_cast<float>(m.value));
}

void Write_W_Mean(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed) {
  const Mean m =
      meanLine(f, "W = (", " + ", confirmedValues(s.HslW.data(), confirmed.hsl.data(), 0, 6), true);
  s.MeanW = Value::single(static_cast<float>(m.value));
}

void Write_Limits(RecordWriter& f, SoilRecord& s, const ConfirmedRows& confirmed) {
  if (isZero(s.HasLimits)) return;
  std::array<float, 3> mean{};
  // Group g takes rows 2g and 2g + 1: the third group, g = 2, averages rows 4 and 5.
  for (int g = 0; g < 3; ++g) {
    const std::vector<double> group =
        confirmedValues(s.SyxW.data(), confirmed.syx.data(), 2 * g, 2);
    mean[static_cast<std::size_t>(g)] =
        static_cast<float>(meanLine(f, "W(" + gf(g + 1) + ") = (", " + ", group, true).value);
  }
  const LimitPoints p = computeLimits(mean, s);
  for (int g = 0; g < 3; ++g) {
    const std::string n = gf(g + 1);
    // The mean is a fraction while x is the logarithm of a percentage, hence the factor 100: a
    // mean of 0.25 prints as lg(25.000) = 1.398. Both points' texts go out as two fields of one
    // record.
    f.print({{Value("x" + n + " = lg(" + F3(100.0 * static_cast<double>(mean[g])) +
                    ") = " + F3(p.x[g])),
              ','},
             {Value("y" + n + " = lg(" + F3(s.ConeH1[g].num() / 2) + " + " +
                    F3(s.ConeH2[g].num() / 2) + ") = " + F3(p.y[g])),
              0}});
  }
  // These texts only show the working; the results beside them come from computeLimits.
  const std::string x0 = F3(p.x0), y0 = F3(p.y0), x3 = F3(p.x[2]), y3 = F3(p.y[2]);
  line(f, "x0 = (" + F3(p.x[0]) + " + " + F3(p.x[1]) + ") / 2" + " = " + x0);
  line(f, "y0 = (" + F3(p.y[0]) + " + " + F3(p.y[1]) + ") / 2" + " = " + y0);
  // Cleared ahead of the two early returns, so a failed fit cannot leave limits from an earlier
  // calculation in the sample.
  s.LimitWL = Value(0);
  s.LimitWP = 0;
  // No line through the points, or no plastic limit penetration: the
  // sample goes on as one without limits.
  if (!p.lineDefined) return;
  line(f, "X = (1.3 - " + y0 + ") * (" + x3 + " - " + x0 + ") / (" + y3 + " - " + y0 + ") + " + x0 +
              " = " + F3(p.X));
  if (!p.hhoDefined) return;
  // The liquid limit is needed here although its own line is printed further down. For WL = 40,
  // hho = 40 / (20.96 - 7.606) = 2.995 and hp = lg(2.995) = 0.476.
  const std::string wl = F3(p.WL);
  line(f, "hho = " + wl + " / (0.524 * " + wl + " - 7.606)" + " = " + F3(p.hho));
  line(f, "hp = lg(" + F3(p.hho) + ") = " + F3(p.hp));
  line(f, "xp = (" + F3(p.hp) + " - " + y0 + ") * (" + x3 + " - " + x0 + ") / (" + y3 + " - " + y0 +
              ") + " + x0 + " = " + F3(p.xp));
  line(f, "液限 Wl = 10 ^ (" + F3(p.X) + ") = " + wl);
  line(f, "塑限 Wp = 10 ^(" + F3(p.xp) + ") = " + F3(p.WP));
  s.LimitWL = Value(p.WL);
  s.LimitWP = static_cast<float>(p.WP);
}

// The means have to be taken over first, since every later step works on the Res fields. Each
// stage then prints only what its check allows, and a failed one leaves the later results cleared.
void Write_Result(RecordWriter& f, SoilRecord& s) {
  takeMeans(s);
  line(f, "塑性指数 IP = " + Format(s.ResWL, "###0.00") + " - " + Format(s.ResWP, "###0.00") +
              " = " + Format(s.ResIP, "###0.00"));
  if (physicalIndices(s)) {
    line(f, "干容重 rd = " + Format(s.ResRho, "##0.000") + " / (1 + " + F3(s.ResW) +
                " / 100) = " + F3(s.ResRd));
    // The remaining indices all need G; without it only the dry unit weight is reported. With G =
    // 2.70, rd = 1.50 and W = 20 %, e = 0.80, n = 44.444, Sr = 67.500 and Wm = 29.630.
    if (!isZero(s.ResG)) {
      const std::string g2 = Format(s.ResG, "###0.00"), e2 = Format(s.ResE, "###0.00");
      line(f, "孔隙比 e =" + g2 + " / " + Format(s.ResRd, "###0.00") + " - 1 = " + e2);
      line(f, "孔隙率 n = 100 * " + e2 + " / (1 + " + e2 + ") = " + F3(s.ResN));
      line(f, "饱和度 Sr = " + g2 + " * " + Format(s.ResW, "###0.00") + " / " + e2 + " = " +
                  F3(s.ResSr));
      line(f, "饱和含水率 Wm = 100 * " + F3(s.ResE) + " / " + F3(s.ResG) + " = " + F3(s.ResWm));
    }
  }
  // Reset before the limits are checked, so a sample without usable limits keeps no name, state or
  // index from an earlier run. The reset must stay ahead of consistency and cone76.
  s.ResWc = 0;
  s.ResIL = Value(0);
  s.SoilClass = Value(std::string());
  s.SoilState.clear();
  if (!limitsUsable(s)) return;
  const bool consistent = consistency(s);
  // Known before the name line: without IL76 the sample has no name either.
  const bool il76 = cone76(s);
  // With WL = 40, WP = 20 and W = 25, Wc = 15 / 20 = 0.750 and iL = 0.250.
  if (consistent) {
    const std::string wc = Format(s.ResWc, "###0.000");
    line(f, "稠度系数 Wc = (" + F3(s.ResWL) + " - " + F3(s.ResW) + ") / (" + F3(s.ResWL) + " - " +
                F3(s.ResWP) + ") = " + wc);
    line(f, "液性指数 iL = 1 - " + wc + " = " + F3(s.ResIL));
  }
  if (consistent && il76) {
    s.SoilClass = Value(soilClassOf(s.ResWL.num(), s.ResIP.num()));
    line(f, "土壤名称：" + s.SoilClass.str());
  }
  // The converted limits are printed even when no IL(76) follows. WL = 40 and IP = 20 give 33.100
  // and 13.160, and W = 25 then gives IL(76) = 1 - 8.1 / 13.16 = 0.384.
  line(f, "土壤塑限、液限76g锥指标：");
  line(f, "WL(76) = 6.3 + 0.67 * " + F3(s.ResWL) + " = " + F3(s.ResWL76));
  line(f, "Ip(76) = 0.68 * " + F3(s.ResIP) + " - 0.44" + " = " + F3(s.ResIP76));
  if (!il76) return;
  line(f, "IL(76) = 1 - (" + F3(s.ResWL76) + " - " + F3(s.ResW) + ") / " + F3(s.ResIP76) + " = " +
              F3(s.ResIL76));
  // An inconsistent sample still shows its IL(76), but gets neither a name nor a state.
  if (!consistent) return;
  s.SoilState = soilStateOf(s.ResIL76.num());
  line(f, "土壤状态：" + s.SoilState);
}

std::string SoilWindow::reportName(const std::string& summaryPath) {
  return besideSummary(summaryPath, ".OUT");
}

std::string SoilWindow::pagesName(const std::string& summaryPath) {
  return besideSummary(summaryPath, ".PDF");
}

// Replaces the last four characters of the summary's path with the extension, so "/data/ab.sum"
// gives "/data/AB.OUT". An empty result means no name can be formed.
std::string SoilWindow::besideSummary(const std::string& summaryPath, const char* extension) {
  // Characters, not bytes: a name may hold Chinese characters.
  std::vector<std::size_t> starts;
  // In UTF-8 every byte after a character's first has the form 10xxxxxx, so starts collects the
  // byte offset at which each character begins.
  for (std::size_t i = 0; i < summaryPath.size(); ++i)
    if ((static_cast<unsigned char>(summaryPath[i]) & 0xC0) != 0x80) starts.push_back(i);
  if (starts.size() < 4) return {};
  const std::size_t cut = starts[starts.size() - 4];
  // The four characters are the extension's: a cut into the folder part or
  // through the whole file name would put the report elsewhere.
  const std::size_t slash = summaryPath.find_last_of('/');
  if (slash != std::string::npos && slash + 1 >= cut) return {};
  std::string base = Trim(summaryPath.substr(0, cut));
  // Trimming can use up a file name made of blanks, leaving nothing or just the folder.
  if (base.empty() || base.back() == '/') return {};
  // Only the file name is upper-cased: folders keep their case on this system.
  const std::size_t nameStart = base.find_last_of('/') + 1;  // npos + 1 is 0
  base = base.substr(0, nameStart) + UCase(base.substr(nameStart));
  return base + extension;
}

}  // namespace kv::soil
