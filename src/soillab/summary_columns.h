// The column names of the summary file's fourth heading row, one per cell of
// a data row: what the soil window writes and what the site reads back.
#pragma once

#include <array>

namespace kv::soil {

inline constexpr std::array<const char*, 20> kSummaryColumns = {
    "取样位置", "试样号",  "取样深度",   "比重",       "天然W",      "饱和Wmax", "天然r",
    "干rd",     "液限WL",  "塑限Wp",     "塑性指数Ip", "液性指数IL", "WL(76)",   "IP(76)",
    "孔隙率n",  "孔隙比e", "稠度系数Wc", "饱和度Sr",   "土壤分类",   "土壤状态"};
// The title of the first heading row.
inline constexpr const char* kSummaryTitle = "土工试验综合成果汇总表";

}  // namespace kv::soil
