#include "site/soil_codes.h"

namespace kv::site {}  // namespace kv::site
