#!/usr/bin/env bash
# Runs the README's run command (bash scripts/run.sh) in a virtual X server
# with a window manager, waits for the launcher window "Korvane" to be shown,
# then ends the program. Fails when run.sh stops first, when the build takes
# longer than KORVANE_BUILD_DEADLINE seconds (default 3600) or when the
# launcher is not shown within KORVANE_WINDOW_DEADLINE seconds (default 120)
# after the program was started. In CI it runs on the clean clone, before
# anything else has built: the case of a user's first run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null

build_deadline=${KORVANE_BUILD_DEADLINE:-3600}
window_deadline=${KORVANE_WINDOW_DEADLINE:-120}
title='^Korvane$'  # the launcher's caption (src/shell/launcher.cpp)

work="$(mktemp -d)"
xvfb="" wm="" run=""
cleanUp() {
  set +e
  # The run command and whatever it started (cmake, the program) form one
  # process group: asked to end, then killed if still there after 5 s.
  if [ -n "$run" ]; then
    kill -TERM -- "-$run" 2>/dev/null
    for _ in $(seq 50); do
      kill -0 -- "-$run" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL -- "-$run" 2>/dev/null
  fi
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap 'cleanUp' EXIT
trap 'exit 1' INT TERM HUP

fail() {
  echo "check-run: FAILED: $1" >&2
  if [ -s "$work/run.log" ]; then
    echo "--- the run command's last output:" >&2
    tail -n 30 "$work/run.log" >&2
  fi
  exit 1
}

# shellcheck source=virtual-display.sh
. scripts/virtual-display.sh
startXvfb 1366x768 "$work" || fail "no virtual X server could start: $xvfbError"
startWindowManager || fail "the window manager did not start"

set -m  # the run command in a process group of its own
bash scripts/run.sh </dev/null >"$work/run.log" 2>&1 &
run=$!
set +m

# run.sh ends by becoming the installed program: until then it builds.
program="$PWD/build/stage/bin/korvane"
waited=0
until [ "$(readlink "/proc/$run/exe" 2>/dev/null)" = "$program" ]; do
  kill -0 "$run" 2>/dev/null || fail "the run command stopped before it started the program"
  ((waited < build_deadline)) || fail "the program was not built and started within ${build_deadline} s"
  sleep 1
  waited=$((waited + 1))
done
echo "check-run: built, installed and started in ${waited} s; waiting for the launcher"

# The launcher is a normal window; a message box of the same title is a dialog.
shown=""
for ((waited = 0; waited < window_deadline; waited++)); do
  kill -0 "$run" 2>/dev/null || fail "the program ended before its launcher was shown"
  for id in $(xdotool search --onlyvisible --name "$title" 2>/dev/null); do
    if xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q '_NET_WM_WINDOW_TYPE_NORMAL'; then
      shown=$id
    fi
  done
  [ -n "$shown" ] && break
  sleep 1
done
[ -n "$shown" ] || fail "no launcher window \"Korvane\" within ${window_deadline} s"
echo "check-run: the launcher \"$(xdotool getwindowname "$shown")\" is shown; ending the program"
exit 0
