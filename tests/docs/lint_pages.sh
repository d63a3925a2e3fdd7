#!/usr/bin/env bash
# lint_pages.sh PAGE...: each manual page passes mandoc's checks at the warning level, man
# renders it without a warning, and lexgrog finds its name and summary for whatis(1).
set -uo pipefail
status=0
for page in "$@"; do
  out="$(mandoc -T lint -W warning "$page" 2>&1)" || true
  if [ -n "$out" ]; then echo "$out"; status=1; fi
  out="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  if [ -n "$out" ]; then echo "$page: $out"; status=1; fi
  name="$(basename "$page")"
  if ! lexgrog "$page" | grep -q "^$page: \"${name%.*} - "; then
    echo "$page: lexgrog finds no whatis line for ${name%.*}: $(lexgrog "$page")"; status=1
  fi
done
exit $status
