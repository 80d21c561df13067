#!/usr/bin/env bash
# Sets up and builds Corvane. The desktop application is started from here once it is part of the build.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
if [ -x build/Corvane/corvane ]; then
  exec build/Corvane/corvane "$@"
fi
echo "Corvane's engines are built in ./build; the desktop application is not part of this build yet."
