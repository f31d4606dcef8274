#!/usr/bin/env bash
# One end-to-end run of the real program: a virtual X server of the given
# size, a window manager, a D-Bus session with the accessibility bus, and
# flows.py driving the program over that bus at the given scale factor.
#
#   run_e2e.sh NAME FLOW WIDTHxHEIGHT SCALE EXE EXAMPLES EXPECTED
#
# Exit 77 tells CTest the run was skipped (no display server, a tool
# missing); with CI=true that is a failure instead.
set -u
name=$1 flow=$2 size=$3 scale=$4 exe=$5 examples=$6 expected=$7
here="$(cd "$(dirname "$0")" && pwd)"

skip() {
  echo "SKIPPED $name: $1"
  if [ "${CI:-}" = true ]; then
    echo "FAILED $name: end-to-end tests must run in CI"
    exit 1
  fi
  exit 77
}

for tool in Xvfb openbox dbus-run-session xdotool xprop wmctrl; do
  command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed (bash scripts/setup.sh)"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || skip "at-spi2-core is not installed"
/usr/bin/python3 -c 'import pyatspi, PIL' 2>/dev/null || skip "python3-pyatspi or python3-pil is missing"

work="$(mktemp -d)"
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
# shellcheck source=../../scripts/virtual-display.sh
. "$here/../../scripts/virtual-display.sh"
startXvfb "$size" "$work" || skip "no display server could start: $xvfbError"

export KV_FLOW="$flow" KV_SCALE="$scale" KV_EXE="$exe" KV_EXAMPLES="$examples" \
  KV_EXPECTED="$expected" KV_KEEP="${KORVANE_E2E_KEEP:-}" KV_HERE="$here"
# Everything started inside the session ends with it, so that nothing holds
# the test's output open afterwards.
dbus-run-session -- bash -c '
  . "$KV_HERE/../../scripts/virtual-display.sh"
  /usr/libexec/at-spi-bus-launcher --launch-immediately </dev/null >/dev/null 2>&1 &
  bus=$!
  if ! startWindowManager; then
    echo "FAILED: the window manager did not start"
    kill "$bus" 2>/dev/null
    exit 1
  fi
  if ! waitForAccessibilityBus; then
    echo "FAILED: the accessibility bus did not start"
    kill "$wm" "$bus" 2>/dev/null
    exit 1
  fi
  cd "$KV_HERE"
  QT_SCALE_FACTOR="$KV_SCALE" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LANG=C.UTF-8 \
    /usr/bin/python3 flows.py "$KV_FLOW" --exe "$KV_EXE" --examples "$KV_EXAMPLES" \
      --expected "$KV_EXPECTED" ${KV_KEEP:+--keep "$KV_KEEP"} 2>&1 |
    grep -v "fd limit\|XDG_RUNTIME_DIR\|propagateSizeHints"
  rc=${PIPESTATUS[0]}
  kill "$wm" "$bus" 2>/dev/null
  wait
  exit "$rc"
' </dev/null 2>&1
