#!/usr/bin/env bash
# Builds Korvane, stages it as an installed program under build/stage and
# starts it there. Its program folder is build/stage/home/Korvane: the
# installed defaults and sample files only, kept from run to run like an
# office's own folder (delete it to start from the defaults again).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
# Everything the install step below installs: the default targets, so that a
# program or tool added to the install rules is built without a change here.
cmake --build --preset default
stage="$PWD/build/stage"
rm -rf "$stage/bin" "$stage/share"
cmake --install build --prefix "$stage" >/dev/null
export XDG_DATA_HOME="$stage/home"
exec "$stage/bin/korvane" "$@"
