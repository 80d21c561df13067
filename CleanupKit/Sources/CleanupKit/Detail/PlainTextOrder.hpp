// The plain text order the ownership records use: Unicode scalar order of the canonically
// composed text, the same on every machine and in every locale.
#pragma once

#include <string>
#include <vector>

namespace corvane::Detail {

// The texts in plain text order, each spelling of one text kept once (the first given; texts
// that differ only in composition are one text).
[[nodiscard]] std::vector<std::string> sortedUniqueTexts(std::vector<std::string> texts);

}  // namespace corvane::Detail
