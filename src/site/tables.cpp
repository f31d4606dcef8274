#include "site/tables.h"

namespace kv::site {}  // namespace kv::site
