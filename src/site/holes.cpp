#include "site/holes.h"

namespace kv::site {}  // namespace kv::site
