#!/usr/bin/env bash
# The window functions on each Wayland desktop there is, one row of the table below per
# desktop: what every desktop does alike is checked alike, what differs (no stacking order, no
# placing, states the compositor keeps its own way) is in the row. Every effect is read back
# from the compositor (tests/support/desktop-probe), never from Baylark.
#
#   desktop_table.sh ROW BL-RUN TEST-WINDOW        run under with-desktop --wayland ...
#
# Clients: foot (a Qt window under the app id foot where foot does not run: KWin's virtual
# output) and Qt windows drawn natively (one of them of a fixed size, one with a dialog of its
# own) and an xterm through XWayland.
set -uo pipefail
row="$1" blrun="$2" test_window="$3"
here="$(cd "$(dirname "$0")" && pwd)"
probe="$here/../../support/desktop-probe"

# owners: the compositor tells a dialog's parent and a window's fixed size; xterm: the class it
# gives an X client (KWin: the resource name's class as written).
# row         desktop  places  min/max  owners  never active, listed  zoom        Alpha  xterm
rows=(
  "sway        wlroots  yes     yes      no      newest-first          fullscreen  foot   XTerm"
  # A wlroots compositor with the window protocol alone (labwc, river): sway without its IPC.
  "sway-plain  wlroots  no      no       no      newest-first          fullscreen  foot   XTerm"
  # KWin and GNOME Shell through the window services inside them (the KWin script, Baylark's
  # GNOME Shell extension), which keep a stacking order.
  "kwin        kde      yes     yes      yes     stacked               maximized   qt     xterm"
  "gnome       gnome    yes     yes      yes     stacked               maximized   qt     XTerm"
)
spec=""
for r in "${rows[@]}"; do
  [[ "$r" == "$row "* ]] && spec="$r"
done
[ -n "$spec" ] || { echo "desktop_table: no row $row" >&2; exit 2; }
read -r _ want_desktop places minmax owners order zoom alpha xterm_class <<<"$spec"

failures=0
# Each result with the seconds since the start, so that a wait that ran out shows where.
check() { # check WHAT CONDITION...
  local what="$1"; shift
  if "$@"; then echo "ok - $what (${SECONDS}s)"; else echo "not ok - $what (${SECONDS}s)"; failures=$((failures + 1)); fi
}
equal() { [[ "$1" == "$2" ]] || { echo "  got: $1" >&2; echo "  want: $2" >&2; return 1; }; }
# The window's rectangle comes to WANT's corner within 10 s, its size to within a cell of it.
in_cells() { # in_cells TITLE L,T,R,B
  local l t r b gl gt gr gb
  IFS=, read -r l t r b <<<"$2"
  for _ in $(seq 1 200); do
    IFS=, read -r gl gt gr gb <<<"$(field "$1" 3)"
    if ((gl == l && gt == t && gr <= r && gr > r - 10 && gb <= b && gb > b - 20)); then return 0; fi
    sleep 0.05
  done
  equal "$gl,$gt,$gr,$gb" "$2"
}
# A field of a window as the compositor holds it comes to the value within 10 s (a compositor
# may move a native window only once the client has taken its new size).
settles() { # settles TITLE FIELD WANT
  local got
  for _ in $(seq 1 200); do
    got="$(field "$1" "$2")"
    [[ "$got" == "$3" ]] && return 0
    sleep 0.05
  done
  equal "$got" "$3"
}
field() { "$probe" get "$1" | cut -f"$2"; }
has_flag() { [[ " $(field "$1" 4) " == *" $2 "* ]]; }
present() { "$probe" get "$1" >/dev/null; }

# bl-run as the row has it; a script's lines end with CR LF.
bl() {
  if [ "$row" = sway-plain ]; then env -u SWAYSOCK "$blrun" "$@"; else "$blrun" "$@"; fi
}
run_bl() {
  local script="$DESKTOP_DIR/run.bl"
  printf '%s\r\n' "$@" >"$script"
  bl --dump a,b,c "$script"
}
value() { sed -n "s/^$1=//p" <<<"$2"; }
# The titles of an itemizewin list as --dump prints it (tabs written \t), one per line.
titles() { value "$1" "$2" | sed 's/\\t/\n/g' | grep -v '^$'; }
first_two() { titles "$1" "$2" | head -n2 | paste -sd'|'; }

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap cleanup EXIT
start() { "$@" >/dev/null 2>&1 & pids+=($!); }

# One after the other, each once it is there: the order they come in is the order of age.
export QT_QPA_PLATFORM=wayland
appears() {
  local title="$1"; shift
  start "$@"
  "$probe" wait "$title" || { echo "desktop_table: $title did not appear in ${SECONDS}s" >&2; "$probe" list >&2; exit 1; }
}
appears "Gamma fixed" "$test_window" "Gamma fixed" --fixed 300x200
appears "Delta dialog" "$test_window" "Delta main" --dialog "Delta dialog"
"$probe" wait "Delta main" || exit 1
if [ "$alpha" = foot ]; then
  appears "Alpha foot" foot -T "Alpha foot" sleep 600
else
  appears "Alpha foot" "$test_window" "Alpha foot" --app-id foot
fi
appears "Beta qt" "$test_window" "Beta qt"
appears "Epsilon xterm" env QT_QPA_PLATFORM=xcb xterm -T "Epsilon xterm" -e sleep 600

# 1. The desktop named, and every window listed with its class, native and XWayland alike.
out="$(bl --print-desktop)"
check "1.1 the desktop is $want_desktop" equal "$(sed -n 1p <<<"$out")" "DESKTOP $want_desktop"
for t in "Alpha foot|foot" "Beta qt|baylark-test-window" "Gamma fixed|baylark-test-window" "Epsilon xterm|$xterm_class"; do
  check "1.2 ${t%%|*} is listed with class ${t##*|}" grep -q "^WINDOW ${t%%|*} | ${t##*|} | " <<<"$out"
done
# The dialog is listed (where the compositor tells its parent, as a pop-up of its main window:
# tests/host/compositor checks that; sway 1.7 tells none).
check "1.3 the dialog is listed" grep -q "^WINDOW Delta dialog | " <<<"$out"

# 2. The order: the windows activated in the run come first, most recently active first; the
# active window leads a new run; the others follow newest first, as there is no stacking order.
out="$(run_bl 'winactivate("Beta")' 'winactivate("Alpha")' 'a = itemizewin("")')"
check "2.1 activated in the run: most recently active first" equal "$(first_two a "$out")" "Alpha foot|Beta qt"
check "2.2 the compositor gave Alpha the keyboard" has_flag "Alpha foot" active
out="$(run_bl 'a = itemizewin("")' 'b = wingetact()')"
if [ "$order" = stacked ]; then
  check "2.3 a new run: the stacking order, the active window on top" equal "$(first_two a "$out")" "Alpha foot|Beta qt"
else
  check "2.3 a new run: the active window first, then the newest" equal "$(first_two a "$out")" \
    "Alpha foot|Epsilon xterm"
fi
check "2.4 wingetact names the active window" equal "$(value b "$out")" "Alpha foot"

# 3. Placing.
before="$(field "Beta qt" 3)"
# A warning shows its box (and, the error mode being @cancel, ends the run).
warned() { grep -q "^BOX $1 | " <<<"$2"; }
out="$(run_bl 'winplace(0, 0, 500, 500, "Beta")' 'a = LastError')"
if [ "$places" = yes ]; then
  check "3.1 winplace lands the outer frame on the rectangle" settles "Beta qt" 3 "0,0,640,400"
  check "3.2 and gives no warning" equal "$(value a "$out")" "0"
else
  check "3.1 winplace warns that this desktop cannot place windows" warned "WinPlace: This desktop cannot place windows" "$out"
  check "3.2 and leaves the window where it was" equal "$(field "Beta qt" 3)" "$before"
fi

# 4. Iconize, zoom, show.
out="$(run_bl 'winiconize("Beta")' 'a = LastError')"
if [ "$minmax" = yes ]; then
  check "4.1 winiconize minimizes the window" "$probe" wait-flag "Beta qt" minimized
  run_bl 'winshow("Beta")' >/dev/null
  check "4.2 winshow restores it" "$probe" wait-flag "Beta qt" minimized not
  run_bl 'winzoom("Alpha")' >/dev/null
  check "4.3 winzoom makes it fill its output" "$probe" wait-flag "Alpha foot" "$zoom"
  out="$(bl --print-desktop)"
  zoomed="$(field "Alpha foot" 3)" # where the compositor put it, as bl-run is to list it
  check "4.4 and it is listed as zoomed" grep -q "^WINDOW Alpha foot | foot | $zoomed | visible maximized" <<<"$out"
  run_bl 'winshow("Alpha")' >/dev/null
  check "4.5 winshow restores it" "$probe" wait-flag "Alpha foot" "$zoom" not
else
  check "4.1 winiconize is no error" equal "$(value a "$out")" "0"
  check "4.2 the compositor keeps the window shown" has_flag "Beta qt" shown
fi

# 5. Hidden windows stay findable in the run that hid them; winshow brings them back.
if [ "$minmax" = yes ]; then
  out="$(run_bl 'winhide("Epsilon")' 'a = itemizewin("")' 'b = LastError')"
  check "5.1 winhide puts the window away" "$probe" wait-flag "Epsilon xterm" minimized
  check "5.2 it is still listed, last" equal "$(titles a "$out" | tail -n1)" "Epsilon xterm"
  run_bl 'winshow("Epsilon")' >/dev/null
  check "5.3 winshow brings it back" "$probe" wait-flag "Epsilon xterm" minimized not
fi

# 6. Retitling another program's window: no protocol allows it.
out="$(run_bl 'wintitle("Beta", "Renamed")')"
check "6.1 wintitle warns that this desktop cannot retitle" warned "WinTitle: This desktop cannot retitle windows" "$out"
check "6.2 the title stays" present "Beta qt"

# 7. The arrangement: the places the simulated desktop gives for the same screen, frame and
# order of windows.
fixed_before="$(field "Gamma fixed" 3)"
out="$(run_bl 'a = itemizewin("")' 'winarrange(@tile)' 'b = LastError')"
if [ "$places" = yes ]; then
  # The frame of the first framed window, topmost first (4, 4 and 20 until one is seen).
  fx=4 fy=4 caption=20
  while IFS= read -r t; do
    IFS=, read -r fl fr ft fb <<<"$(field "$t" 5)"
    if ((ft > 0 || fl > 0)); then
      fx=$((fl > fr ? fl : fr)) fy=$fb caption=$((ft > fb ? ft - fb : ft))
      break
    fi
  done < <(titles a "$out")
  sim="$DESKTOP_DIR/sim.desk"
  echo "screen 1280 800 frame=$fx,$fy caption=$caption bottom=800" >"$sim"
  # The first one stands for NewLark's main window, which the simulated desktop has anyway.
  # Where the compositor tells them, a dialog is a pop-up and a fixed-size window not sizable.
  main=main
  while IFS= read -r t; do
    kind="sizable"
    if [ "$owners" = yes ]; then
      [ "$t" = "Delta dialog" ] && kind="sizable popup"
      [ "$t" = "Gamma fixed" ] && kind=""
    fi
    echo "window \"$t\" visible $kind $main" >>"$sim"
    main=""
  done < <(titles a "$out")
  printf 'winarrange(@tile)\r\n' >"$DESKTOP_DIR/arrange.bl"
  expected="$("$blrun" --desktop "$sim" --print-desktop "$DESKTOP_DIR/arrange.bl")"
  check "7.1 winarrange gives no warning" equal "$(value b "$out")" "0"
  for t in "Alpha foot" "Beta qt" "Delta main" "Epsilon xterm"; do
    want="$(grep "^WINDOW $t |" <<<"$expected" | cut -d'|' -f3 | tr -d ' ')"
    [ "$want_desktop" = wlroots ] && "$probe" wait-flag "$t" floating >/dev/null
    if [ "$t" = "Epsilon xterm" ] && [ "$owners" = yes ]; then
      # These compositors keep a terminal to whole character cells: its corner is the
      # arrangement's, its size that less at most one cell.
      check "7.2 $t lies where the arrangement puts it, to a cell" in_cells "$t" "$want"
    else
      check "7.2 $t lies where the arrangement puts it" settles "$t" 3 "$want"
    fi
  done
  if [ "$owners" = yes ]; then
    # The compositor tells its fixed size: it takes no part, and stays where it was.
    check "7.3 the fixed-size window stays where it was" equal "$(field "Gamma fixed" 3)" "$fixed_before"
  else
    # A window of a fixed size keeps its size: only its corner is the arrangement's.
    want="$(grep "^WINDOW Gamma fixed |" <<<"$expected" | cut -d'|' -f3 | tr -d ' ' | cut -d, -f1-2)"
    check "7.3 the fixed-size window's corner is the arrangement's" equal "$(field "Gamma fixed" 3 | cut -d, -f1-2)" "$want"
  fi
else
  check "7.1 winarrange warns that this desktop cannot place windows" warned "WinArrange: This desktop cannot place windows" "$out"
fi

# 8. Closing: one window, then all that no key names.
out="$(run_bl 'winclose("Alpha")' 'winwaitcls("Alpha")' 'a = LastError')"
check "8.1 winclose and winwaitcls end the foot" "$probe" wait "Alpha foot" gone
out="$(run_bl 'wincloseall("Beta", "Gamma", "Delta")' 'a = LastError')"
check "8.2 wincloseall closes the xterm no key names" "$probe" wait "Epsilon xterm" gone
check "8.3 and leaves the others" present "Beta qt"

[ "$failures" -eq 0 ] || { echo "$failures failed"; "$probe" list >&2; exit 1; }
exit 0
