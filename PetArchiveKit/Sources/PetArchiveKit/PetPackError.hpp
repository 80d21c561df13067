// Why a pet pack import or extraction refused an archive, and the failure value that the import
// and the extractor hand back: one of those refusals, a cancellation, or a platform error.
#pragma once

#include <optional>
#include <string_view>
#include <variant>

#include <PlatformKit/Expected.hpp>
#include <PlatformKit/PlatformError.hpp>

namespace corvane {

enum class PetPackError {
  invalidManifest,
  missingSpritesheet,
  unzipFailed,
  corruptedArchive,
  archiveTooLarge,
  tooManyEntries,
  expandedTooLarge,
  imageTooLarge,
  unzipTimedOut,
  packExists,
  importFailed,
};

// The key of the error's text in the string tables; `corruptedArchive` shares `unzipFailed`'s.
[[nodiscard]] std::string_view localizationKey(PetPackError error);
// The error's English description.
[[nodiscard]] std::string_view errorDescription(PetPackError error);

// The work was stopped through its stop token.
struct PetPackCancelled {
  friend bool operator==(PetPackCancelled, PetPackCancelled) = default;
};

using PetPackFailure = std::variant<PetPackError, PetPackCancelled, PlatformError>;

template <typename T>
using PetPackOutcome = Expected<T, PetPackFailure>;

// The refusal inside `failure`, if it is one.
[[nodiscard]] inline std::optional<PetPackError> packError(const PetPackFailure& failure) {
  if (const auto* error = std::get_if<PetPackError>(&failure)) {
    return *error;
  }
  return std::nullopt;
}

}  // namespace corvane
