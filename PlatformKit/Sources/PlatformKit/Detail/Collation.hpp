// Locale-aware comparison through ICU collators, shared by the text orders of Text.
#pragma once

#include <compare>
#include <memory>
#include <optional>
#include <string_view>

#include <unicode/coll.h>
#include <unicode/locid.h>

namespace corvane::Detail {

// A collator for `locale` that tells base letters and accents apart but not letter case, and
// with `numeric` compares runs of digits by value; null when ICU cannot build one. Collators are
// costly to build and not meant to be shared between threads: callers keep one per thread.
[[nodiscard]] inline std::unique_ptr<icu::Collator> makeCaseInsensitiveCollator(
    const icu::Locale& locale, bool numeric) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || made == nullptr) {
    return nullptr;
  }
  made->setStrength(icu::Collator::SECONDARY);
  if (numeric) {
    made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  }
  return made;
}

// The collator's order of two UTF-8 texts; nothing without a collator or when it fails.
[[nodiscard]] inline std::optional<std::weak_ordering> collate(const icu::Collator* collator,
                                                               std::string_view left,
                                                               std::string_view right) {
  if (collator == nullptr) {
    return std::nullopt;
  }
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = collator->compareUTF8(
      icu::StringPiece(left.data(), static_cast<int32_t>(left.size())),
      icu::StringPiece(right.data(), static_cast<int32_t>(right.size())), status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  if (result == UCOL_LESS) {
    return std::weak_ordering::less;
  }
  return result == UCOL_GREATER ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

}  // namespace corvane::Detail
