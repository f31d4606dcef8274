// The soil-test window's state record: the file heading, the current sample,
// the calibration libraries, the means and the derived results. The window's
// procedures read and write these fields directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "textio/value.h"

namespace kv::soil {

constexpr int kLibSize = 501;    // pycnometer and ring-knife tables 0..500
constexpr int kLibSearch = 500;  // searched 0..499
constexpr int kLhSize = 1001;    // weighing-box table 0..1000
constexpr int kLhSearch = 1000;  // searched 0..999

struct SoilRecord {
  // Files and file heading.
  Value BzpFile, HdFile, LhFile, DataFile;
  Value HeadTitle, HeadItem2, HeadItem3;
  Value SummaryFile;

  // Current sample.
  Value SampleSite, SampleDepth, SampleNo;
  Value CountBz, CountHd, CountHsl, HasLimits;

  // Test rows.
  std::array<Value, 4> BzNo{}, BzMass1{}, BzMass2{}, BzGs{};
  std::array<Value, 4> HdNo{}, HdMass{}, HdRho{};
  std::array<Value, 7> HslNo{}, HslWet{}, HslDry{}, HslW{};
  std::array<Value, 7> SyxNo{}, SyxWet{}, SyxDry{}, SyxW{};
  std::array<Value, 4> ConeH1{}, ConeH2{};

  // Calibration libraries.
  std::array<Value, kLibSize> BzpLibNo{}, BzpLibFull{}, BzpLibEmpty{};
  std::array<Value, kLibSize> HdLibNo{}, HdLibMass{}, HdLibVolume{};
  std::array<std::int16_t, kLhSize> LhLibNo{};
  std::array<Value, kLhSize> LhLibMass{};

  // Means and results.
  Value MeanGs, MeanRho, MeanW;
  Value LimitWL;
  float LimitWP = 0;
  Value ResG, ResRho, ResW, ResWL, ResWP, ResIP, ResIL, ResRd, ResE, ResN, ResSr, ResWm, ResRl;
  Value ResWL76, ResIP76, ResIL76;
  float ResWc = 0;
  Value SoilClass;
  std::string SoilState;
  std::int16_t MenuClicks = 0;
};

}  // namespace kv::soil
