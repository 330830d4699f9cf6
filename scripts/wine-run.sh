#!/usr/bin/env bash
# Runs a Windows program under Wine in Quillon's own prefix, made on first use.
# Usage: scripts/wine-run.sh program.exe [arguments...]
#        scripts/wine-run.sh --prefix-only    (makes the prefix when missing, runs nothing)
# The prefix is $QUILLON_WINEPREFIX, by default build/wine-prefix of this checkout. It gets
# Tahoma from fonts-wine (Debian's Wine does not read /usr/share/wine/fonts) and a virtual
# desktop, so windows close at once without a window manager.
# A prefix made with QUILLON_WINE_DPI set has that screen density (LogPixels, pixels per inch;
# Windows' default 96 otherwise) and a virtual desktop grown in proportion, so that windows laid
# out for it fit.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${QUILLON_WINEPREFIX:-$root/build/wine-prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko installers: the programs need neither, and nothing may be downloaded.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export WINEARCH=win64

wine=wine
command -v wine64 >/dev/null 2>&1 && wine=wine64
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64

make_prefix() {
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1
  wineserver -w
  fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  # Marlett draws the glyphs of the caption buttons (minimise, maximise, close).
  for f in tahoma.ttf tahomabd.ttf marlett.ttf; do
    [ -f "/usr/share/wine/fonts/$f" ] && cp "/usr/share/wine/fonts/$f" "$fonts/"
  done
  "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  local dpi="${QUILLON_WINE_DPI:-96}"
  "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
    /d "$((1024 * dpi / 96))x$((768 * dpi / 96))" /f >/dev/null 2>&1
  if [ "$dpi" != 96 ]; then
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >/dev/null 2>&1
  fi
  wineserver -w
  touch "$WINEPREFIX/.quillon-ready"
}

# Two test programs may start at once: one makes the prefix, the other waits for it.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[ -f "$WINEPREFIX/.quillon-ready" ] || make_prefix
flock -u 9
exec 9>&-
[ "${1:-}" = --prefix-only ] && exit 0

# One wineserver, and the system processes it starts, serve the programs of a test run one
# after the other instead of starting and stopping for each; they go 30 s after the last
# client. They are started here with no output of ours, because whatever holds the test's
# standard output open keeps CTest waiting until it ends.
wineserver -p30 </dev/null >/dev/null 2>&1 || true
"$wine" wineboot </dev/null >/dev/null 2>&1 || true

exec "$wine" "$@"
