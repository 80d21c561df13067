# Symbol images. The icon package is an npm package pinned in scripts/npm-packages.txt, which
# scripts/setup.sh installs into .deps; configuring fails with a clear message when it is missing
# or another version.
#
# corvane_embed_symbol_icons(<target> CATALOG <file> PACKAGE_DIR <dir> PINS <file>): embeds the
# catalog and exactly the icons it maps as resources under :/Corvane/Symbols ("SymbolCatalog.txt"
# and "icons/<icon>.svg"). An icon the package lacks stops the configuration.
function(corvane_embed_symbol_icons target)
  cmake_parse_arguments(ICONS "" "CATALOG;PACKAGE_DIR;PINS" "" ${ARGN})
  set(package lucide-static)
  file(STRINGS ${ICONS_PINS} pin REGEX "^${package}@")
  string(REGEX REPLACE "^${package}@" "" pinned "${pin}")
  set(manifest ${ICONS_PACKAGE_DIR}/package.json)
  if(NOT EXISTS ${manifest})
    message(FATAL_ERROR "The icon package ${package}@${pinned} is not installed in "
      "${ICONS_PACKAGE_DIR}. Run scripts/setup.sh (it installs it with npm).")
  endif()
  file(READ ${manifest} manifest_text)
  string(JSON installed ERROR_VARIABLE json_error GET "${manifest_text}" version)
  if(NOT installed STREQUAL pinned)
    message(FATAL_ERROR "The icon package in ${ICONS_PACKAGE_DIR} is version '${installed}', the "
      "build needs ${package}@${pinned}. Run scripts/setup.sh.")
  endif()

  file(STRINGS ${ICONS_CATALOG} lines)
  set(icons "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*(#|$)")
      continue()
    endif()
    if(line MATCHES "^[^ \t]+[ \t]+([^ \t]+)")
      list(APPEND icons ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES icons)

  set(staged ${CMAKE_CURRENT_BINARY_DIR}/symbol-images)
  set(files ${staged}/SymbolCatalog.txt)
  set(missing "")
  configure_file(${ICONS_CATALOG} ${staged}/SymbolCatalog.txt COPYONLY)
  foreach(icon IN LISTS icons)
    set(source ${ICONS_PACKAGE_DIR}/icons/${icon}.svg)
    if(NOT EXISTS ${source})
      list(APPEND missing ${icon})
      continue()
    endif()
    configure_file(${source} ${staged}/icons/${icon}.svg COPYONLY)
    list(APPEND files ${staged}/icons/${icon}.svg)
  endforeach()
  if(missing)
    list(JOIN missing ", " missing_text)
    message(FATAL_ERROR "The symbol catalog ${ICONS_CATALOG} names icons that "
      "${package}@${pinned} does not have: ${missing_text}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${manifest} ${ICONS_PINS})
  qt_add_resources(${target} corvane_symbol_images PREFIX /Corvane/Symbols BASE ${staged}
    FILES ${files})
endfunction()
