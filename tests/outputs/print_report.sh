#!/bin/sh
# The printable report printed to PDF by Chromium, as a user prints it: every
# column stays on the paper for a row with a 173-character address (valid in
# the clean list, invalid in the removed rows), and the column headers of a
# table repeat on every page it runs onto.
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work/list.csv" <<'PY' || exit 1
import sys
long_domain = "a" * 60 + "." + "b" * 60 + "." + "c" * 42 + ".com"
valid = "info@" + long_domain            # a role inbox, kept with a note
invalid = "x" * 157 + " broken@" + "d" * 4 + ".com"
assert len(valid) == 173 and len(invalid) == 173, (len(valid), len(invalid))
with open(sys.argv[1], "w") as f:
    f.write("email,name\n")
    f.write(valid + ",Long Valid\n")
    f.write(invalid + ",Long Invalid\n")
    for i in range(3000):
        f.write(f"person{i}@example.com,Person {i}\n")
PY
"$cli" clean "$work/list.csv" --roles keep --out "$work/out" >/dev/null || { echo "clean failed"; exit 1; }
chromium --headless --no-sandbox --disable-gpu --no-pdf-header-footer \
  --print-to-pdf="$work/report.pdf" "file://$work/out/tarnwick-report.html" >"$work/chromium.log" 2>&1
[ -s "$work/report.pdf" ] || { cat "$work/chromium.log"; echo "no PDF"; exit 1; }
pages=$(pdfinfo "$work/report.pdf" | awk '/^Pages:/ { print $2 }')
status=0
fail() { echo "$1"; status=1; }
[ "${pages:-0}" -ge 3 ] || fail "only ${pages:-0} pages: the test needs a table over several"
clean_pages=0
p=1
while [ "$p" -le "${pages:-0}" ]; do
  text=$(pdftotext -f "$p" -l "$p" -layout "$work/report.pdf" -)
  if printf '%s' "$text" | grep -q 'person[0-9]*@example.com'; then
    clean_pages=$((clean_pages + 1))
    for header in Email Name Domain Note; do
      printf '%s' "$text" | grep -qw "$header" || fail "page $p: the clean list's rows without the \"$header\" header"
    done
  fi
  if printf '%s' "$text" | grep -q 'Long Valid'; then
    printf '%s' "$text" | grep -q 'Role address' || fail "page $p: the long valid address's Note is off the page"
  fi
  if printf '%s' "$text" | grep -q 'Long Invalid'; then
    printf '%s' "$text" | grep -qw 'Reason' || fail "page $p: the removed rows without their Reason header"
    printf '%s' "$text" | grep -qi 'valid email' || fail "page $p: the long invalid address's Reason is off the page"
  fi
  p=$((p + 1))
done
[ "$clean_pages" -ge 2 ] || fail "the clean list spans $clean_pages page(s); the test needs several"
[ $status -eq 0 ] && echo "report: $pages pages, the clean list on $clean_pages, headers on each"
exit $status
