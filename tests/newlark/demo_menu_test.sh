#!/usr/bin/env bash
# Every item of the bundled demo menu that starts no program runs through bl-run on a drive
# prepared as scripts/demo prepares it, twice in menu order (an item that only works on a
# fresh drive shows on the second round), on a desktop without windows and on one with a
# terminal. No run may show an error box, except the one "Script error" is there to show.
# Within each drop-down, and among the titles, no two entries share a mnemonic.
#   demo_menu_test.sh BL-RUN TOP            (run under tests/support/isolated)
set -uo pipefail
blrun="$1"
top="$2"
menu="$top/demo/BAYLARK.BLM"
work="$(mktemp -d "${TMPDIR:-/tmp}/baylark-demo-menu.XXXXXX")" || exit 1
trap 'rm -rf "$work"' EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The menu's items in file order: "NUMBER<TAB>TEXT<TAB>COMMAND LINE" per command line (an item
# without lines gets one with an empty line). Lines before the first title are the start-up
# block; an item line is indented by one blank, a command line by two or more. Lines end as
# the menu reader ends them: at a carriage return, with or without a line feed after it.
menu_lines() { sed 's/\r$//' "$menu" | tr '\r' '\n'; }
items() {
  menu_lines | awk '
    /^[^ ;]/ { titled = 1; next }
    !titled { next }
    /^ [^ ]/ { n++; text[n] = substr($0, 2); lines[n] = 0; next }
    /^  / && n { sub(/^ +/, ""); print n - 1 "\t" text[n] "\t" $0; lines[n]++ }
    END { for (i = 1; i <= n; i++) if (!lines[i]) print i - 1 "\t" text[i] "\t" }'
}
items >"$work/items"
[ -s "$work/items" ] || { echo "FAIL: no items read from $menu"; exit 1; }
# Every command line of the menu, as an error box shows its failing line.
cut -f3 "$work/items" | grep -v '^;' | grep -v '^$' | sort -u >"$work/lines"

# A desktop with a terminal for the window items to act on.
printf 'screen 1024 768\nwindow "xterm" class=XTerm visible sizable rect=600,400,900,600\n' >"$work/terminal.desktop"

run_round() { # run_round NAME [bl-run options...]
  local round="$1"; shift
  local number text id out
  for number in $(cut -f1 "$work/items" | sort -un); do
    text="$(awk -F'\t' -v n="$number" '$1 == n { print $2; exit }' "$work/items")"
    # Items that start a program are left out: they would open windows the run cannot close.
    if awk -F'\t' -v n="$number" '$1 == n' "$work/items" | cut -f3 | grep -Eq '(^|[^a-z])run(icon|zoom|hide)?\('; then
      continue
    fi
    id=$((5000 + number))
    out="$(cd "$work/c" && timeout 30 "$blrun" --win-ini "$work/win.ini" --menu "$menu" --startup --item "$id" "$@" 2>&1)"
    status=$?
    [ "$status" -eq 0 ] || fail "$round: item $id '$text' ended with status $status: $out"
    # An error box: caption, then the failing line as its text.
    local boxes
    boxes="$(printf '%s\n' "$out" | sed -n 's/^BOX \(.*\) | \(.*\) | [A-Z]* -> .*$/\1\t\2/p')"
    while IFS=$'\t' read -r caption line; do
      [ -n "$caption" ] || continue
      grep -qxF -- "$line" "$work/lines" || continue
      if [ "$text" = 'Script &error' ] && [ "$caption" = 'Illegal Bounds for STRSUB function' ]; then
        continue
      fi
      fail "$round: item $id '$text' showed the error box '$caption' for: $line"
    done <<<"$boxes"
    if [ "$text" = 'Script &error' ] && ! grep -q '^BOX Illegal Bounds for STRSUB function | ' <<<"$out"; then
      fail "$round: 'Script error' showed no error box: $out"
    fi
  done
}

"$top/scripts/demo" --prepare "$work" || { echo "FAIL: scripts/demo --prepare"; exit 1; }
[ -f "$work/win.ini" ] && [ -d "$work/c/BAYDEMO" ] || { echo "FAIL: the demo drive was not prepared"; exit 1; }
for round in first second; do run_round "$round, no windows"; done
rm -rf "$work/c" "$work/win.ini"
"$top/scripts/demo" --prepare "$work" || exit 1
for round in first second; do run_round "$round, with a terminal" --desktop "$work/terminal.desktop"; done

# Mnemonics: the letters after "&", unique among the titles and within each drop-down.
(cd "$work/c" && "$blrun" --win-ini "$work/win.ini" --menu "$menu" --print-menu) >"$work/bar" 2>&1
grep -q '^TITLE ' "$work/bar" || fail "no menu bar printed: $(cat "$work/bar")"
# The menu loads without a box, and the bar holds every title of the file.
grep -q '^BOX ' "$work/bar" && fail "loading the menu showed a box: $(grep '^BOX ' "$work/bar")"
titles_in_file="$(menu_lines | grep -c '^[^ ;]')"
titles_in_bar="$(grep -c '^TITLE ' "$work/bar")"
[ "$titles_in_file" -eq "$titles_in_bar" ] || fail "the bar holds $titles_in_bar titles, the file $titles_in_file"
mnemonic() { sed -n 's/^[^&]*&\([^&]\).*$/\1/p' <<<"$1" | tr '[:lower:]' '[:upper:]'; }
declare -A title_letters=()
declare -A item_letters=()
title=""
while IFS= read -r entry; do
  case "$entry" in
    TITLE\ *)
      title="${entry#TITLE }"; title="${title% BREAK}"
      item_letters=()
      letter="$(mnemonic "$title")"
      [ -n "$letter" ] || continue
      [ -z "${title_letters[$letter]:-}" ] || fail "titles '${title_letters[$letter]}' and '$title' share the mnemonic $letter"
      title_letters[$letter]="$title" ;;
    ITEM\ *)
      text="$(sed 's/^ITEM [0-9]* //; s/ \(COLUMN\|GRAYED\|CHECKED\)//g' <<<"$entry")"
      letter="$(mnemonic "$text")"
      [ -n "$letter" ] || continue
      [ -z "${item_letters[$letter]:-}" ] || fail "in '$title', '${item_letters[$letter]}' and '$text' share the mnemonic $letter"
      item_letters[$letter]="$text" ;;
  esac
done <"$work/bar"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"; exit 1
fi
echo "all checks passed"
