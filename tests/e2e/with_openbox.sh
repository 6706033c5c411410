#!/usr/bin/env bash
# Starts openbox on the X server in DISPLAY, runs the program once openbox
# manages the screen, then ends openbox (by its pid) and exits as the program did.
set -u
home=$(mktemp -d)
HOME=$home XDG_CONFIG_HOME=$home openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 150); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
  sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then
  echo "openbox did not start:"; cat "$home/openbox.log"
  kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; rm -rf "$home"
  exit 1
fi
"$@"
status=$?
kill "$wm" 2>/dev/null
wait "$wm" 2>/dev/null
rm -rf "$home"
exit "$status"
