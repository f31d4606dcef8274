#!/usr/bin/env bash
# Builds Korvane and starts it with the sample program folder beside the binary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target korvane
exec ./build/src/qtui/korvane "$@"
