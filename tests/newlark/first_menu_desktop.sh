#!/usr/bin/env bash
# A new user's first NewLark on a real X desktop: with no menu file in the user's
# configuration directory NewLark writes a starter menu of the installed applications there
# and loads it, without an error box; a BAYLARK.BLM in the directory NewLark is started in is
# not run; an item of the starter menu, chosen with real keys, starts its application; and
# bl-run --print-starter-menu prints the same file. A menu file named on the command line is
# found in the current directory, and one that is missing still gets the system's boxes.
#   first_menu_desktop.sh NEWLARK BL-RUN      (run under tests/support/with-desktop)
set -uo pipefail
newlark="$1"
blrun="$2"
c="$DESKTOP_DIR/c"
downloaded="$c/downloaded"
mkdir -p "$downloaded" "$DESKTOP_DIR/bin"
printf '[NewLark]\nBetaWarn=0\n[Drives]\nC=%s\n' "$c" >"$BAYLARK_WININI"
# A menu file that came with downloaded files: its start-up block must not run by itself.
printf "  dirmake('C:\\\\PLANTED')\r\n&Planted\r\n &Nothing\r\n  x = 1\r\n" >"$downloaded/BAYLARK.BLM"

# The installed applications: the user's own data directory and one system directory, nothing
# of the machine's own, so that the menu is known.
export XDG_DATA_HOME="$DESKTOP_DIR/data"
export XDG_DATA_DIRS="$DESKTOP_DIR/system"
export LC_MESSAGES=de_DE.UTF-8
unset LC_ALL XDG_CURRENT_DESKTOP
user_apps="$XDG_DATA_HOME/applications" system_apps="$XDG_DATA_DIRS/applications"
mkdir -p "$user_apps" "$system_apps"
# The program of the item chosen below writes its arguments, one a line.
cat >"$DESKTOP_DIR/bin/markmaker" <<EOF
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a"; done >"$DESKTOP_DIR/mark.tmp"
mv "$DESKTOP_DIR/mark.tmp" "$DESKTOP_DIR/mark"
EOF
chmod 755 "$DESKTOP_DIR/bin/markmaker"
entry() { # FILE NAME CATEGORIES EXEC [MORE...]
  local file="$1" name="$2" categories="$3" exec="$4"; shift 4
  { printf '[Desktop Entry]\nType=Application\nName=%s\nCategories=%s\nExec=%s\n' "$name" "$categories" "$exec"
    for more in "$@"; do printf '%s\n' "$more"; done; } >"$file"
}
entry "$system_apps/markmaker.desktop" "Mark Maker" "Utility;" "$DESKTOP_DIR/bin/markmaker --note \"two words\" %U"
for i in $(seq 10 33); do entry "$system_apps/tool$i.desktop" "Tool $i" "Utility;" "true $i"; done
entry "$system_apps/paint.desktop" "Paint" "Graphics;" "true paint" "Name[de]=Zeichnen & Malen"
entry "$system_apps/shadowed.desktop" "System's Shadowed" "Network;" "true system"
entry "$user_apps/shadowed.desktop" "User's Shadowed" "Network;" "true user"
entry "$system_apps/hidden.desktop" "Hidden" "Office;" "true" "NoDisplay=true"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
wait_for() {
  local tenths="$1"; shift
  for _ in $(seq 1 "$tenths"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
visible_windows() { xdotool search --onlyvisible --class Peanuts24 2>/dev/null | wc -l; }
windows_exactly() { [ "$(visible_windows)" -eq "$1" ]; }
error_box() { xdotool search --onlyvisible --name '^NewLark$'; }
key() { xdotool key --clearmodifiers "$@"; sleep 0.4; }
main_of() {
  local w
  for w in $(xdotool search --onlyvisible --class Peanuts24 2>/dev/null); do
    xprop -id "$w" _NET_WM_PID | grep -q "= $1\$" && [ "$(xdotool getwindowname "$w")" = "Baylark Ver 6.8M" ] &&
      { echo "$w"; return 0; }
  done
  return 1
}
stop_newlark() {
  kill "$1" 2>/dev/null
  wait_for 50 bash -c "! kill -0 $1 2>/dev/null" || kill -9 "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
menu="$XDG_CONFIG_HOME/baylark/BAYLARK.BLM"

# 1. No menu file: the starter menu is written and loaded, the planted one is not run.
cd "$downloaded"
"$newlark" >"$DESKTOP_DIR/newlark.log" 2>&1 &
pid=$!
wait_for 100 main_of "$pid" || { fail "no main window"; cat "$DESKTOP_DIR/newlark.log"; exit 1; }
main=$(main_of "$pid")
[ -f "$menu" ] || fail "no starter menu at $menu"
# The About box goes after 3.5 s and the start-up block runs; no error box comes up.
wait_for 100 windows_exactly 1 || fail "a box stays up: $(visible_windows) windows"
wait_for 20 error_box && fail "an error box at start"
[ -d "$c/PLANTED" ] && fail "the start-up block of the BAYLARK.BLM in the current directory ran"
grep -q $'^&Utilities\r$' "$menu" || fail "no Utilities title in the starter menu"
grep -q $'^ &Zeichnen && Malen\r$' "$menu" || fail "the Graphics item is not the German name with its & doubled"
grep -q "User's Shadowed" "$menu" || fail "the user's entry does not win over the system's"
grep -q -e "System's Shadowed" -e "Hidden" "$menu" && fail "a shadowed or hidden entry is in the menu"
[ "$(tr -cd '\r' <"$menu" | wc -c)" -eq "$(wc -l <"$menu")" ] || fail "the starter menu's lines do not end in CR LF"

# 2. bl-run prints the same starter menu.
"$blrun" --print-starter-menu >"$DESKTOP_DIR/printed.blm" || fail "bl-run --print-starter-menu failed"
cmp -s "$menu" "$DESKTOP_DIR/printed.blm" || { fail "bl-run --print-starter-menu differs from the written menu";
  diff "$menu" "$DESKTOP_DIR/printed.blm" | head; }

# 3. The Utilities drop-down with its two columns, then its first item by mnemonic.
for _ in $(seq 1 50); do
  [ "$(xdotool getactivewindow 2>/dev/null)" = "$main" ] && break
  xdotool windowactivate "$main" >/dev/null 2>&1; sleep 0.2
done
key alt+u
wait_for 30 windows_exactly 2 || fail "the Utilities drop-down did not open"
import -window root "$DESKTOP_DIR/first-menu.png" 2>/dev/null
[ -n "${BAYLARK_FIRST_MENU_SHOT:-}" ] && cp "$DESKTOP_DIR/first-menu.png" "$BAYLARK_FIRST_MENU_SHOT"
key m
wait_for 100 test -f "$DESKTOP_DIR/mark" || fail "Utilities > Mark Maker started nothing"
if [ -f "$DESKTOP_DIR/mark" ]; then
  [ "$(cat "$DESKTOP_DIR/mark")" = $'--note\ntwo words' ] || fail "Mark Maker got the arguments: $(cat "$DESKTOP_DIR/mark")"
fi
wait_for 10 error_box && fail "an error box after choosing Mark Maker"
stop_newlark "$pid"

# 4. The next start loads the menu written the first time and leaves it as it is.
touch -d '2001-01-01' "$menu"
before=$(stat -c %Y "$menu")
"$newlark" >"$DESKTOP_DIR/again.log" 2>&1 &
pid=$!
wait_for 100 main_of "$pid" || fail "no main window at the second start"
wait_for 100 windows_exactly 1 || fail "a box stays up at the second start"
[ "$(stat -c %Y "$menu")" = "$before" ] || fail "the menu file was written again"
stop_newlark "$pid"

# 5. Named on the command line, the planted file is the user's choice: it is found here and runs.
"$newlark" BAYLARK.BLM >"$DESKTOP_DIR/named.log" 2>&1 &
pid=$!
wait_for 150 test -d "$c/PLANTED" || fail "newlark BAYLARK.BLM did not run the named file's start-up block"
stop_newlark "$pid"

# 6. A named file that is missing gets the system's boxes, and no menu is made for it.
"$newlark" MISSING.BLM >"$DESKTOP_DIR/missing.log" 2>&1 &
pid=$!
wait_for 100 error_box || fail "no error box for a missing named menu file"
ls "$XDG_CONFIG_HOME/baylark" | grep -qi missing && fail "a menu was made for the missing named file"
stop_newlark "$pid"

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)"; cat "$DESKTOP_DIR/newlark.log"; exit 1
fi
echo "all checks passed"
