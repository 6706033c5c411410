#!/bin/sh
# tarnwick-cli writing to a full device (/dev/full) must fail with the
# system's reason, for the short and the long outputs alike.
cli=$1
status=0
for args in "rules" "clean --sample --json" "--version"; do
  # shellcheck disable=SC2086
  said=$("$cli" $args 2>&1 >/dev/full)
  code=$?
  if [ "$code" != 1 ] || [ "$said" != "tarnwick-cli: cannot write standard output: No space left on device" ]; then
    echo "tarnwick-cli $args >/dev/full: exit $code, said: $said"
    status=1
  fi
done
exit $status
