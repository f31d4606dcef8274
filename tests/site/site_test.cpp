#include <gtest/gtest.h>

#include "site/codes.h"

namespace kv::site {
namespace {

TEST(SiteCodes, CodesFileBesideResultFile) {
  EXPECT_EQ(codesFileName("/data/K12.RLT"), "/data/K12.LYR");
  EXPECT_EQ(codesFileName("k12.rlt"), "k12.lyr");
}

}  // namespace
}  // namespace kv::site
