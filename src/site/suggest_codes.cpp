#include "site/suggest_codes.h"

namespace kv::site {}  // namespace kv::site
