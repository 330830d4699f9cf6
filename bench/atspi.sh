#!/usr/bin/env bash
# Runs ui_bench's Accessible cases as a screen reader meets them: on an Xvfb display of their own,
# with a session bus and the accessibility bus it starts, Qt's AT-SPI bridge on
# (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) and an AT-SPI client listening to the text and caret
# events, so that the bridge sends every one of them. Build first: cmake --build --preset bench.
# Usage: bench/atspi.sh [ui_bench arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- '--benchmark_filter=Accessible|BM_OffsetQuery'
exec tests/x11/on-display.sh dbus-run-session -- bash -c '
  set -euo pipefail
  coproc LISTENER { exec /usr/bin/python3 bench/atspi_listener.py; }
  read -r ready <&"${LISTENER[0]}"  # the listener is registered with the bus
  [ "$ready" = listening ]
  status=0
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 build/bench/bench/ui_bench "$@" || status=$?
  kill -TERM "$LISTENER_PID"
  wait "$LISTENER_PID" || true
  exit "$status"' atspi-bench "$@"
