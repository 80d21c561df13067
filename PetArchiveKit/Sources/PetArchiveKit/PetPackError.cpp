/*
 * Maps a refusal to text in two ways: a key for the string tables and a fixed English sentence.
 * Neither switch has a default label, so a compiler that warns about unhandled enumerators can
 * point at a new value without a text. The views refer to string literals and therefore stay valid
 * for the whole run.
 */
#include "PetArchiveKit/PetPackError.hpp"

namespace corvane {

std::string_view localizationKey(PetPackError error) {
  switch (error) {
    case PetPackError::invalidManifest:
      return "pet.error.invalid_manifest";
    case PetPackError::missingSpritesheet:
      return "pet.error.missing_spritesheet";
    case PetPackError::unzipFailed:
    case PetPackError::corruptedArchive:
      return "pet.error.unzip_failed";
    case PetPackError::archiveTooLarge:
      return "pet.error.archive_too_large";
    case PetPackError::tooManyEntries:
      return "pet.error.too_many_entries";
    case PetPackError::expandedTooLarge:
      return "pet.error.expanded_too_large";
    case PetPackError::imageTooLarge:
      return "pet.error.image_too_large";
    case PetPackError::unzipTimedOut:
      return "pet.error.unzip_timed_out";
    case PetPackError::packExists:
      return "pet.error.pack_exists";
    case PetPackError::importFailed:
      return "pet.error.import_failed";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; without it the
  // function would end with no result, which is undefined behaviour.
  return "pet.error.import_failed";
}

std::string_view errorDescription(PetPackError error) {
  switch (error) {
    case PetPackError::invalidManifest:
      return "Pet pack is missing a valid pet.json";
    case PetPackError::missingSpritesheet:
      return "Pet pack is missing a spritesheet image";
    // Has its own text here, apart from the checksum failure below.
    case PetPackError::unzipFailed:
      return "Could not extract zip";
    case PetPackError::corruptedArchive:
      return "ZIP archive is corrupted (CRC32 mismatch)";
    // The limits quoted in these texts are literals, so a changed limit has to be changed here by
    // hand.
    case PetPackError::archiveTooLarge:
      return "ZIP must be at most 100 MB";
    case PetPackError::tooManyEntries:
      return "Pet pack cannot exceed 500 entries";
    case PetPackError::expandedTooLarge:
      return "Expanded pet pack cannot exceed 500 MB";
    case PetPackError::imageTooLarge:
      return "Pet image cannot exceed 64 megapixels";
    case PetPackError::unzipTimedOut:
      return "Extract timed out; import stopped";
    case PetPackError::packExists:
      return "A pack with this id already exists; not overwritten";
    case PetPackError::importFailed:
      return "Import failed";
  }
  return "Import failed";
}

}  // namespace corvane
