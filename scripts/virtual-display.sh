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
