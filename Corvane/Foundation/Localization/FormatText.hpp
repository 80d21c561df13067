// Fills printf-style texts from the string tables: %@ and %s take a text, %d %i %u (with the
// length modifiers l, ll, q, z, h) take an integer, %f takes a number, %% is a percent sign, and
// "%2$@" picks an argument by position so a translation may reorder them. Digits and the decimal
// point never follow the process locale: both interface languages write numbers the same way.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace corvane {

class FormatArgument {
 public:
  FormatArgument(std::int64_t value) : value_(value) {}            // NOLINT: implicit by design
  FormatArgument(int value) : value_(std::int64_t{value}) {}       // NOLINT
  FormatArgument(double value) : value_(value) {}                  // NOLINT
  FormatArgument(std::string value) : value_(std::move(value)) {}  // NOLINT
  FormatArgument(std::string_view value) : value_(std::string(value)) {}  // NOLINT
  FormatArgument(const char* value) : value_(std::string(value)) {}       // NOLINT

  [[nodiscard]] const std::variant<std::int64_t, double, std::string>& value() const {
    return value_;
  }

 private:
  std::variant<std::int64_t, double, std::string> value_;
};

namespace FormatText {

// `format` with its directives replaced by `arguments`. Never fails: a directive without an
// argument, or one it does not know, stays as written; an argument of another kind is converted
// (an integer for %@ is written in decimal, a text for %d is written as it is).
[[nodiscard]] std::string fill(std::string_view format, std::span<const FormatArgument> arguments);
[[nodiscard]] std::string fill(std::string_view format,
                               std::initializer_list<FormatArgument> arguments);

// The conversion letters of `format`'s directives in argument order ('@', 'd', 'f'; %s counts as
// '@' and %i, %u as 'd'), so two translations of one key can be checked to take the same
// arguments.
[[nodiscard]] std::string argumentSignature(std::string_view format);

}  // namespace FormatText
}  // namespace corvane
