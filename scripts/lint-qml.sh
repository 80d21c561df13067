#!/usr/bin/env bash
# Lints the application's QML with the module's own import paths and resources, then the QML tests
# with the same paths; any warning fails, and the warnings are listed as "file:line:column: text".
set -uo pipefail
cd "$(dirname "$0")/.."
build="$(cd "${1:-build}" && pwd)"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT

cmake --build "$build" --target all_qmllint >"$log" 2>&1
app_status=$?

qt_qml="$(qtpaths6 --query QT_INSTALL_QML)"
qmllint="${QMLLINT:-$(qtpaths6 --query QT_HOST_LIBEXECS)/qmllint}"
[[ -x "$qmllint" ]] || qmllint="$(qtpaths6 --query QT_HOST_BINS)/qmllint"
resources=()
for resource in "$build"/Corvane/.rcc/*.qrc; do
  resources+=(--resource "$resource")
done
(cd Corvane && "$qmllint" --bare -I "$build/qml" -I "$qt_qml" "${resources[@]}" \
  "$PWD"/Tests/CorvaneQmlTests/*.qml) >>"$log" 2>&1
tests_status=$?

# Paths relative to the repository.
warnings="$(grep -E '^Warning: ' "$log" | sed -e 's/^Warning: //' -e "s|^$PWD/||" | sort -u)"
if [[ -n "$warnings" ]]; then
  echo "$warnings"
  echo "QML lint: $(echo "$warnings" | wc -l) warnings" >&2
  exit 1
fi
if [[ $app_status -ne 0 || $tests_status -ne 0 ]]; then
  cat "$log" >&2
  exit 1
fi
