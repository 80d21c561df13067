/*
 * Flattens a pack from the store into the plain strings QML reads; a manifest without a
 * description gives an empty string, so QML has no absent value to handle.
 */
#include "Services/Pet/PetPackEntry.hpp"

#include "Services/Pet/PetPack.hpp"

namespace corvane {

PetPackEntry PetPackEntry::from(const PetPack& pack) {
  return {.id = QString::fromStdString(pack.manifest.id),
          .displayName = QString::fromStdString(pack.manifest.displayName),
          .description = QString::fromStdString(pack.manifest.description.value_or("")),
          .directory = QString::fromStdString(pack.directory),
          .spritesheet = QString::fromStdString(pack.spritesheetURL)};
}

}  // namespace corvane
