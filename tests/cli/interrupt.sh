#!/bin/sh
# Ctrl+C (SIGINT) or SIGTERM while `clean --out` writes: the files written so
# far are removed, none takes its final name, and the status is 130 or 143.
# The removed rows' temporary name is a pipe nobody reads, so the program is
# certain to be held there, with the clean list already written in full.
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for signal in INT TERM; do
  out="$work/$signal"
  mkdir -p "$out"
  mkfifo "$out/.tarnwick-removed.csv.part"
  "$cli" clean --sample --out "$out" >/dev/null 2>&1 &
  pid=$!
  # Until the clean list's temporary file is there and complete.
  tries=0
  while [ ! -s "$out/.tarnwick-clean-list.csv.part" ] && [ $tries -lt 100 ]; do sleep 0.05; tries=$((tries + 1)); done
  sleep 0.2
  kill -s "$signal" "$pid"
  wait "$pid"
  code=$?
  rm -f "$out/.tarnwick-removed.csv.part"
  expected=$([ "$signal" = INT ] && echo 130 || echo 143)
  left=$(ls -A "$out")
  if [ "$code" != "$expected" ] || [ -n "$left" ]; then
    echo "SIG$signal: exit $code (expected $expected), left in the folder: ${left:-nothing}"
    status=1
  fi
done
exit $status
