#include <cstdlib>
#include <limits>
#include <memory>

#include <plist/plist.h>

#include <PlatformKit/Detail/PropertyListBounds.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::PropertyList {
namespace {

// Property-list dates count from 2001-01-01 00:00:00 UTC.
constexpr std::int64_t referenceDateOffset = 978'307'200;
// Deeper nesting than any real property list; stops a hostile file from exhausting the stack.
constexpr int maximumDepth = 256;
// Nodes of a list once every reference is followed: a large application's Info.plist holds a few
// thousand. Stops a small file whose containers share their children from expanding into
// millions of nodes in the parser and here.
constexpr std::uint64_t maximumNodes = 200'000;

struct NodeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct MallocDeleter {
  void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using Malloced = std::unique_ptr<T, MallocDeleter>;

PlatformError parseError(std::string message) {
  return PlatformError{std::string(errorDomain), 1, std::move(message), nullptr};
}

PlatformError notAPropertyList() {
  return parseError("not a property list");
}

// The nodes converted so far, against `maximumNodes`.
struct NodeBudget {
  std::uint64_t spent = 0;

  [[nodiscard]] bool take() { return ++spent <= maximumNodes; }
};

Result<PropertyValue> convert(plist_t node, int depth, NodeBudget& budget);

Result<PropertyValue> convertDictionary(plist_t node, int depth, NodeBudget& budget) {
  PropertyValue::Dictionary members;
  plist_dict_iter rawIterator = nullptr;
  plist_dict_new_iter(node, &rawIterator);
  const Malloced<void> iterator(rawIterator);
  for (;;) {
    char* rawKey = nullptr;
    plist_t child = nullptr;
    plist_dict_next_item(node, rawIterator, &rawKey, &child);
    const Malloced<char> key(rawKey);
    if (child == nullptr) {
      return PropertyValue(std::move(members));
    }
    // Texts are UTF-8 everywhere else; a list that is not cannot be written back or shown.
    if (key && !Text::isValidUTF8(key.get())) {
      return Unexpected(notAPropertyList());
    }
    // The key is a node of its own to the parser.
    if (!budget.take()) {
      return Unexpected(notAPropertyList());
    }
    Result<PropertyValue> value = convert(child, depth + 1, budget);
    if (!value) {
      return value;
    }
    members.insert_or_assign(key ? std::string(key.get()) : std::string(), std::move(*value));
  }
}

Result<PropertyValue> convert(plist_t node, int depth, NodeBudget& budget) {
  if (depth > maximumDepth) {
    return Unexpected(parseError("property list nested too deeply"));
  }
  if (!budget.take()) {
    return Unexpected(notAPropertyList());
  }
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return PropertyValue(value != 0);
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return PropertyValue(static_cast<std::int64_t>(value));
    }
    case PLIST_UID: {
      std::uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return PropertyValue(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return PropertyValue(value);
    }
    case PLIST_STRING: {
      // Read in place with its length: the copying accessor aborts on a text holding U+0000.
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      std::string value = text != nullptr ? std::string(text, length) : std::string();
      if (!Text::isValidUTF8(value)) {
        return Unexpected(notAPropertyList());
      }
      return PropertyValue(std::move(value));
    }
    case PLIST_KEY: {
      char* raw = nullptr;
      plist_get_key_val(node, &raw);
      const Malloced<char> text(raw);
      return PropertyValue(std::string(text ? text.get() : ""));
    }
    case PLIST_DATA: {
      char* raw = nullptr;
      std::uint64_t length = 0;
      plist_get_data_val(node, &raw, &length);
      const Malloced<char> bytes(raw);
      const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.get());
      return PropertyValue(bytes ? PropertyValue::Data(begin, begin + length)
                                 : PropertyValue::Data());
    }
    case PLIST_DATE: {
      std::int32_t seconds = 0;
      std::int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return PropertyValue(PropertyValue::Date(std::chrono::seconds(referenceDateOffset + seconds) +
                                               std::chrono::microseconds(microseconds)));
    }
    case PLIST_ARRAY: {
      PropertyValue::Array elements;
      const std::uint32_t count = plist_array_get_size(node);
      elements.reserve(count);
      for (std::uint32_t index = 0; index < count; ++index) {
        Result<PropertyValue> element =
            convert(plist_array_get_item(node, index), depth + 1, budget);
        if (!element) {
          return element;
        }
        elements.push_back(std::move(*element));
      }
      return PropertyValue(std::move(elements));
    }
    case PLIST_DICT:
      return convertDictionary(node, depth, budget);
    default:
      return Unexpected(parseError("unsupported property list node"));
  }
}

Result<Node> build(const PropertyValue& value, int depth) {
  if (depth > maximumDepth) {
    return Unexpected(parseError("property list nested too deeply"));
  }
  switch (value.kind()) {
    case PropertyValue::Kind::boolean:
      return Node(plist_new_bool(*value.boolean() ? 1 : 0));
    case PropertyValue::Kind::integer:
      return Node(plist_new_uint(static_cast<std::uint64_t>(*value.integer())));
    case PropertyValue::Kind::real:
      return Node(plist_new_real(*value.real()));
    case PropertyValue::Kind::string:
      return Node(plist_new_string(value.string()->c_str()));
    case PropertyValue::Kind::data: {
      const PropertyValue::Data& bytes = *value.data();
      return Node(plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    case PropertyValue::Kind::date: {
      const auto sinceEpoch = value.date()->time_since_epoch();
      const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
      const auto micros =
          std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch - seconds);
      return Node(plist_new_date(static_cast<std::int32_t>(seconds.count() - referenceDateOffset),
                                 static_cast<std::int32_t>(micros.count())));
    }
    case PropertyValue::Kind::array: {
      Node array(plist_new_array());
      for (const PropertyValue& element : *value.array()) {
        Result<Node> child = build(element, depth + 1);
        if (!child) {
          return child;
        }
        plist_array_append_item(array.get(), child->release());
      }
      return array;
    }
    case PropertyValue::Kind::dictionary: {
      Node dictionary(plist_new_dict());
      for (const auto& [key, member] : *value.dictionary()) {
        Result<Node> child = build(member, depth + 1);
        if (!child) {
          return child;
        }
        plist_dict_set_item(dictionary.get(), key.c_str(), child->release());
      }
      return dictionary;
    }
  }
  return Unexpected(parseError("unsupported value"));
}

}  // namespace

Result<PropertyValue> parse(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    return Unexpected(notAPropertyList());
  }
  switch (Detail::measurePropertyList(bytes, maximumDepth, maximumNodes)) {
    case Detail::PropertyListBounds::within:
      break;
    case Detail::PropertyListBounds::tooDeep:
      return Unexpected(parseError("property list nested too deeply"));
    case Detail::PropertyListBounds::tooLarge:
    case Detail::PropertyListBounds::malformed:
      return Unexpected(notAPropertyList());
  }
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
  const Node root(raw);
  if (!root) {
    return Unexpected(notAPropertyList());
  }
  NodeBudget budget;
  return convert(root.get(), 0, budget);
}

Result<PropertyValue> readFile(std::string_view path) {
  Result<std::string> bytes = FileSystem::readFile(path);
  if (!bytes) {
    return Unexpected(bytes.error());
  }
  return parse(*bytes);
}

Result<std::string> serialize(const PropertyValue& value, Format format) {
  Result<Node> root = build(value, 0);
  if (!root) {
    return Unexpected(root.error());
  }
  char* raw = nullptr;
  std::uint32_t length = 0;
  if (format == Format::xml) {
    plist_to_xml(root->get(), &raw, &length);
  } else {
    plist_to_bin(root->get(), &raw, &length);
  }
  const Malloced<char> encoded(raw);
  if (!encoded) {
    return Unexpected(parseError("cannot encode property list"));
  }
  return std::string(encoded.get(), length);
}

}  // namespace corvane::PropertyList
