# The Debian package: `cpack -G DEB` from the build folder (scripts/package.sh does it and checks
# the result). It holds what `cmake --install` installs, below /usr.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR Corvane)
set(CPACK_PACKAGE_CONTACT "Corvane maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Clean up, uninstall and monitor your computer")
# One paragraph, in lines of the width package tools show.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Corvane scans for reclaimable data (caches, logs, temporary files, developer\n"
  "caches, installer packages, large files, browser data, leftovers of removed\n"
  "applications) and moves what you confirm to the Trash, after a preview and an\n"
  "identity check. It uninstalls applications and command-line tools with their\n"
  "leftovers, draws a map of disk usage, monitors the machine, keeps a history\n"
  "and computes a health score. Nothing is ever deleted outright.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What the shared-library scan cannot see: the QML modules the interface imports, the Wayland
# platform plugin, the image formats of account pictures, and the commands the in-use guards run.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, \
qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtquick-shapes, \
qml6-module-qtcharts, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qt-labs-qmlmodels, \
qml6-module-qtqml-workerscript, qml6-module-qt5compat-graphicaleffects, qt6-wayland, \
qt6-image-formats-plugins, lsof, procps")
# The key store needs a Secret Service; Chinese text needs a font with its characters; country
# flags and other emoji need a colour emoji font; GPU names come from the PCI id list.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "gnome-keyring, fonts-noto-cjk, fonts-noto-color-emoji, pci.ids")
if(CORVANE_OFFICIAL_HOST)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${CORVANE_OFFICIAL_HOST}/corvane/")
endif()
include(CPack)

# The programs the package installs from this build, which scripts/package.sh builds without the
# tests (the icon pictures come with `corvane`).
set(CORVANE_PACKAGE_PROGRAMS corvane corvane-uninstall-helper)
add_custom_target(corvane-package-contents)
add_dependencies(corvane-package-contents ${CORVANE_PACKAGE_PROGRAMS})

if(CORVANE_BUILD_TESTS)
  # Packages this build folder, without building, and checks the package.
  add_test(NAME Packaging.DebianPackage
    COMMAND sh -c [[out=$(mktemp -d) && trap 'rm -rf "$out"' EXIT && "$1" --from "$2" "$out"]]
      sh ${PROJECT_SOURCE_DIR}/scripts/package.sh ${CMAKE_BINARY_DIR})
  # A program the install copies that the package's target does not build fails a packaging
  # from a fresh clone only; the install scripts name every one.
  set(package_program_files "")
  foreach(program IN LISTS CORVANE_PACKAGE_PROGRAMS)
    list(APPEND package_program_files $<TARGET_FILE:${program}>)
  endforeach()
  add_test(NAME Packaging.ThePackageTargetBuildsEveryInstalledProgram
    COMMAND sh -c [[
      build=$1 && shift &&
      installed=$(find "$build" -name cmake_install.cmake -exec \
        sed -n 's/.*TYPE EXECUTABLE FILES "\([^"]*\)".*/\1/p' {} + | sort -u) &&
      built=$(printf '%s\n' "$@" | sort -u) &&
      { [ -n "$installed" ] && [ "$installed" = "$built" ] ||
        { printf 'installed:\n%s\nbuilt for the package:\n%s\n' "$installed" "$built"; exit 1; }; }]]
      sh ${CMAKE_BINARY_DIR} ${package_program_files})
endif()
