#!/usr/bin/env bash
# package_test.sh BUILD_DIR SOURCE_DIR: builds the Debian package with cpack as a user would,
# runs lintian on it (every error or warning must be explained by an override that gives its
# reason), unpacks it with dpkg -x into a scratch root and runs the programs from there: their
# --version, the demo script, bl-tree's window program from libexec, the desktop files'
# validators. Prints the package's size and installed size.
set -uo pipefail
build="$(cd "$1" && pwd)"; source="$(cd "$2" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/baylark-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The package, as "cd build && cpack -G DEB" makes it, into a scratch directory.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1
fi
deb="$(ls "$work"/out/baylark_*.deb 2>/dev/null | head -n1)"
[ -f "$deb" ] || { cat "$work/cpack.log"; echo "FAIL: no package made"; exit 1; }
echo "package $(basename "$deb"): $(stat -c %s "$deb") bytes, installed size $(dpkg-deb -f "$deb" Installed-Size) KiB"

# lintian: errors and warnings fail, unless an override explains them; an override needs its
# reason on the comment line right above it, and an override that matches nothing is stale.
dpkg -x "$deb" "$work/root"
overrides="$work/root/usr/share/lintian/overrides/baylark"
if [ -f "$overrides" ]; then
  awk '/^#/ { reason = 1; next } /^[ \t]*$/ { reason = 0; next }
       { if (!reason) print "override without a reason: " $0; reason = 0 }' \
    "$overrides" | while read -r line; do echo "FAIL: $line"; done | tee "$work/reasons"
  [ -s "$work/reasons" ] && failures=$((failures + 1))
fi
lintian --fail-on error,warning --display-level '>=info' "$deb" >"$work/lintian" 2>&1
status=$?
grep -v 'running with root privileges' "$work/lintian" | grep -E '^[EW]: ' && fail "lintian reports the lines above"
grep -E 'unused-override|mismatched-override' "$work/lintian" && fail "stale lintian overrides"
[ "$status" -eq 0 ] || fail "lintian exit status $status"

# The programs run from the unpacked tree and load its libbl-dll.so.
root="$work/root/usr"
for program in newlark bl-run bl-tree bl-blnk bl-info; do
  [ -x "$root/bin/$program" ] || { fail "$program is not in /usr/bin"; continue; }
  file -b "$root/bin/$program" | grep -q 'not stripped' && fail "$program is not stripped"
done
ldd "$root/bin/newlark" | grep -q "=> $work/root/usr/[^ ]*/baylark/libbl-dll.so" \
  || fail "newlark does not load the package's libbl-dll.so: $(ldd "$root/bin/newlark" | grep bl-dll)"
for program in bl-run newlark; do
  out="$("$root/bin/$program" --version 2>&1)"
  [[ "$out" == *"6.8"* ]] || fail "$program --version: $out"
done
out="$(cd "$work" && "$root/bin/bl-run" --answer text=Baylark,ok,ok,pick=2 --timeout 20 --dump total,LastError \
        "$source/demo/demo.bl" 2>&1 | tail -n 2 | tr '\n' ' ')"
[ "$out" = "total=55 LastError=0 " ] || fail "the demo script through the package's bl-run: $out"

# bl-tree becomes the window program in libexec/baylark/ (drawn off screen here).
QT_QPA_PLATFORM=offscreen "$root/bin/bl-tree" >"$work/tree.log" 2>&1 &
tree=$!
exe=""
for _ in $(seq 1 100); do
  exe="$(readlink "/proc/$tree/exe" 2>/dev/null)"
  [[ "$exe" == */bl-tree-window ]] && break
  kill -0 "$tree" 2>/dev/null || break
  sleep 0.05
done
kill "$tree" 2>/dev/null; wait "$tree" 2>/dev/null
[ "$exe" = "$root/libexec/baylark/bl-tree-window" ] || { cat "$work/tree.log"; fail "bl-tree ran '$exe'"; }

# The desktop's files.
desktop-file-validate "$root/share/applications/newlark.desktop" || fail "desktop entry"
grep -qx 'Icon=baylark' "$root/share/applications/newlark.desktop" || fail "desktop entry without Icon=baylark"
grep -qx 'MimeType=text/x-baylark-menu;' "$root/share/applications/newlark.desktop" || fail "desktop entry without MimeType"
appstreamcli validate --no-net "$root"/share/metainfo/*.metainfo.xml >"$work/appstream" 2>&1 \
  || { cat "$work/appstream"; fail "AppStream metainfo"; }
cp -r "$root/share/mime" "$work/mime"
update-mime-database "$work/mime" >/dev/null 2>&1 && grep -qx 'text/x-baylark-menu:\*.blm' "$work/mime/globs" \
  || fail "the menu file type is not in the MIME database"
for size in 16 32 48 64 128 256; do
  png="$root/share/icons/hicolor/${size}x${size}/apps/baylark.png"
  file -b "$png" | grep -q "PNG image data, $size x $size," || fail "icon $png: $(file -b "$png")"
done
[ -f "$root/share/icons/hicolor/scalable/apps/baylark.svg" ] || fail "no scalable icon"
for page in man1/newlark.1 man1/baylark.1 man1/bl-run.1 man1/bl-tree.1 man1/bl-blnk.1 man1/bl-info.1 \
            man5/baylark-menu.5 man7/baylark-script.7; do
  [ -e "$root/share/man/$page.gz" ] || fail "no manual page $page"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/share/doc/baylark/copyright" || fail "copyright is not in the machine-readable format"
zcat "$root/share/doc/baylark/changelog.Debian.gz" | head -n1 | grep -q "^baylark ($(dpkg-deb -f "$deb" Version))" \
  || fail "changelog.Debian does not name the package's version"

[ "$failures" -eq 0 ] && echo "the package is clean" || echo "$failures failures"
[ "$failures" -eq 0 ]
