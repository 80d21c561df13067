#!/usr/bin/env bash
# Starts the application on a fixture machine, so the whole cleanup road (scan, review, select,
# confirm, and find the items in the Trash) can be walked by hand without anything real on offer.
#
#   scripts/run-fixture.sh [--prepare-only] [--linux] [FOLDER] [-- ARGUMENTS...]
#
# FOLDER (default: a new temporary folder) holds the fixture: a home with reclaimable data of
# several categories and of AI tools, its XDG data, config and cache folders (the Trash lies in the data folder),
# a temporary folder, and a system root with logs and temporary files. The home is laid out as on
# the original platform (Library/Caches, Library/Logs, disk images), or with --linux as on a Linux
# desktop (caches, browser profiles and logs in the XDG folders, Firefox's profiles of its package
# and its Flatpak, a Flatpak and a snap with their caches and the leftovers of a removed one of
# each, a Downloads folder named in another language through user-dirs.dirs, Linux packages, a
# live socket in the temporary folder).
# A missing or empty FOLDER is filled; one filled by this script before is used again as it is
# (whichever layout it has); any other is refused.
# HOME, TMPDIR, XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME and CORVANE_SYSTEM_ROOT point into
# it while the application runs, and XDG_RUNTIME_DIR too, so that an instance already running on
# the real home is not asked to show itself instead; ARGUMENTS go to the application. With --prepare-only the fixture
# is made and its environment printed, and nothing is started.
set -euo pipefail
cd "$(dirname "$0")/.."

prepare_only=false
linux=false
folder=""
while (($# > 0)); do
  case "$1" in
    --prepare-only) prepare_only=true ;;
    --linux) linux=true ;;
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

# An application bundle `$2`.app under the folder `$1`, of `$4` KiB, declaring the identifier `$3`
# (none when empty) and, when `$5` is set, an icon file copied from the path `$5`.
app_bundle() {
  local bundle="$1/$2.app" identifier="" icon=""
  [[ -n "$3" ]] && identifier="<key>CFBundleIdentifier</key><string>$3</string>"
  if [[ -n "${5:-}" && -f "$5" ]]; then
    mkdir -p "$bundle/Contents/Resources"
    cp "$5" "$bundle/Contents/Resources/AppIcon.svg"
    icon="<key>CFBundleIconFile</key><string>AppIcon.svg</string>"
  fi
  mkdir -p "$bundle/Contents/MacOS"
  printf '<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict><key>CFBundleName</key><string>%s</string>%s<key>CFBundleShortVersionString</key><string>1.2</string>%s</dict></plist>\n' \
    "$2" "$identifier" "$icon" >"$bundle/Contents/Info.plist"
  data_file "$bundle/Contents/MacOS" "$2" "$4"
}

# An item already in the Trash of the data folder, with its info file.
trashed_file() {
  local name="$1" kib="$2"
  data_file "$folder/data/Trash/files" "$name" "$kib"
  mkdir -p "$folder/data/Trash/info"
  printf '[Trash Info]\nPath=%s\nDeletionDate=%s\n' "$home/Documents/$name" \
    "$(date +%Y-%m-%dT%H:%M:%S)" >"$folder/data/Trash/info/$name.trashinfo"
}

# The original platform's layout.
fill_original_home() {
  mkdir -p "$home/Documents" "$home/Desktop"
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
  data_file "$system/Library/Logs/DiagnosticReports" "example.crash" 16
}

# A Linux desktop's layout: the XDG cache, config and data folders of the fixture hold what the
# original layout keeps in Library.
fill_linux_home() {
  local cache="$folder/cache" config="$folder/config" data="$folder/data"
  local downloads="$home/Téléchargements"
  mkdir -p "$home/Documents" "$home/Desktop" "$downloads"
  printf 'XDG_DOWNLOAD_DIR="$HOME/Téléchargements"\nXDG_DESKTOP_DIR="$HOME/Desktop"\n' \
    >"$config/user-dirs.dirs"
  # Rebuildable caches, and what the cache listing must leave alone: a model store, a live
  # database and a keyring folder.
  data_file "$cache/thumbnails/large" "a1b2.png" 1536
  data_file "$cache/JetBrains/IdeaIC2024.1" "caches.bin" 1024
  data_file "$cache/go-build/00" "build.a" 768
  data_file "$cache/pip" "http/wheel.bin" 512
  data_file "$cache/huggingface/hub" "model.safetensors" 4096
  data_file "$cache/tracker3/files" "meta.db" 256
  data_file "$cache/keyring-EXAMPLE" "control.bin" 8
  # Chrome's profile: its caches and history are offered by the browser step.
  data_file "$cache/google-chrome/Default/Cache/Cache_Data" "data_1" 1024
  data_file "$config/google-chrome/Default/Code Cache/js" "index" 512
  data_file "$config/google-chrome/Default" "History" 256
  data_file "$config/google-chrome/Default" "Cookies" 64
  # Chromium, Brave and Vivaldi keep Chrome's layout in their own folders.
  data_file "$config/chromium/Default/Cache/Cache_Data" "data_1" 768
  data_file "$cache/BraveSoftware/Brave-Browser/Default/Cache/Cache_Data" "data_1" 896
  data_file "$config/vivaldi/Default" "History" 192
  # Firefox from the package and from its Flatpak: the caches of the profiles profiles.ini names
  # are offered, never the profile with its history and bookmarks.
  mkdir -p "$home/.mozilla/firefox" "$home/.var/app/org.mozilla.firefox/.mozilla/firefox"
  printf '[Profile0]\nName=default-esr\nIsRelative=1\nPath=ex4mple.default-esr\n' \
    >"$home/.mozilla/firefox/profiles.ini"
  data_file "$home/.mozilla/firefox/ex4mple.default-esr" "places.sqlite" 512
  data_file "$cache/mozilla/firefox/ex4mple.default-esr/cache2/entries" "3F2A" 2048
  data_file "$cache/mozilla/firefox/ex4mple.default-esr/startupCache" "scriptCache.bin" 384
  printf '[Profile0]\nPath=flat.default\n' \
    >"$home/.var/app/org.mozilla.firefox/.mozilla/firefox/profiles.ini"
  data_file "$home/.var/app/org.mozilla.firefox/cache/mozilla/firefox/flat.default/cache2" \
    "entries.bin" 1280
  # A Flatpak and a snap the user has, with their caches beside their settings, and what a
  # removed Flatpak and a removed snap left behind.
  local flatpak="$data/flatpak" entry='[Desktop Entry]\nType=Application\nName=%s\n'
  mkdir -p "$flatpak/app/org.example.Maps/x86_64/stable/0a1b/files" \
    "$flatpak/app/org.mozilla.firefox/x86_64/stable/0a1b/files" \
    "$flatpak/exports/share/applications" "$system/var/lib/snapd/desktop/applications" \
    "$system/var/lib/snapd/snaps"
  ln -s 0a1b "$flatpak/app/org.example.Maps/x86_64/stable/active"
  ln -s 0a1b "$flatpak/app/org.mozilla.firefox/x86_64/stable/active"
  # shellcheck disable=SC2059
  printf "$entry" "Example Maps" >"$flatpak/exports/share/applications/org.example.Maps.desktop"
  data_file "$home/.var/app/org.example.Maps/cache/tiles" "z12.png" 1792
  data_file "$home/.var/app/org.example.Maps/config" "settings.ini" 4
  data_file "$home/.var/app/org.example.Gone/data" "library.db" 2304
  : >"$system/var/lib/snapd/snaps/example-player_12.snap"
  # shellcheck disable=SC2059
  printf "$entry" "Example Player" \
    >"$system/var/lib/snapd/desktop/applications/example-player_example-player.desktop"
  data_file "$home/snap/example-player/common/.cache" "artwork.bin" 1152
  data_file "$home/snap/example-player/12/.cache" "session.bin" 320
  data_file "$home/snap/example-player/12/.config" "player.conf" 4
  ln -s 12 "$home/snap/example-player/current"
  data_file "$home/snap/old-tool/common" "history.db" 1600
  # The product's own caches are never offered.
  data_file "$cache/Corvane/qmlcache" "Main.qmlc" 256
  # Xorg's log, pnpm's store and the npm cache.
  data_file "$data/xorg" "Xorg.0.log" 96
  data_file "$data/pnpm/store/v3/files" "package.tgz" 640
  data_file "$home/.npm" "_cacache/content.bin" 1024
  # Linux packages left in the localized Downloads folder; an AppImage is an application.
  data_file "$downloads" "example-tool_1.0_amd64.deb" 2048
  data_file "$downloads" "example-tool-1.0.x86_64.rpm" 1024
  data_file "$downloads" "Example.flatpak" 3072
  data_file "$downloads" "Example.AppImage" 1024
  # A session's socket folder in the temporary folder is never offered (made where Python is).
  # Temporary files are offered only once nothing in them changed for a day, their status change
  # times included, which no fixture can predate: a fresh fixture's show a day after it was made.
  data_file "$system/tmp/example-agent" "agent.env" 16
  if command -v python3 >/dev/null; then
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
      "$system/tmp/example-agent/agent.sock"
  fi
}

# A local model `$1`:`$2` in the home's model store: a small config blob and a weights blob of
# `$3` KiB, each named by its content's digest, and the manifest naming both with their sizes.
model_tag() {
  local store="$home/.ollama/models" config weights
  mkdir -p "$store/blobs" "$store/manifests/registry.ollama.ai/library/$1"
  printf '{"model_family":"%s"}' "$1" >"$store/blobs/config.tmp"
  data_file "$store/blobs" "weights.tmp" "$3"
  config=$(sha256sum "$store/blobs/config.tmp" | cut -d' ' -f1)
  weights=$(sha256sum "$store/blobs/weights.tmp" | cut -d' ' -f1)
  mv "$store/blobs/config.tmp" "$store/blobs/sha256-$config"
  mv "$store/blobs/weights.tmp" "$store/blobs/sha256-$weights"
  printf '{"schemaVersion":2,"mediaType":"application/vnd.docker.distribution.manifest.v2+json","config":{"mediaType":"application/vnd.docker.container.image.v1+json","digest":"sha256:%s","size":%d},"layers":[{"mediaType":"application/vnd.ollama.image.model","digest":"sha256:%s","size":%d}]}' \
    "$config" "$(stat -c %s "$store/blobs/sha256-$config")" \
    "$weights" "$(stat -c %s "$store/blobs/sha256-$weights")" \
    >"$store/manifests/registry.ollama.ai/library/$1/$2"
}

# Data of AI coding tools and a local model runtime, for the AI tool page: a tool cache, an old
# conversation of two files and a model with its blobs.
fill_ai_tool_data() {
  local sessions="$home/.codex/sessions" id="0190a3b2-7c4d-4e8f-9a0b-00000000c0de"
  data_file "$home/.cache/opencode" "models.json" 384
  data_file "$sessions/2024/01/05" "rollout-2024-01-05T10-00-00-$id.jsonl" 48
  data_file "$sessions/2024/02/07" "rollout-2024-02-07T09-00-00-$id.jsonl" 16
  touch -d 2024-01-05T10:00:00 "$sessions/2024/01/05/rollout-2024-01-05T10-00-00-$id.jsonl"
  touch -d 2024-02-07T09:00:00 "$sessions/2024/02/07/rollout-2024-02-07T09-00-00-$id.jsonl"
  model_tag "example-llm" "latest" 3072
}

if [[ ! -e "$folder/$marker" ]]; then
  # The application moves nothing out of a home, nor into a Trash, that others may write to, so
  # the fixture's folders are made so whatever the caller's umask.
  caller_umask=$(umask)
  umask 022
  mkdir -p "$folder/data" "$folder/config" "$folder/cache" "$folder/tmp"
  if $linux; then
    fill_linux_home
  else
    fill_original_home
  fi
  fill_ai_tool_data
  # Items already in the Trash: cleaning removes them for good.
  trashed_file "old-notes.txt" 32
  trashed_file "draft-report.odt" 96
  # The system root: logs and temporary files.
  data_file "$system/var/log" "example-daemon.log" 384
  data_file "$system/var/log/example" "service.log.1" 128
  data_file "$system/var/log/journal/0123456789abcdef" "system.journal" 512
  data_file "$system/tmp/example-session" "state.bin" 64
  data_file "$system/var/tmp" "example-spool.tmp" 48
  data_file "$folder/tmp" "leftover-download.part" 200
  # Applications for the software page: in the system root and in the home, one with an icon and
  # one without an identifier.
  app_icon="$(dirname "$0")/../Corvane/Desktop/zir.oruziru.rod.svg"
  app_bundle "$system/Applications" "Example Editor" "com.example.editor" 2048 "$app_icon"
  app_bundle "$system/Applications" "Example Game" "com.example.game" 8192
  app_bundle "$system/Applications" "Untitled Tool" "" 96
  app_bundle "$home/Applications" "Example Notes" "com.example.notes" 512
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
