// Text order in which numbers read as numbers: "1.0.10" after "1.0.9". The same on every machine,
// unlike the C library's version order, which treats leading zeros as fractions.
#pragma once

#include <compare>
#include <string_view>

namespace corvane::Detail {

// Runs of ASCII digits compare by their value (so "01" and "1" are equal, whatever the length),
// every other byte by its value; a text that is a prefix of the other comes first.
[[nodiscard]] std::strong_ordering numericCompare(std::string_view left, std::string_view right);

}  // namespace corvane::Detail
