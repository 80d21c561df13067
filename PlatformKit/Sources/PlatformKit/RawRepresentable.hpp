// Enumerations with text raw values. An enumeration opts in by specialising `RawValues` with its
// raw texts in declaration order; it then gets `rawValue`, `fromRaw<E>` and `allCases<E>`.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace corvane {

template <typename E>
struct RawValues;

template <typename E>
concept RawRepresentable = requires {
  RawValues<E>::values;
};

template <RawRepresentable E>
[[nodiscard]] constexpr std::string_view rawValue(E value) {
  return RawValues<E>::values[static_cast<std::size_t>(value)];
}

// The case whose raw value is exactly `raw` (case-sensitive); nothing for any other text.
template <RawRepresentable E>
[[nodiscard]] constexpr std::optional<E> fromRaw(std::string_view raw) {
  for (std::size_t index = 0; index < RawValues<E>::values.size(); ++index) {
    if (RawValues<E>::values[index] == raw) {
      return static_cast<E>(index);
    }
  }
  return std::nullopt;
}

// Every case in declaration order.
template <RawRepresentable E>
[[nodiscard]] constexpr auto allCases() {
  std::array<E, RawValues<E>::values.size()> cases{};
  for (std::size_t index = 0; index < cases.size(); ++index) {
    cases[index] = static_cast<E>(index);
  }
  return cases;
}

}  // namespace corvane
