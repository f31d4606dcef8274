#include "site/statistics.h"

namespace kv::site {}  // namespace kv::site
