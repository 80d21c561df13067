/*
 * Converts a libplist node tree into a PropertyValue by recursive descent. One budget, passed by
 * reference through every level, limits both the depth and the total number of nodes. Dictionaries
 * are handled apart from the other node types, and their values go back through the general
 * conversion. The first failure travels up unchanged and ends the conversion, so no partial result
 * is returned.
 */
#include <PlatformKit/Detail/PropertyListConversion.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {
namespace {

// The nodes converted so far and the bounds of the conversion.
struct NodeBudget {
  int maximumDepth = 0;
  std::uint64_t maximumNodes = 0;
  std::uint64_t spent = 0;

  // Counts first and compares after: with a maximum of 3, the third call succeeds and the fourth
  // fails.
  [[nodiscard]] bool take() { return ++spent <= maximumNodes; }
};

Result<PropertyValue> convert(plist_t node, int depth, NodeBudget& budget);

// A dictionary with two string values spends five nodes: one for itself, taken in convert, then
// one for each key and one for each value.
Result<PropertyValue> convertDictionary(plist_t node, int depth, NodeBudget& budget) {
  PropertyValue::Dictionary members;
  plist_dict_iter rawIterator = nullptr;
  plist_dict_new_iter(node, &rawIterator);
  // libplist leaves the iterator and the keys for the caller to free, so each gets an owner before
  // any early return.
  const Malloced<void> iterator(rawIterator);
  for (;;) {
    char* rawKey = nullptr;
    plist_t child = nullptr;
    plist_dict_next_item(node, rawIterator, &rawKey, &child);
    const Malloced<char> key(rawKey);
    // A missing child marks the end of the dictionary; testing it before the budget keeps this
    // last call from costing a node.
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
    // If a key occurs twice, the later value replaces the earlier one.
    members.insert_or_assign(key ? std::string(key.get()) : std::string(), std::move(*value));
  }
}

Result<PropertyValue> convert(plist_t node, int depth, NodeBudget& budget) {
  // The root is at depth 0, so a maximum of 2 accepts nodes at depths 0, 1 and 2 and fails at 3.
  if (depth > budget.maximumDepth) {
    return Unexpected(propertyListError("property list nested too deeply"));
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
    // PropertyValue has no kind for UIDs, so they become ordinary integers.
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
      // The pointer still belongs to the node, so the text is copied and the pointer is not freed.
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
      // The node counts from the property list reference date, so that offset is added to reach
      // the epoch of Date.
      return PropertyValue(
          PropertyValue::Date(std::chrono::seconds(propertyListReferenceDate + seconds) +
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
      return Unexpected(propertyListError("unsupported property list node"));
  }
}

}  // namespace

PlatformError propertyListError(std::string message) {
  return PlatformError{std::string(PropertyList::errorDomain), 1, std::move(message), nullptr};
}

// Also returned for invalid UTF-8 and a spent node budget; its code is the same as for the other
// errors here, so only the message differs.
PlatformError notAPropertyList() {
  return propertyListError("not a property list");
}

// Only reads the tree; the caller keeps ownership of `root`. Each call starts with nothing spent.
Result<PropertyValue> convertPropertyList(plist_t root, int maximumDepth,
                                          std::uint64_t maximumNodes) {
  NodeBudget budget{maximumDepth, maximumNodes};
  return convert(root, 0, budget);
}

}  // namespace corvane::Detail
