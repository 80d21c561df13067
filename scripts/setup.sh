#!/usr/bin/env bash
# Installs the Debian 12 packages that Corvane needs to build, run and test. Safe to run again:
# it only calls apt when a package is missing.
set -euo pipefail

packages=(
  # tool chain
  cmake
  ninja-build
  g++
  pkg-config
  ccache
  clang-format
  mold
  # engines
  nlohmann-json3-dev
  libplist-dev
  libssl-dev
  libicu-dev
  libcurl4-openssl-dev
  libzip-dev
  libsecret-1-dev
  libnl-genl-3-dev
  pci.ids
  # commands the engines run
  git
  lsof
  procps
  npm
  # tests and benchmarks
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libcpp-httplib-dev
  trash-cli
  acl
  # benchmarks: gdu, the disk scan's peer; GNOME System Monitor, the monitor page's; xdotool
  # opens pages in the runs on a private display
  gdu
  gnome-system-monitor
  xdotool
  # the privileged helper's tests: a private system bus with polkit, the policy's XML check
  dbus
  polkitd
  libxml2-utils
  gnome-keyring
  dbus-x11
  locales
  # application
  qt6-base-dev
  qt6-declarative-dev
  qt6-charts-dev
  qt6-svg-dev
  qml6-module-qtquick
  qml6-module-qtquick-controls
  qml6-module-qtquick-templates
  qml6-module-qtquick-layouts
  qml6-module-qtquick-window
  qml6-module-qtquick-shapes
  qml6-module-qtcharts
  qml6-module-qttest
  qml6-module-qtqml
  qml6-module-qtqml-models
  qml6-module-qt-labs-qmlmodels
  qml6-module-qtqml-workerscript
  qml6-module-qt5compat-graphicaleffects
  qt6-image-formats-plugins
  libxcb1-dev
  # Qt's own texts in Chinese
  qt6-translations-l10n
  fonts-noto-cjk
  # country flags in the monitor's network pane
  fonts-noto-color-emoji
  xvfb
  # the tests of announcements: the accessibility bus a screen reader listens on
  at-spi2-core
  xauth
  # installing and packaging: entry and metadata checks, the Debian package and its dependencies
  desktop-file-utils
  appstream
  dpkg-dev
  file
  qt6-declarative-dev-tools
)

# Names that an installed package provides count as installed (NodeSource's nodejs provides npm
# and conflicts with Debian's npm package).
provided=$(dpkg-query -W -f='${db:Status-Abbrev}\t${Provides}\n' 2>/dev/null |
  awk -F'\t' '$1 ~ /^ii/ {print $2}' | tr ',' '\n' | sed 's/([^)]*)//g; s/^ *//; s/ *$//')
missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' &&
     ! grep -qxF "$package" <<<"$provided"; then
    missing+=("$package")
  fi
done

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${sudo[@]}" apt-get update -qq && \
         "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "setup: installing ${missing[*]} failed" >&2
    exit 1
  fi
fi

# npm packages the build reads (scripts/npm-packages.txt, "name@version" pinned), installed into
# .deps of the repository, which is not committed. Their install scripts are never run.
deps="$(cd "$(dirname "$0")/.." && pwd)/.deps"
while read -r spec; do
  case "$spec" in ''|'#'*) continue ;; esac
  name=${spec%@*}
  version=${spec##*@}
  manifest="$deps/node_modules/$name/package.json"
  if [ -f "$manifest" ] && grep -q "\"version\": *\"$version\"" "$manifest"; then
    continue
  fi
  if ! npm install --prefix "$deps" --no-save --no-package-lock --no-audit --no-fund \
       --ignore-scripts "$spec" >"$log" 2>&1; then
    cat "$log" >&2
    echo "setup: installing the npm package $spec failed" >&2
    exit 1
  fi
done <"$(dirname "$0")/npm-packages.txt"
