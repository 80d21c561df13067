/*
 * Turns dictionaries of property values into indented JSON text and back. Encoding walks the
 * values recursively and wraps what JSON cannot express in one-member objects; decoding recognises
 * those wrappers by their shape and undoes them. Because decoding recurses, the text is first
 * scanned for nesting depth, then parsed without exceptions, then converted member by member.
 * Broken text fails as a whole, whereas a value without a property form costs only the dictionary
 * member that holds it.
 */
#include <cmath>

#include <nlohmann/json.hpp>

#include <PlatformKit/Base64.hpp>
#include <PlatformKit/Detail/PropertyJson.hpp>

namespace corvane::Detail {
namespace {

using Json = nlohmann::json;

constexpr std::string_view dataTag = "$data";
constexpr std::string_view dateTag = "$date";
constexpr std::string_view dictionaryTag = "$dictionary";
// Deeper nesting than any defaults file holds; decoding recurses once per level.
constexpr int maximumDepth = 256;

// Arrays and objects nest more than `maximumDepth` deep, counted over the text before parsing.
bool nestsTooDeeply(std::string_view text) {
  // Brackets inside strings must not count, so the scan tracks quotes too. With the limit of 256,
  // the 257th bracket open at once ends it. Mismatched brackets can pass here because the parser
  // refuses such text afterwards.
  int depth = 0;
  bool inString = false;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const char character = text[index];
    if (inString) {
      if (character == '\\') {
        // Skips the escaped character, so that the quote in \" does not end the string.
        ++index;
      } else if (character == '"') {
        inString = false;
      }
    } else if (character == '"') {
      inString = true;
    } else if (character == '[' || character == '{') {
      if (++depth > maximumDepth) {
        return true;
      }
    } else if (character == ']' || character == '}') {
      --depth;
    }
  }
  return false;
}

Json toJson(const PropertyValue& value);

Json dictionaryToJson(const PropertyValue::Dictionary& members) {
  Json object = Json::object();
  for (const auto& [key, member] : members) {
    object[key] = toJson(member);
  }
  // A dictionary such as {"$date": 5} would read back as a date, so it is written as
  // {"$dictionary": {"$date": 5}}. With two or more members it cannot be mistaken for a tagged
  // value and stays as it is.
  if (members.size() == 1 && members.begin()->first.starts_with('$')) {
    return Json{{dictionaryTag, object}};
  }
  return object;
}

Json toJson(const PropertyValue& value) {
  switch (value.kind()) {
    case PropertyValue::Kind::boolean:
      return *value.boolean();
    case PropertyValue::Kind::integer:
      return *value.integer();
    case PropertyValue::Kind::real:
      return *value.real();
    case PropertyValue::Kind::string:
      return *value.string();
    case PropertyValue::Kind::data:
      return Json{{dataTag, Base64::encode(*value.data())}};
    case PropertyValue::Kind::date: {
      const std::chrono::duration<double> seconds = value.date()->time_since_epoch();
      return Json{{dateTag, seconds.count()}};
    }
    case PropertyValue::Kind::array: {
      Json array = Json::array();
      for (const PropertyValue& element : *value.array()) {
        array.push_back(toJson(element));
      }
      return array;
    }
    case PropertyValue::Kind::dictionary:
      return dictionaryToJson(*value.dictionary());
  }
  return nullptr;
}

std::optional<PropertyValue> fromJson(const Json& json);

// Does not test the object itself for a tag, which is what lets the content of "$dictionary" keep
// a single key starting with "$".
PropertyValue::Dictionary membersFromJson(const Json& object) {
  PropertyValue::Dictionary members;
  for (const auto& [key, member] : object.items()) {
    if (std::optional<PropertyValue> value = fromJson(member)) {
      members.insert_or_assign(key, std::move(*value));
    }
  }
  return members;
}

// Expects exactly one member, which fromJson checks before calling. An unknown tag, or a known one
// with content of the wrong type, yields nothing rather than an ordinary dictionary.
std::optional<PropertyValue> taggedFromJson(const Json& object) {
  const auto member = object.begin();
  const std::string& tag = member.key();
  const Json& content = member.value();
  if (tag == dataTag && content.is_string()) {
    if (auto bytes = Base64::decode(content.get<std::string>())) {
      return PropertyValue(std::move(*bytes));
    }
    return std::nullopt;
  }
  if (tag == dateTag && content.is_number()) {
    const std::chrono::duration<double> seconds(content.get<double>());
    // Outside the clock's range the conversion would overflow.
    const std::chrono::duration<double> limit = PropertyValue::Date::duration::max();
    if (!std::isfinite(seconds.count()) || std::abs(seconds.count()) >= limit.count()) {
      return std::nullopt;
    }
    return PropertyValue(
        PropertyValue::Date(std::chrono::duration_cast<PropertyValue::Date::duration>(seconds)));
  }
  if (tag == dictionaryTag && content.is_object()) {
    return PropertyValue(membersFromJson(content));
  }
  return std::nullopt;
}

std::optional<PropertyValue> fromJson(const Json& json) {
  switch (json.type()) {
    case Json::value_t::boolean:
      return PropertyValue(json.get<bool>());
    case Json::value_t::number_integer:
      return PropertyValue(json.get<std::int64_t>());
    // The parser stores non-negative integers as unsigned, so 5 arrives here and -5 in the case
    // above.
    case Json::value_t::number_unsigned:
      return PropertyValue(static_cast<std::int64_t>(json.get<std::uint64_t>()));
    case Json::value_t::number_float:
      return PropertyValue(json.get<double>());
    case Json::value_t::string:
      return PropertyValue(json.get<std::string>());
    case Json::value_t::array: {
      PropertyValue::Array elements;
      for (const Json& element : json) {
        std::optional<PropertyValue> value = fromJson(element);
        if (!value) {
          // One unusable element gives up the whole array, since leaving it out would shift the
          // positions of those after it.
          return std::nullopt;
        }
        elements.push_back(std::move(*value));
      }
      return PropertyValue(std::move(elements));
    }
    case Json::value_t::object:
      if (json.size() == 1 && json.begin().key().starts_with('$')) {
        return taggedFromJson(json);
      }
      return PropertyValue(membersFromJson(json));
    default:
      return std::nullopt;
  }
}

}  // namespace

// The top level gets no "$dictionary" wrapper, even for a single "$" key, because
// decodePropertyJson reads its members directly.
std::string encodePropertyJson(const PropertyValue::Dictionary& values) {
  Json object = Json::object();
  for (const auto& [key, value] : values) {
    object[key] = toJson(value);
  }
  // Text that is not UTF-8 cannot be written as JSON; its bad bytes become U+FFFD.
  return object.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

Result<PropertyValue::Dictionary> decodePropertyJson(std::string_view text) {
  if (nestsTooDeeply(text)) {
    return Unexpected(PlatformError{"json", 1, "nested too deeply", nullptr});
  }
  // With exceptions off, unparsable text comes back as a discarded value, which the next check
  // turns into an error.
  const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) {
    return Unexpected(PlatformError{"json", 1, "not a JSON object", nullptr});
  }
  return membersFromJson(json);
}

}  // namespace corvane::Detail
