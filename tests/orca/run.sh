#!/usr/bin/env bash
# The window worked by keyboard with the Orca screen reader listening, in
# English and in Arabic, on a private X server (Xvfb) with a private D-Bus
# session per language (its own AT-SPI bus, openbox, speech-dispatcher with
# espeak-ng and Orca). Keys go through the X server with xdotool; what Orca
# speaks is written one utterance per line and checked afterwards.
#
# Usage: run.sh BUILD_DIR SOURCE_DIR OUT_DIR
# Writes to OUT_DIR, per language L (en, ar):
#   orca-speech-L.txt  what Orca said, one utterance per line
#   orca-steps-L.txt   the keys pressed and where in the transcript each began
#   orca-check-L.txt   the checker's verdict per expectation
#   orca-L.log, tarnwick-L.log, orca-screen-L-*.png   for looking into a failure
# Set TARNWICK_ORCA_DEBUG=1 to keep Orca's own debug log too (orca-debug-L.txt).
# Exit status: 0 all expectations met; 1 an expectation failed or the harness
# did; 77 (skipped) only when no X server can be started here or another
# Orca of this user is running (Orca refuses to start beside it).
set -u
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR SOURCE_DIR OUT_DIR" >&2
  exit 1
fi
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd) || exit 1
source=$(cd "$2" && pwd) || exit 1
mkdir -p "$3" && out=$(cd "$3" && pwd) || exit 1

missing=()
for need in Xvfb dbus-run-session dbus-send openbox speech-dispatcher orca xdotool xprop import; do
  command -v "$need" >/dev/null || missing+=("$need")
done
for need in /usr/libexec/at-spi-bus-launcher /usr/lib/speech-dispatcher-modules/sd_espeak-ng "$build/tarnwick"; do
  [ -x "$need" ] || missing+=("$need")
done
/usr/bin/python3 -c 'import speechd, pyatspi' 2>/dev/null || missing+=("python3-speechd/python3-pyatspi")
if ((${#missing[@]})); then
  echo "missing: ${missing[*]} (scripts/setup installs them; the window must be built)" >&2
  exit 1
fi
# Orca starts only when no other Orca of this user runs. Ending that one is
# not ours to do.
if others=$(pgrep -u "$(id -u)" -x orca); then
  echo "skipped: another Orca of this user is running (pid ${others//$'\n'/, }); Orca will not start beside it"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-orca.XXXXXX")
xvfb_pid=
session_pid=
cleanup() {
  local pid
  # A session interrupted half-way: its own script ends what it started.
  if [ -n "$session_pid" ] && kill -0 "$session_pid" 2>/dev/null; then
    for f in "$work"/*/session.pid; do
      [ -f "$f" ] && pid=$(cat "$f") && kill -TERM "$pid" 2>/dev/null
    done
    for _ in $(seq 100); do kill -0 "$session_pid" 2>/dev/null || break; sleep 0.1; done
    kill -TERM "$session_pid" 2>/dev/null
    wait "$session_pid" 2>/dev/null
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

# A display number nobody uses: Xvfb picks it and writes it to the pipe.
Xvfb -displayfd 3 -screen 0 1400x900x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "skipped: no X server could be started: $(tail -n 3 "$work/xvfb.log" | tr '\n' ' ')"
  exit 77
fi
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SPEECHD_ADDRESS

status=0
for lang in en ar; do
  echo "== $lang (display $DISPLAY)"
  t0=$SECONDS
  mkdir -p "$work/$lang"
  rm -rf "$out"/orca-*-"$lang".* "$out/orca-$lang.log" "$out"/tarnwick-"$lang"*.* "$out"/orca-screen-"$lang"-*.png \
    "$out/orca-desktop-$lang"
  dbus-run-session -- "$here/session.sh" "$build" "$source" "$out" "$lang" "$work/$lang" &
  session_pid=$!
  wait "$session_pid"
  rc=$?
  session_pid=
  echo "== $lang: session took $((SECONDS - t0))s, status $rc"
  if [ "$rc" -ne 0 ]; then
    # The desktop's own logs (AT-SPI, openbox, speech-dispatcher) go along.
    cp -r "$work/$lang/logs" "$out/orca-desktop-$lang"
    echo "the harness failed in the $lang run (status $rc): see $out/orca-$lang.log, $out/orca-steps-$lang.txt" \
      "and $out/orca-desktop-$lang/" >&2
    status=1
  fi
  if [ -f "$out/orca-steps-$lang.txt" ]; then
    /usr/bin/python3 "$here/check.py" --language "$lang" --source "$source" \
      --transcript "$out/orca-speech-$lang.txt" --steps "$out/orca-steps-$lang.txt" | tee "$out/orca-check-$lang.txt"
    [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  fi
done
exit "$status"
