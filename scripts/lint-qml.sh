#!/usr/bin/env bash
# Lints the application's QML with the module's own import paths and resources, then the QML tests
# with the same paths; any warning fails, and the warnings are listed as "file:line:column: text".
# Qt 6.4's qmllint does not know JavaScript's array methods on a list a C++ function returns, nor
# the keys of a map it returns: the few test statements that use them are marked
# `qmllint disable type` ... `qmllint enable type`.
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
# (A warning's detail lines that name no file belong to the one before them.)
warnings="$(grep -E '^Warning: [^ ]+\.qml:[0-9]+:[0-9]+: ' "$log" | sed -e 's/^Warning: //' -e "s|^$PWD/||" |
  sort -u)"
if [[ ($app_status -ne 0 || $tests_status -ne 0) && -z "$warnings" ]]; then
  cat "$log" >&2
  exit 1
fi

if [[ -n "$warnings" ]]; then
  echo "$warnings"
  echo "QML lint: $(echo "$warnings" | wc -l) warnings" >&2
  exit 1
fi
