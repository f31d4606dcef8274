#include "soil_harness.h"
