#!/usr/bin/env bash
# bl-info --print without a display: one "<id> <text>" line per control in control order, the
# kernel's version as the DOS version, no expanded memory, the memory figures of /proc/meminfo.
set -uo pipefail
info="$1"
# a session of its own: the memory mode is read from BL-DLL's shared items
tmp="$(mktemp -d)"
mkdir -m 700 "$tmp/run"
export HOME="$tmp" XDG_RUNTIME_DIR="$tmp/run" XDG_CONFIG_HOME="$tmp/config" BAYLARK_WININI="$tmp/win.ini"
export BAYLARK_SESSION="info$$"
trap 'rm -rf "$tmp"; rm -f "/dev/shm/baylark-$(id -u)-$BAYLARK_SESSION"' EXIT
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$info" --print)" || { echo "FAIL: exit status $?"; exit 1; }
fail() { echo "FAIL: $*"; echo "$out"; exit 1; }
ids="$(printf '%s\n' "$out" | awk '{print $1}' | tr '\n' ' ')"
[ "$ids" = "200 -1 201 -1 203 -1 208 -1 209 -1 210 -1 204 304 202 302 206 306 205 305 207 307 1 " ] || fail "control order: $ids"
field() { printf '%s\n' "$out" | awk -v id="$1" '$1 == id { sub(/^[^ ]+ ?/, ""); print; exit }'; }
release="$(uname -r)"
major="${release%%.*}" rest="${release#*.}" minor="${rest%%[!0-9]*}"
[ "$(field 201)" = "$(printf '%d.%02d' "$major" "$minor")" ] || fail "DOS version $(field 201) for kernel $release"
case "$(field 200)" in "8086 3.10" | " 286 3.10" | " 386 3.10") ;; *) fail "Windows version '$(field 200)'" ;; esac
[ "$(field 203)" = "None" ] && [ "$(field 204)" = "N/A" ] || fail "expanded memory shown"
for id in 205 206 305 306; do [ -z "$(field $id)" ] || fail "portion line $id not empty"; done
for id in 208 209 210; do [ "$(field $id)" = "0" ] || fail "screen field $id without a display"; done
avail=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo)
conv=$(field 202)
# the figure moves a little between the two reads
[ $(( conv > avail ? conv - avail : avail - conv )) -lt $(( avail / 10 + 1024 )) ] || fail "conventional $conv vs MemAvailable $avail"
[ "$(field 1)" = "&OK" ] || fail "OK button"
echo "bl-info --print: ok"
