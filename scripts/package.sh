#!/usr/bin/env bash
# Builds the Debian package of Corvane and checks it.
#
#   scripts/package.sh                       sets up, builds what the package installs (the
#                                            application and its privileged helper) into ./build
#                                            and writes ./corvane_<version>_<architecture>.deb
#   scripts/package.sh --from BUILD OUTPUT   packages the existing build folder BUILD, without
#                                            building, into the folder OUTPUT
#
# The checks: the package holds what `cmake --install` installs, below /usr; its Depends carry the
# shared libraries' packages (the SVG plugins' among them), the commands the in-use guards run
# and the package of every QML module the interface loads; its Recommends carry the key store's Secret
# Service and a colour emoji font.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

fail() {
  echo "package: $*" >&2
  exit 1
}

case $# in
  0)
    "$root/scripts/build.sh" corvane-package-contents
    build=$root/build
    output=$root
    ;;
  3)
    [ "$1" = --from ] || fail "usage: $0 [--from BUILD OUTPUT]"
    build=$2
    output=$3
    ;;
  *) fail "usage: $0 [--from BUILD OUTPUT]" ;;
esac
[ -f "$build/CPackConfig.cmake" ] || fail "$build is not a configured build folder"
[ -d "$output" ] || fail "no folder $output"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
fi
packages=("$work"/corvane_*.deb)
[ -f "${packages[0]}" ] || fail "cpack wrote no package"
package=${packages[0]}

# Package names of a relationship field, one a line, without versions or alternatives' bars.
names() {
  dpkg-deb --field "$package" "$1" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g' | sed '/^$/d'
}
depends=$(names Depends)
recommends=$(names Recommends)
requires() { # <field value> <package> <why>
  grep -qxF "$2" <<<"$1" || fail "$2 is missing ($3); the package has: $(tr '\n' ' ' <<<"$1")"
}

requires "$depends" libc6 "the shared-library scan"
requires "$depends" libqt6quick6 "the shared-library scan"
requires "$depends" libqt6svg6 "the SVG icon engine draws the window icon"
requires "$depends" qt6-wayland "the Wayland platform plugin"
requires "$depends" libxcb1 "a later launch's window activation on X11"
requires "$depends" lsof "the in-use guards run it"
requires "$depends" procps "the in-use guards run it"
requires "$recommends" gnome-keyring "the key store's Secret Service"
requires "$recommends" fonts-noto-color-emoji "country flags are emoji"

# Every QML module the interface loads, directly or through another module, with its owning
# package; a module without a qmldir is built into the QML library, which the scan covers.
qml_root=$(qtpaths6 --query QT_INSTALL_QML)
scanner=$(qtpaths6 --query QT_HOST_LIBEXECS)/qmlimportscanner
mapfile -t qml_files < <(find "$root/Corvane" -name '*.qml' -not -path '*/Tests/*')
"$scanner" -qmlFiles "${qml_files[@]}" -importPath "$qml_root" >"$work/imports.json" \
  2>"$work/scanner.log" || { cat "$work/scanner.log" >&2; fail "qmlimportscanner failed"; }
while read -r module; do
  [ -f "$module/qmldir" ] || continue
  owner=$(dpkg-query -S "$module/qmldir" | cut -d: -f1) || fail "no package owns $module"
  requires "$depends" "$owner" "the interface loads the QML module in $module"
done < <(sed -n 's/^ *"path": "\(.*\)",*$/\1/p' "$work/imports.json")

# The files: what an install of the same build puts below /usr, nothing more and nothing less.
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; }
(cd "$work/installed" && find . -not -type d | sort) >"$work/expected"
dpkg-deb --contents "$package" | awk '$1 !~ /^d/ {print $6}' | sort >"$work/files"
diff -u "$work/expected" "$work/files" >&2 || fail "the package's files differ from the install"

# What the desktop and the system need of it, named here so that an install rule that went
# missing fails too: patterns of paths; the helper's names carry the build's service name.
app='zir\.oruziru\.rod'
helper="$app(\\.dev)?\\.uninstall-helper"
for pattern in 'usr/bin/corvane' 'usr/libexec/corvane-uninstall-helper' \
  "usr/share/applications/$app\\.desktop" "usr/share/metainfo/$app\\.metainfo\\.xml" \
  "usr/share/icons/hicolor/scalable/apps/$app\\.svg" \
  "usr/share/icons/hicolor/256x256/apps/$app\\.png" \
  "usr/lib/systemd/system/$helper\\.socket" "usr/lib/systemd/system/$helper\\.service" \
  "usr/share/polkit-1/actions/$helper\\.policy"; do
  grep -qxE "\\./$pattern" "$work/files" || fail "the package has no file matching $pattern"
done

mv "$package" "$output/"
echo "$output/$(basename "$package")"
