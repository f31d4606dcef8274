# Sourced by the scripts that start the program in a virtual X server.
#
# startXvfb WIDTHxHEIGHT FOLDER starts Xvfb on a free display (the server
# picks it and writes its number into FOLDER), sets xvfb to its process id and
# exports DISPLAY. When none has started within 5 s it returns 1 and puts the
# server's last message into xvfbError.
startXvfb() {
  local size=$1 folder=$2
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$folder/display" >/dev/null \
    2>"$folder/xvfb.log" </dev/null &
  xvfb=$!
  for _ in $(seq 50); do
    [ -s "$folder/display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s "$folder/display" ]; then
    xvfbError="$(tail -1 "$folder/xvfb.log")"
    return 1
  fi
  export DISPLAY=":$(head -1 "$folder/display")"
}

# startWindowManager starts openbox on DISPLAY, sets wm to its process id and
# returns once it manages the screen (it has put its check window on the
# root), so that no window is mapped before there is a manager to take it.
# Returns 1 if openbox ends or is not ready within 30 s.
startWindowManager() {
  openbox </dev/null >/dev/null 2>&1 &
  wm=$!
  for _ in $(seq 300); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# waitForAccessibilityBus returns once the session bus answers for the
# accessibility bus, or 1 after 30 s.
waitForAccessibilityBus() {
  for _ in $(seq 300); do
    dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus \
      org.a11y.Bus.GetAddress >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
