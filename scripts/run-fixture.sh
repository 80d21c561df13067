#!/usr/bin/env bash
# Starts the application on a fixture machine, so the whole cleanup road (scan, review, select,
# confirm, and find the items in the Trash) can be walked by hand without anything real on offer.
#
#   scripts/run-fixture.sh [--prepare-only] [FOLDER] [-- ARGUMENTS...]
#
# FOLDER (default: a new temporary folder) holds the fixture: a home with reclaimable data of
# several categories, its XDG data, config and cache folders (the Trash lies in the data folder),
# a temporary folder, and a system root with logs and temporary files. A missing or empty FOLDER
# is filled; one filled by this script before is used again as it is; any other is refused.
# HOME, TMPDIR, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and CORVANE_SYSTEM_ROOT point into
# it while the application runs, and XDG_RUNTIME_DIR too, so that an instance already running on
# the real home is not asked to show itself instead; ARGUMENTS go to the application. With --prepare-only the fixture
# is made and its environment printed, and nothing is started.
set -euo pipefail
cd "$(dirname "$0")/.."

prepare_only=false
folder=""
while (($# > 0)); do
  case "$1" in
    --prepare-only) prepare_only=true ;;
    --) shift; break ;;
    -*) echo "run-fixture: unknown option $1" >&2; exit 2 ;;
    *)
      if [[ -n "$folder" ]]; then
        echo "run-fixture: only one folder can be given" >&2
        exit 2
      fi
      folder="$1"
      ;;
  esac
  shift
done

marker=".corvane-fixture"
if [[ -z "$folder" ]]; then
  folder=$(mktemp -d "${TMPDIR:-/tmp}/corvane-fixture-XXXXXX")
fi
mkdir -p "$folder"
folder=$(cd "$folder" && pwd -P)
if [[ ! -e "$folder/$marker" && -n "$(ls -A "$folder")" ]]; then
  echo "run-fixture: $folder is neither empty nor a fixture made by this script" >&2
  exit 1
fi

home="$folder/home"
system="$folder/system"

# A folder `$1` holding one file `$2` of `$3` KiB.
data_file() {
  mkdir -p "$(dirname "$1/$2")"
  head -c "$(($3 * 1024))" /dev/zero | tr '\0' 'x' >"$1/$2"
}

# An item already in the Trash of the data folder, with its info file.
trashed_file() {
  local name="$1" kib="$2"
  data_file "$folder/data/Trash/files" "$name" "$kib"
  mkdir -p "$folder/data/Trash/info"
  printf '[Trash Info]\nPath=%s\nDeletionDate=%s\n' "$home/Documents/$name" \
    "$(date +%Y-%m-%dT%H:%M:%S)" >"$folder/data/Trash/info/$name.trashinfo"
}

if [[ ! -e "$folder/$marker" ]]; then
  # The application moves nothing out of a home, nor into a Trash, that others may write to, so
  # the fixture's folders are made so whatever the caller's umask.
  caller_umask=$(umask)
  umask 022
  mkdir -p "$home/Documents" "$home/Desktop" "$folder/data" "$folder/config" "$folder/cache" \
    "$folder/tmp"
  # Caches, logs and tool caches in the home.
  data_file "$home/Library/Caches/com.example.Viewer" "thumbnails.db" 2048
  data_file "$home/Library/Caches/org.example.Editor" "index/blocks.bin" 512
  data_file "$home/.cache/pip" "http/wheel.bin" 768
  data_file "$home/.npm" "_cacache/content.bin" 1024
  data_file "$home/Library/Logs/ExampleTool" "tool.log" 256
  data_file "$home/Library/Logs" "example-sync.log" 64
  # Installer packages left in Downloads.
  data_file "$home/Downloads" "ExampleSetup.dmg" 4096
  data_file "$home/Downloads" "example-driver.pkg" 1536
  # Items already in the Trash: cleaning removes them for good.
  trashed_file "old-notes.txt" 32
  trashed_file "draft-report.odt" 96
  # The system root: logs and temporary files.
  data_file "$system/var/log" "example-daemon.log" 384
  data_file "$system/var/log/example" "service.log.1" 128
  data_file "$system/Library/Logs/DiagnosticReports" "example.crash" 16
  data_file "$system/tmp/example-session" "state.bin" 64
  data_file "$system/var/tmp" "example-spool.tmp" 48
  data_file "$folder/tmp" "leftover-download.part" 200
  touch "$folder/$marker"
  umask "$caller_umask"
fi

mkdir -p "$folder/runtime"
chmod 700 "$folder/runtime"
environment=(
  HOME="$home"
  TMPDIR="$folder/tmp"
  XDG_DATA_HOME="$folder/data"
  XDG_CONFIG_HOME="$folder/config"
  XDG_CACHE_HOME="$folder/cache"
  CORVANE_SYSTEM_ROOT="$system"
  XDG_RUNTIME_DIR="$folder/runtime"
)
# The display server's and the session bus's sockets may be named relative to the real runtime
# folder; name them absolutely so the moved runtime folder does not cut the application off.
real_runtime="${XDG_RUNTIME_DIR:-}"
if [[ -n "${WAYLAND_DISPLAY:-}" && "$WAYLAND_DISPLAY" != /* && -n "$real_runtime" ]]; then
  environment+=(WAYLAND_DISPLAY="$real_runtime/$WAYLAND_DISPLAY")
fi
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" && -S "$real_runtime/bus" ]]; then
  environment+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$real_runtime/bus")
fi
echo "Fixture: $folder"
echo "The Trash: $folder/data/Trash (files and info)"
if $prepare_only; then
  printf '%s\n' "${environment[@]}"
  exit 0
fi

# Builds the application unless the build folder is up to date.
if [[ -f build/build.ninja ]]; then
  cmake --build build --target corvane
else
  scripts/build.sh corvane
fi
exec env "${environment[@]}" build/Corvane/corvane "$@"
