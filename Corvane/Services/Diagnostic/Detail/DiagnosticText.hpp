// Text pieces the health rules, the context text and the chat summary share: byte texts of
// counts made safe for the byte formatter, whole-percent metrics, and lists joined the way the
// interface language writes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::DiagnosticText {

// File-style byte text; a count beyond the signed 64-bit range prints as its largest value.
[[nodiscard]] std::string fileBytes(std::uint64_t count);
// File- and memory-style byte texts of a measured value, converted by the saturating rule.
[[nodiscard]] std::string fileBytes(double count);
[[nodiscard]] std::string memoryBytes(double count);

// "85%": the number to the nearest whole, in no locale.
[[nodiscard]] std::string percentMetric(double percent);

// The parts joined with ", " in English and with "、" otherwise.
[[nodiscard]] std::string joinedForLanguage(const std::vector<std::string>& parts,
                                            Localizer& localizer);

}  // namespace corvane::DiagnosticText
