#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's system would see it: the control fields,
# the exact list of files it installs, the copyright file, the manual pages, and lintian, which
# must report no error. Run by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

deb="$(scripts/package-deb.sh | tail -n 1)"
version="$(sed -n 's/^project(Quillon VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
failures=0
fail() { echo "!! $*" >&2; failures=$((failures + 1)); }

echo "-- $deb"
[ "$(basename "$deb")" = "quillon_${version}_amd64.deb" ] || fail "file name $(basename "$deb")"

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = quillon ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), expected $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends="$(field Depends)"
# fonts-wine and qt6-qpa-plugins are named by hand, the libraries come from dpkg-shlibdeps.
for dep in fonts-wine qt6-qpa-plugins libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  tr ',' '\n' <<<"$depends" | awk '{print $1}' | grep -Fxq "$dep" || fail "Depends lacks $dep: $depends"
done

# The files, exactly: anything missing or extra fails.
expected=(
  ./usr/bin/Quillon
  ./usr/bin/Quillon-19200
  ./usr/bin/quillon-board
  ./usr/bin/quillon-cli
  ./usr/share/applications/Quillon-19200.desktop
  ./usr/share/applications/Quillon.desktop
  ./usr/share/doc/quillon/README.md
  ./usr/share/doc/quillon/changelog.gz
  ./usr/share/doc/quillon/copyright
  ./usr/share/icons/hicolor/scalable/apps/quillon.svg
  ./usr/share/man/man1/Quillon-19200.1.gz
  ./usr/share/man/man1/Quillon.1.gz
  ./usr/share/man/man1/quillon-board.1.gz
  ./usr/share/man/man1/quillon-cli.1.gz
)
sizes=(16 22 24 32 48 64 128 256)
for size in "${sizes[@]}"; do
  expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/quillon.png")
done
actual="$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
if [ "$actual" != "$wanted" ]; then
  fail "file list differs (< expected, > in the package):"
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
fi

# The unpacked contents.
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg-deb --extract "$deb" "$root"
doc="$root/usr/share/doc/quillon"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$doc/copyright" || fail "copyright is not in the machine-readable format"
grep -q '^License: MIT$' "$doc/copyright" || fail "copyright does not name MIT"
for size in "${sizes[@]}"; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/quillon.png"
  file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $size: $(file -b "$png")"
done
for program in Quillon Quillon-19200 quillon-board quillon-cli; do
  page="$root/usr/share/man/man1/$program.1.gz"
  [ -e "$page" ] || { fail "no manual page for $program"; continue; }
  warnings="$(zcat "$page" | groff -man -Tutf8 -ww 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "manual page of $program: $warnings"
  zcat "$page" | groff -man -Tutf8 -P-cbou 2>/dev/null | grep -q "^NAME" || fail "$program.1 has no NAME"
done
for entry in "$root"/usr/share/applications/*.desktop; do
  exec_name="$(sed -n 's/^Exec=//p' "$entry")"
  [ -x "$root/usr/bin/$exec_name" ] || fail "$(basename "$entry") starts $exec_name, not installed"
done

# The command-line program runs from the package: its usage and exit status.
"$root/usr/bin/quillon-cli" --help | grep -q '^  quillon-cli receive ' || fail "quillon-cli --help"
status=0
"$root/usr/bin/quillon-cli" no-such-command 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "quillon-cli with an unknown command exits $status, not 2"

# lintian: errors fail; warnings and notes are shown. Running as root only earns a notice.
echo "-- lintian"
lintian --fail-on error --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports errors"

if [ "$failures" -ne 0 ]; then
  echo "The package has $failures fault(s)." >&2
  exit 1
fi
echo "-- package checked: $deb"
