// Typed reads of a JSON object's members for strict decoding: an absent or null member reads as
// nothing, a member of another JSON type marks the whole object invalid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvane {

class JsonFields {
 public:
  explicit JsonFields(const nlohmann::json& object) : object_(object) {}

  [[nodiscard]] std::optional<std::string> text(std::string_view key);
  // A whole number that fits 64 bits; a fraction or a text is a wrong type.
  [[nodiscard]] std::optional<std::int64_t> integer(std::string_view key);
  [[nodiscard]] const nlohmann::json* array(std::string_view key);

  // False once any member read had the wrong type.
  [[nodiscard]] bool isValid() const { return valid_; }

 private:
  [[nodiscard]] const nlohmann::json* member(std::string_view key) const;

  const nlohmann::json& object_;
  bool valid_ = true;
};

}  // namespace corvane
