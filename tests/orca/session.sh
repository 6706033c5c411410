#!/usr/bin/env bash
# One language's run, inside the private D-Bus session that run.sh opens with
# dbus-run-session: the AT-SPI bus, openbox, speech-dispatcher, Orca and the
# window, then the scenario. Everything it starts it ends by pid on exit.
# Usage: session.sh BUILD_DIR SOURCE_DIR OUT_DIR LANGUAGE SCRATCH_DIR
# Exit status: that of the scenario (0 ok, 2 the harness itself failed),
# or 2 when a piece of the desktop does not come up.
set -u
here=$(cd "$(dirname "$0")" && pwd)
build=$1 source=$2 out=$3 lang=$4 dir=$5
echo $$ >"$dir/session.pid"

started=()   # "name pid", in the order started
cleanup() {
  local i name pid tenths
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    read -r name pid <<<"${started[i]}"
    kill -TERM "$pid" 2>/dev/null || continue
    # Orca handles TERM in Python, which runs only when an accessibility
    # event wakes its main loop; with the window gone none comes, so it is
    # given a short grace and then killed (it keeps nothing we need).
    tenths=50
    [ "$name" = orca ] && tenths=20
    for _ in $(seq "$tenths"); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      [ "$name" = orca ] || echo "session: $name (pid $pid) did not end on TERM; killing it" >&2
      kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
  done
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

fail() { echo "session ($lang): $*" >&2; exit 2; }
start() {  # start NAME LOGFILE COMMAND...: in the background, remembered by pid
  local name=$1 log=$2; shift 2
  "$@" >>"$log" 2>&1 &
  started+=("$name $!")
}
pid_of() { local e; for e in "${started[@]}"; do [ "${e%% *}" = "$1" ] && echo "${e#* }"; done; }
alive() { kill -0 "$(pid_of "$1")" 2>/dev/null; }
wait_until() {  # wait_until SECONDS WHAT COMMAND...
  local limit=$1 what=$2; shift 2
  local end=$((SECONDS + limit))
  until "$@" >/dev/null 2>&1; do
    ((SECONDS < end)) || fail "timed out after ${limit}s waiting for $what"
    sleep 0.1
  done
}

# A home of its own: Orca's settings, speech-dispatcher's runtime files and
# the application's settings all start fresh and touch nothing of the user's.
mkdir -p "$dir"/{home,config,data,cache,runtime,speechd/modules,logs}
chmod 700 "$dir/runtime"
export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data XDG_CACHE_HOME=$dir/cache
export XDG_RUNTIME_DIR=$dir/runtime
export GSETTINGS_BACKEND=memory
# Orca's own words (role names, "Screen reader on") in English in both runs;
# the application's language is set on its own below.
export LANG=C.UTF-8 LANGUAGE=en
unset LC_ALL

# 1. The accessibility bus. Started here rather than activated on demand, so
# that its pid is ours and its address is settled before anyone asks.
start at-spi-bus "$dir/logs/at-spi.log" /usr/libexec/at-spi-bus-launcher --launch-immediately
# Asked without activating it: a second launcher would be started otherwise.
wait_until 15 "the accessibility bus" sh -c \
  'dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q "boolean true"'

# 2. A window manager: it gives the new window the keyboard focus, as a desktop does.
start openbox "$dir/logs/openbox.log" openbox --sm-disable
wait_until 15 "openbox" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# 3. speech-dispatcher with espeak-ng, its sound sent to ALSA's null device:
# with no audio device at all the module stalls, and Orca waits on it.
cat >"$HOME/.asoundrc" <<'EOF'
pcm.!default { type null }
ctl.!default { type null }
EOF
cp /etc/speech-dispatcher/modules/espeak-ng.conf "$dir/speechd/modules/"
cat >"$dir/speechd/speechd.conf" <<EOF
LogLevel 3
LogDir "$dir/logs"
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
EOF
socket=$dir/runtime/speechd.sock
start speech-dispatcher "$dir/logs/speechd-stderr.log" \
  speech-dispatcher --run-single --timeout 0 --config-dir "$dir/speechd" --socket-path "$socket" \
  --pid-file "$dir/speechd.pid" --log-dir "$dir/logs"
wait_until 15 "speech-dispatcher's socket" test -S "$socket"
export SPEECHD_ADDRESS=unix_socket:$socket

# 4. Orca, with this folder's customisations writing what it speaks.
transcript=$out/orca-speech-$lang.txt
: >"$transcript"
mkdir -p "$XDG_DATA_HOME/orca"
cp "$here/orca-customizations.py" "$XDG_DATA_HOME/orca/"
orca_args=()
[ -n "${TARNWICK_ORCA_DEBUG:-}" ] && orca_args=(--debug-file "$out/orca-debug-$lang.txt")
start orca "$out/orca-$lang.log" env TARNWICK_ORCA_SPEECH_LOG="$transcript" orca "${orca_args[@]}"
wait_until 30 "Orca to say it is on" grep -q "Screen reader on" "$transcript"
alive orca || fail "Orca ended at start (see $out/orca-$lang.log)"

# 5. The window, with settings of its own, in this run's language. Its
# libraries from BUILD_DIR too, so that a copy of a build folder runs as built.
# It runs in a folder of its own, where a crash leaves its core (when the
# system's core_pattern is a plain file name) for the backtrace below.
mkdir -p "$dir/app"
start tarnwick "$out/tarnwick-$lang.log" sh -c 'ulimit -c unlimited 2>/dev/null; cd "$1" && shift && exec "$@"' sh "$dir/app" env \
  LD_LIBRARY_PATH="$build${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb QT_LOGGING_RULES='qt.qpa.*=false' \
  TARNWICK_LANGUAGE="$lang" TARNWICK_WINDOW_SIZE=1280x800 TARNWICK_THEME=light \
  "$build/tarnwick"

# 6. The scenario: keys through the X server only; it reads what Orca says.
/usr/bin/python3 "$here/scenario.py" --language "$lang" --source "$source" --out "$out" \
  --transcript "$transcript" --app-pid "$(pid_of tarnwick)" --orca-pid "$(pid_of orca)" &
scenario=$!
started+=("scenario $scenario")
wait "$scenario"
status=$?
started=("${started[@]:0:${#started[@]}-1}")

# A crash of the window: its backtrace beside the transcript, when there is
# a core and gdb to read it.
core=$(ls "$dir/app"/core* 2>/dev/null | head -n 1)
if [ -n "$core" ] && command -v gdb >/dev/null; then
  gdb -batch -nx -ex "bt 40" "$build/tarnwick" "$core" 2>/dev/null | grep -v '^\[New LWP' >"$out/tarnwick-$lang-crash.txt"
  echo "session ($lang): the window crashed; backtrace in $out/tarnwick-$lang-crash.txt" >&2
fi
exit "$status"
