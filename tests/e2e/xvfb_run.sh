#!/usr/bin/env bash
# Runs one test program in a real window on a private virtual X server.
#   xvfb_run.sh [--openbox] PROGRAM [ARGS...]
# --openbox runs the openbox window manager on that server first, as a
# desktop would: it decides which window gets the focus and the keys.
# Exit 77 (the test counts as skipped) only when no X server can be started;
# scripts/setup installs Xvfb and openbox, so everywhere else the test runs.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" = --openbox ]; then
  shift
  if ! command -v openbox >/dev/null; then
    echo "openbox is not installed: skipped (scripts/setup installs it)"
    exit 77
  fi
  set -- "$here/with_openbox.sh" "$@"
fi
if ! command -v xvfb-run >/dev/null; then
  echo "xvfb-run is not installed: skipped (scripts/setup installs it)"
  exit 77
fi
screen=(-s "-screen 0 1400x900x24 -nolisten tcp")
if ! xvfb-run -a "${screen[@]}" true >/dev/null 2>&1; then
  echo "no X server could be started: skipped"
  exit 77
fi
exec xvfb-run -a "${screen[@]}" env QT_QPA_PLATFORM=xcb "$@"
