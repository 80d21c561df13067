/*
 * Builds an array value from plain strings and reads strings and members back out. The readers go
 * through the typed accessors, so a value of the wrong kind gives an empty answer and not an
 * error.
 */
#include <PlatformKit/PropertyValue.hpp>

namespace corvane {

PropertyValue::PropertyValue(const std::vector<std::string>& strings)
    : storage_(Array(strings.begin(), strings.end())) {}

std::optional<std::vector<std::string>> PropertyValue::stringList() const {
  const Array* elements = array();
  if (elements == nullptr) {
    return std::nullopt;
  }
  std::vector<std::string> strings;
  strings.reserve(elements->size());
  for (const PropertyValue& element : *elements) {
    const std::string* text = element.string();
    if (text == nullptr) {
      // One element that is not a text voids the whole list: {"a", 1} gives nothing, while an
      // empty array gives an empty list.
      return std::nullopt;
    }
    strings.push_back(*text);
  }
  return strings;
}

const PropertyValue* PropertyValue::member(std::string_view key) const {
  const Dictionary* members = dictionary();
  if (members == nullptr) {
    return nullptr;
  }
  const auto found = members->find(key);
  // The pointer leads into this value's own map, so it must not outlive this value or that member.
  return found == members->end() ? nullptr : &found->second;
}

std::optional<std::string> PropertyValue::stringMember(std::string_view key) const {
  const PropertyValue* value = member(key);
  if (value == nullptr || value->string() == nullptr) {
    return std::nullopt;
  }
  return *value->string();
}

}  // namespace corvane
