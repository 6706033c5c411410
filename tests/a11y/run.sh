#!/usr/bin/env bash
# Runs the AT-SPI test of the window on a private X server and a private
# D-Bus session, so that neither the desktop's screen reader nor another
# test sees its accessibility bus.
# Usage: run.sh BUILD/tarnwick SOURCE_DIR
# Exit 77 (the test counts as skipped) only when no X server can be started;
# scripts/setup installs Xvfb, D-Bus, the AT-SPI bus and its Python bindings.
set -u
here=$(cd "$(dirname "$0")" && pwd)
for need in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$need" >/dev/null || { echo "$need is missing: run scripts/setup" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "python3-pyatspi is missing: run scripts/setup" >&2; exit 1; }
screen=(-s "-screen 0 1400x900x24 -nolisten tcp")
if ! xvfb-run -a "${screen[@]}" true >/dev/null 2>&1; then
  echo "no X server could be started: skipped"
  exit 77
fi
# The session bus starts the accessibility bus on demand too; the test starts
# it itself so that its address is settled before the window asks for it.
exec xvfb-run -a "${screen[@]}" dbus-run-session -- /usr/bin/python3 "$here/atspi_test.py" "$@"
