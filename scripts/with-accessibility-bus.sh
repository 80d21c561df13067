#!/usr/bin/env bash
# Runs a command as it runs beside a screen reader: on a private X server, in a private D-Bus
# session whose accessibility bus (at-spi2-core) is switched on. Qt's AT-SPI bridge is then
# active and sends the accessibility events that tests of announcements listen for.
set -euo pipefail

if [[ "${CORVANE_ON_ACCESSIBILITY_BUS:-}" != 1 ]]; then
  exec env CORVANE_ON_ACCESSIBILITY_BUS=1 dbus-run-session -- "$0" "$@"
fi

scratch=$(mktemp -d /tmp/corvane-a11y-XXXXXX)
server=""
cleanup() {
  if [[ -n "$server" ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do
  [[ -s "$scratch/display" ]] && break
  sleep 0.05
done
if [[ ! -s "$scratch/display" ]]; then
  echo "with-accessibility-bus: Xvfb did not start" >&2
  exit 1
fi

# Starts the accessibility bus and tells every client that assistive technology is on.
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
  org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
  variant:boolean:true >/dev/null

DISPLAY=":$(head -n1 "$scratch/display")" QT_QPA_PLATFORM=xcb "$@"
