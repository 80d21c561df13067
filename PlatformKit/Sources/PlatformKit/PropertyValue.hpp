// One value of the property-list family: a Boolean, integer, real, text, bytes, date, array or
// dictionary. Property lists read from bundles and the user defaults both hold these.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace corvane {

class PropertyValue {
 public:
  using Data = std::vector<std::uint8_t>;
  using Date = std::chrono::system_clock::time_point;
  using Array = std::vector<PropertyValue>;
  using Dictionary = std::map<std::string, PropertyValue, std::less<>>;

  enum class Kind { boolean, integer, real, string, data, date, array, dictionary };

  PropertyValue() : storage_(false) {}
  PropertyValue(bool value) : storage_(value) {}  // NOLINT: implicit for literal tables
  template <typename Integer>
  requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>)
      PropertyValue(Integer value)
      : storage_(static_cast<std::int64_t>(value)) {}                      // NOLINT
  PropertyValue(double value) : storage_(value) {}                         // NOLINT
  PropertyValue(std::string value) : storage_(std::move(value)) {}         // NOLINT
  PropertyValue(std::string_view value) : storage_(std::string(value)) {}  // NOLINT
  PropertyValue(const char* value) : storage_(std::string(value)) {}       // NOLINT
  PropertyValue(Data value) : storage_(std::move(value)) {}                // NOLINT
  PropertyValue(Date value) : storage_(value) {}                           // NOLINT
  PropertyValue(Array value) : storage_(std::move(value)) {}               // NOLINT
  PropertyValue(Dictionary value) : storage_(std::move(value)) {}          // NOLINT
  // An array of texts.
  PropertyValue(const std::vector<std::string>& strings);  // NOLINT

  [[nodiscard]] Kind kind() const { return static_cast<Kind>(storage_.index()); }

  // Each accessor answers nothing when the value is of another kind.
  [[nodiscard]] const bool* boolean() const { return std::get_if<bool>(&storage_); }
  [[nodiscard]] const std::int64_t* integer() const { return std::get_if<std::int64_t>(&storage_); }
  [[nodiscard]] const double* real() const { return std::get_if<double>(&storage_); }
  [[nodiscard]] const std::string* string() const { return std::get_if<std::string>(&storage_); }
  [[nodiscard]] const Data* data() const { return std::get_if<Data>(&storage_); }
  [[nodiscard]] const Date* date() const { return std::get_if<Date>(&storage_); }
  [[nodiscard]] const Array* array() const { return std::get_if<Array>(&storage_); }
  [[nodiscard]] const Dictionary* dictionary() const { return std::get_if<Dictionary>(&storage_); }

  // The texts of an array whose every element is a text.
  [[nodiscard]] std::optional<std::vector<std::string>> stringList() const;

  // For a dictionary: the value under `key`, if any.
  [[nodiscard]] const PropertyValue* member(std::string_view key) const;
  // For a dictionary: the text under `key`, if that member is a text.
  [[nodiscard]] std::optional<std::string> stringMember(std::string_view key) const;

  friend bool operator==(const PropertyValue&, const PropertyValue&) = default;

 private:
  // Alternatives in the order of Kind.
  std::variant<bool, std::int64_t, double, std::string, Data, Date, Array, Dictionary> storage_;
};

}  // namespace corvane
