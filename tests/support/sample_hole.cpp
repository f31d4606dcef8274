/*
 * Builds a CptState in three stages: the one-argument overload fills header, readings and layers,
 * the wording overload calls it and adds the sheet's texts, and the holeNo overload calls that one
 * and adds two calculated tables. Each call returns a new state by value, so a test can change its
 * own without touching another's.
 */
#include "support/sample_hole.h"

#include <cmath>

namespace kv::cpt::testing {

double smoothReading(int tenth) {
  // The sine takes radians, so one wave spans about 38 readings; tenth 6 gives 120 + 75.7 + 24,
  // rounded to 220.
  return std::round(120 + 90 * std::sin(tenth / 6.0) + 4 * tenth);
}

double steppedReading(int tenth) {
  // Rises by 4, then drops by 3 at each multiple of 7: 24 at tenth 6, 21 at tenth 7.
  return 3 * tenth + tenth % 7;
}

CptState sampleHole(const SampleHole& sample) {
  CptState s;
  s.HoleNo = sample.holeNo;
  s.HoleLocation = sample.location;
  s.HoleElevation = sample.elevation;
  s.HoleDate = sample.date;
  s.HoleDepth = sample.depth;
  s.ProbeFactor = 1;
  s.CompiledBy = sample.compiledBy;
  s.CheckedBy = sample.checkedBy;
  for (int i = 1; i <= sample.readings; ++i) s.PsSeries[i] = sample.reading(i);
  s.LayerCount = static_cast<double>(sample.layers.size());
  for (std::size_t l = 0; l < sample.layers.size(); ++l) {
    // The state's tables count from 1, the sample's vector from 0.
    s.LayerDepth[l + 1] = sample.layers[l].first;
    s.LayerPs[l + 1] = sample.layers[l].second;
  }
  return s;
}

CptState sampleHole(const SampleHole& sample, const SheetWording& wording) {
  CptState s = sampleHole(sample);
  s.SheetTitle1 = wording.title1;
  s.SheetTitle2 = wording.title2;
  // Paired with wording.labels by index, so both orders must change together.
  Value* const labels[] = {&s.SheetLabelHoleNo,      &s.SheetLabelLocation,
                           &s.SheetLabelElevation,   &s.SheetLabelDate,
                           &s.SheetLabelProbeFactor, &s.SheetLabelDepth,
                           &s.SheetLabelCompiledBy,  &s.SheetLabelCheckedBy};
  for (std::size_t i = 0; i < wording.labels.size(); ++i) *labels[i] = wording.labels[i];
  std::array<Value, 4>* const heads[] = {&s.SheetColumnHead1, &s.SheetColumnHead2,
                                         &s.SheetColumnHead3, &s.SheetColumnHead4,
                                         &s.SheetColumnHead5, &s.SheetColumnHead6};
  for (std::size_t i = 0; i < wording.heads.size(); ++i) *heads[i] = wording.heads[i];
  s.SheetNote = wording.note;
  s.SheetModeFlag = wording.modeFlag;
  return s;
}

CptState sampleHole(const char* holeNo) {
  SampleHole sample;
  sample.holeNo = holeNo;
  CptState s = sampleHole(sample, SheetWording{});
  for (int i = 1; i <= 60; ++i) {
    // Row 1 holds 1.4 and 23, row 60 holds 54.5 and 200; the rows run past the default 53
    // readings.
    s.BearingTable[i] = 0.5 + 0.9 * i;
    s.ModulusTable[i] = static_cast<float>(20 + 3 * i);
  }
  return s;
}

}  // namespace kv::cpt::testing
