#include "qtui/file_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::qtui {
namespace {

TEST(FileFilters, PairsBecomeQtNameFiltersInOrderWithCaseTwins) {
  struct Case {
    std::string filter;
    QStringList expected;
  };
  const std::vector<Case> cases = {
      {"原始数据(*.DAT)|*.DAT|全部文件(*.*)|*.*",
       {QStringLiteral("原始数据(*.DAT) (*.DAT *.dat)"), QStringLiteral("全部文件(*.*) (*)")}},
      {"结果文件(*.RLT)|*.RLT", {QStringLiteral("结果文件(*.RLT) (*.RLT *.rlt)")}},
      // Several patterns of one entry; a lower-case pattern has no twin.
      {"数据(*.DAT;*.RLT)|*.DAT;*.rlt", {QStringLiteral("数据(*.DAT;*.RLT) (*.DAT *.dat *.rlt)")}},
      {"汇总(*.CSV)|*.CSV|", {QStringLiteral("汇总(*.CSV) (*.CSV *.csv)")}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    EXPECT_EQ(nameFilters(c.filter), c.expected);
  }
}

TEST(FileFilters, DefaultSuffixDropsTheWildcardAndDot) {
  const std::vector<std::pair<std::string, QString>> cases = {
      {"DAT", QStringLiteral("DAT")},
      {"*.CSV", QStringLiteral("CSV")},
      {".RLT", QStringLiteral("RLT")},
      {"*.*", QString()},
      {"*", QString()},
      {"", QString()},
  };
  for (const auto& [ext, expected] : cases) EXPECT_EQ(defaultSuffix(ext), expected) << ext;
}

}  // namespace
}  // namespace kv::qtui
