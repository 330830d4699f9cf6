#!/usr/bin/env bash
# Installs the Windows installer silently under Wine, checks what it put in place, starts the
# installed programs, then uninstalls silently and checks that everything is gone.
# Usage: scripts/wine-install-test.sh INSTALLER.exe [start_check.exe]
#   With start_check.exe (tests/start_check.cpp), each installed program, started through its
#   Start-menu entry, must show its main window "Quillon v0.1" and end with exit code 0 when
#   that window is closed; this needs a display. Without it, only the files, Start-menu entries and registry are checked.
# Runs in the prefix of scripts/wine-run.sh ($QUILLON_WINEPREFIX, by default build/wine-prefix).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
[ $# -ge 1 ] || { echo "usage: $0 INSTALLER.exe [start_check.exe]" >&2; exit 2; }
installer="$1"
start_check="${2:-}"
run="$root/scripts/wine-run.sh"
export WINEPREFIX="${QUILLON_WINEPREFIX:-$root/build/wine-prefix}"
"$run" --prefix-only

fail() {
  echo "FAILED: $*" >&2
  exit 1
}
file -b "$installer" | grep -q '^PE32+ ' || fail "$installer is not a 64-bit (PE32+) program"

programs=(Quillon.exe Quillon-19200.exe)
installed=(Quillon.exe Quillon-19200.exe quillon-cli.exe README.md Uninstall.exe)
[ -f "$root/LICENSE" ] && installed+=(LICENSE)
shortcuts=(Quillon.lnk "Quillon (19200 baud).lnk" Uninstall.lnk)
dir="$WINEPREFIX/drive_c/Program Files/Quillon"
windir='C:\Program Files\Quillon'
menus=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillon"
       "$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillon")
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillon'

# Waits (up to a deadline that only a hang reaches) until the shell test "$@" holds.
wait_for() {
  local deadline=$((SECONDS + 120))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}
gone() { [ ! -e "$1" ]; }
registered() { "$run" reg query "$uninstall_key" >/dev/null 2>&1; }

[ ! -e "$dir" ] || fail "$dir exists before the installation"

echo "== Silent installation: $(basename "$installer") /S"
start=$SECONDS
"$run" "$installer" /S
for f in "${installed[@]}"; do
  [ -f "$dir/$f" ] || fail "the installer did not put $f in $windir"
done
for p in "${programs[@]}"; do
  file -b "$dir/$p" | grep -q '^PE32+ ' || fail "the installed $p is not a 64-bit program"
done
# The console program runs from where the installer put it.
"$run" "$windir\\quillon-cli.exe" --help | tr -d '\r' | grep -q '^  quillon-cli receive ' ||
  fail "the installed quillon-cli.exe --help does not show its usage"
menu=""
for m in "${menus[@]}"; do [ -d "$m" ] && menu="$m"; done
[ -n "$menu" ] || fail "no Start-menu folder Quillon"
for s in "${shortcuts[@]}"; do
  [ -f "$menu/$s" ] || fail "no Start-menu entry $s"
done
registered || fail "no uninstall entry $uninstall_key"
echo "installed in $((SECONDS - start)) s: ${installed[*]}; Start menu: ${shortcuts[*]}"

if [ -n "$start_check" ]; then
  # Each program is started through its Start-menu entry, which must lead to the installed one.
  winmenu=$("$run" winepath -w "$menu" | tr -d '\r')
  for i in 0 1; do
    p=${programs[$i]}
    out=$("$run" "$start_check" "$winmenu\\${shortcuts[$i]}" "Quillon v0.1") ||
      fail "$p did not start from its Start-menu entry: $out"
    echo "$out"
    target=$(echo "$out" | tr -d '\r' | sed -n 's/^target: //p')
    [ "${target,,}" = "${windir,,}\\${p,,}" ] || fail "${shortcuts[$i]} leads to $target"
  done
fi

echo "== Silent uninstallation: Uninstall.exe /S"
start=$SECONDS
# The uninstaller copies itself away and runs from there, so it is still at work when the
# program started here ends: wait for what it removes.
"$run" "$windir\\Uninstall.exe" /S
wait_for gone "$dir" || fail "$windir is still there: $(ls -A "$dir")"
wait_for gone "$menu" || fail "the Start-menu folder is still there: $(ls -A "$menu")"
! registered || fail "the uninstall entry is still there"
echo "uninstalled in $((SECONDS - start)) s: the folder, the Start-menu entries and the registry entry are gone"
