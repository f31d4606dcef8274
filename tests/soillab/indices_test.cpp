#include <gtest/gtest.h>

#include "soillab/calc.h"

namespace kv::soil {
namespace {

// The means and limits of the worked example: G 2.70, r 1.90, w 30 %,
// WL 41.14, WP 24.40.
SoilRecord example() {
  SoilRecord s;
  s.MeanGs = Value::single(2.70f);
  s.MeanRho = Value::single(1.90f);
  s.MeanW = Value::single(0.30f);
  s.LimitWL = Value(41.14);
  s.LimitWP = 24.40f;
  s.HasLimits = Value(1);
  return s;
}

TEST(Indices, WorkedExample) {
  SoilRecord s = example();
  EXPECT_TRUE(Derive_Indices(s));
  struct Row {
    const char* name;
    const Value& v;
    const char* pattern;
    const char* want;
  } rows[] = {
      {"rd", s.ResRd, "0.0000", "1.4615"},    {"e", s.ResE, "0.0000", "0.8474"},
      {"n", s.ResN, "0.00", "45.87"},         {"Sr", s.ResSr, "0.00", "95.59"},
      {"Wm", s.ResWm, "0.00", "31.38"},       {"rl", s.ResRl, "0.0000", "0.9202"},
      {"Ip", s.ResIP, "0.00", "16.74"},       {"IL", s.ResIL, "0.0000", "0.3345"},
      {"WL76", s.ResWL76, "0.000", "33.864"}, {"Ip76", s.ResIP76, "0.000", "10.943"},
      {"IL76", s.ResIL76, "0.000", "0.647"},
  };
  for (const Row& r : rows) EXPECT_EQ(Format(r.v, r.pattern), r.want) << r.name;
  EXPECT_EQ(Format(s.ResWc, "0.0000"), "0.6655");
  EXPECT_TRUE(s.ResIL.isSingle());
  // The single 0.30 is 0.300000012; times 100 in single precision that is
  // 30.0000019, one single step above 30 (in double it would be 30.0000012).
  EXPECT_EQ(s.ResW, Value::single(30.000002f));
  EXPECT_EQ(s.SoilClass, Value("低液限粘土CL"));
  EXPECT_EQ(s.SoilState, "可塑");
}

TEST(Indices, ClassBoundaries) {
  struct Case {
    double wl, ip;
    const char* want;
  } cases[] = {
      {50, 25, "高液限粘土CH"},   {49.99, 25, "低液限粘土CL"},
      {30, 10, "低液限粘土CL"},  // Ip exactly 10, above the A line (7.3)
      {30, 9.99, "低液限粉土ML"}, {70, 0.73 * (70 - 20), "高液限粉土MH"},  // on the A line
      {70, 36.6, "高液限粘土CH"},
  };
  for (const Case& c : cases) EXPECT_EQ(soilClassOf(c.wl, c.ip), c.want) << c.wl << " " << c.ip;
}

TEST(Indices, StateBoundaries) {
  struct Case {
    double il76;
    const char* want;
  } cases[] = {{-0.0001, "坚硬"}, {0, "硬塑"},      {0.25, "硬塑"}, {0.2501, "可塑"},
               {0.75, "可塑"},    {0.7501, "软塑"}, {1, "软塑"},    {1.0001, "流塑"}};
  for (const Case& c : cases) EXPECT_EQ(soilStateOf(c.il76), c.want) << c.il76;
}

TEST(Indices, MissingInputsGiveMissingResults) {
  {  // w without unit weight: no physical indices, the limit part still runs
    SoilRecord s = example();
    s.MeanRho = Value::single(0);
    EXPECT_TRUE(Derive_Indices(s));
    for (const Value* v : {&s.ResRd, &s.ResE, &s.ResN, &s.ResSr, &s.ResWm, &s.ResRl})
      EXPECT_EQ(v->num(), 0);
    EXPECT_EQ(s.SoilClass, Value("低液限粘土CL"));
  }
  {  // no specific gravity: rd only
    SoilRecord s = example();
    s.MeanGs = Value::single(0);
    Derive_Indices(s);
    EXPECT_EQ(Format(s.ResRd, "0.0000"), "1.4615");
    EXPECT_EQ(s.ResE.num(), 0);
  }
  for (double wl : {0.0, 1.0}) {  // limits not found
    SoilRecord s = example();
    s.ResWL76 = Value(99.0);
    s.LimitWL = Value(wl);
    s.LimitWP = static_cast<float>(wl);
    EXPECT_FALSE(Derive_Indices(s));
    EXPECT_EQ(s.ResWc, 0.0f);
    EXPECT_EQ(s.SoilClass, Value(std::string()));
    EXPECT_EQ(s.SoilState, "");
    EXPECT_EQ(s.ResWL76, Value(99.0));  // kept from before
  }
  {  // a sample without limit data
    SoilRecord s = example();
    s.HasLimits = Value(0);
    EXPECT_FALSE(Derive_Indices(s));
    EXPECT_EQ(s.SoilState, "");
  }
}

TEST(Indices, ZeroDivisorsLeaveTheirResultsAtZero) {
  {  // WL = WP: no Wc, IL, name or state; the 76 g values are still derived
    SoilRecord s = example();
    s.LimitWL = Value(static_cast<double>(24.40f));
    EXPECT_FALSE(Derive_Indices(s));
    EXPECT_EQ(s.ResWc, 0.0f);
    EXPECT_EQ(s.ResIL.num(), 0);
    EXPECT_EQ(s.SoilClass, Value(std::string()));
    EXPECT_EQ(s.SoilState, "");
    EXPECT_EQ(Format(s.ResWL76, "0.000"), "22.648");  // 6.3 + 0.67 * 24.40
  }
  {  // Ip76 = 0: IL76 stays 0
    SoilRecord s = example();
    s.ResIP = Value(0.6470588235294117);  // 0.68 * Ip - 0.44 is exactly 0
    s.ResIL76 = Value(5.0);
    EXPECT_FALSE(cone76(s));
    EXPECT_EQ(s.ResIP76.num(), 0);
    EXPECT_EQ(s.ResIL76.num(), 0);
  }
  {  // the same through the derivation: no name and no state either
    SoilRecord s = example();
    s.LimitWL = Value(2.6470588235294117);  // Ip = WL - 2 gives 0.68 * Ip - 0.44 = 0
    s.LimitWP = 2.0f;
    s.ResIL76 = Value(5.0);
    EXPECT_FALSE(Derive_Indices(s));
    EXPECT_EQ(s.ResIP76.num(), 0);
    EXPECT_EQ(s.ResIL76.num(), 0);
    EXPECT_NE(s.ResWc, 0.0f);
    EXPECT_EQ(s.SoilClass, Value(std::string()));
    EXPECT_EQ(s.SoilState, "");
  }
  {  // void ratio 0: Sr and the submerged unit weight 0
    SoilRecord s = example();
    s.MeanGs = Value(1.90f / (1 + (100.0f * 0.30f) / 100.0));
    Derive_Indices(s);
    EXPECT_EQ(s.ResE.num(), 0);
    EXPECT_EQ(s.ResSr.num(), 0);
    EXPECT_EQ(s.ResRl.num(), 0);
    EXPECT_EQ(s.ResWm.num(), 0);
  }
}

}  // namespace
}  // namespace kv::soil
