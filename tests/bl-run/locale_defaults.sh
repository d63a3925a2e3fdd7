#!/usr/bin/env bash
# The user's locale gives the defaults of the profile section "intl" that the profile lacks:
# real locales made with localedef into a private LOCPATH (nothing of the system's is touched),
# through "datetime" and the LONG listing of bl-run; the C locale, en_US and a locale that is
# not installed keep the system's defaults; the profile's own keys come first; LC_ALL before
# LC_TIME before LANG.
set -euo pipefail
blrun="$1"
work="$(mktemp -d /tmp/bl-run-locale-XXXXXX)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/loc" "$work/c"
for l in de_DE en_US ja_JP fi_FI; do
  localedef -i "$l" -f UTF-8 "$work/loc/$l.UTF-8" || { echo "localedef $l failed"; exit 1; }
done
printf 'x' > "$work/c/README.TXT"
touch -d '2005-01-02 13:07' "$work/c/README.TXT"
# A known moment for datetime: the listing's date, and datetime's fields compared without
# the clock's own time.
printf 'd = datetime()\r\nsetdisplay("long", "", "")\r\n' > "$work/run.bl"
: > "$work/empty.ini"

# run ENV... : the LONG entry of README.TXT and the date and time fields of datetime, as
# "ENTRY|SEPARATORS[HALF]": datetime's date and time separators, and its two places of the
# half day ("12-hour" for AM or PM, whichever the clock shows).
run() {
  local out
  out="$(env -u LC_ALL -u LC_TIME -u LANG LOCPATH="$work/loc" "$@" \
    "$blrun" --drive "C=$work/c" --win-ini "$work/${INI:-empty.ini}" --dump d --print-listing "$work/run.bl")"
  local entry d
  entry="$(grep '^ENTRY .*README' <<<"$out")"
  d="$(grep '^d=' <<<"$out")"
  d="${d#d=}"
  local half="${d:22:2}"
  [[ "$half" == AM || "$half" == PM ]] && half="12-hour"
  printf '%s|%s%s[%s]\n' "${entry#ENTRY }" "${d:6:1}" "${d:15:1}" "$half"
}

check() { # what expected actual
  if [[ "$2" != "$3" ]]; then
    printf '%s:\n  expected %s\n  got      %s\n' "$1" "$2" "$3"
    exit 1
  fi
}

us=' README   .TXT        1   1/02/05   1:07PM|/:[12-hour]'
de=' README   .TXT        1   2.01.05  13:07  |.:[  ]'
ja=' README   .TXT        1   5/01/02  13:07  |/:[  ]'
fi_=' README   .TXT        1   2.01.05  13.07  |..[  ]'

check "LANG=de_DE.UTF-8" "$de" "$(run LANG=de_DE.UTF-8)"
check "LANG=ja_JP.UTF-8" "$ja" "$(run LANG=ja_JP.UTF-8)"
check "LANG=fi_FI.UTF-8" "$fi_" "$(run LANG=fi_FI.UTF-8)"
for l in C C.UTF-8 POSIX en_US.UTF-8 xx_XX.UTF-8; do
  check "LANG=$l" "$us" "$(run LANG=$l)"
done
check "no locale at all" "$us" "$(run)"
# LC_ALL before LC_TIME before LANG.
check "LC_ALL over LC_TIME" "$de" "$(run LC_ALL=de_DE.UTF-8 LC_TIME=fi_FI.UTF-8 LANG=ja_JP.UTF-8)"
check "LC_TIME over LANG" "$fi_" "$(run LC_TIME=fi_FI.UTF-8 LANG=de_DE.UTF-8)"
check "an empty LC_ALL counts as unset" "$ja" "$(run LC_ALL= LANG=ja_JP.UTF-8)"
check "LC_TIME=C over a LANG" "$us" "$(run LC_TIME=C LANG=de_DE.UTF-8)"

# The profile's own keys before the locale's: iDate and sDate given, the clock the locale's.
printf '[intl]\r\niDate=2\r\nsDate=-\r\n' > "$work/own.ini"
check "profile keys first" ' README   .TXT        1   5-01-02  13:07  |-:[  ]' "$(INI=own.ini run LANG=de_DE.UTF-8)"
echo ok
