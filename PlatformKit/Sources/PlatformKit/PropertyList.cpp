/*
 * Converts between encoded property lists and PropertyValue trees with libplist. Reading measures
 * the bytes first, and only a list within the depth and node limits reaches the library's parser
 * and then the conversion. Writing goes the other way: build recursively makes a tree of library
 * nodes, which is encoded as XML or binary and copied into a string.
 */
#include <limits>
#include <memory>

#include <plist/plist.h>

#include <PlatformKit/Detail/PropertyListBounds.hpp>
#include <PlatformKit/Detail/PropertyListConversion.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::PropertyList {
namespace {

using Detail::Malloced;
using Detail::notAPropertyList;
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

// Depth counts from 0 at the root, so a value at depth 256 is still built and one at 257 is
// refused. A failing child abandons the whole tree, and the owning pointers free the nodes built
// so far.
Result<Node> build(const PropertyValue& value, int depth) {
  if (depth > maximumDepth) {
    return Unexpected(Detail::propertyListError("property list nested too deeply"));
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
      // Rounding down keeps the microseconds from going negative: 1.25 s before the epoch becomes
      // -2 s and 750000 µs, where a plain duration_cast would give -1 s and -250000 µs.
      const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
      const auto micros =
          std::chrono::duration_cast<std::chrono::microseconds>(sinceEpoch - seconds);
      // The library counts seconds from the property-list reference date, not from the Unix epoch,
      // hence the subtraction.
      return Node(plist_new_date(
          static_cast<std::int32_t>(seconds.count() - Detail::propertyListReferenceDate),
          static_cast<std::int32_t>(micros.count())));
    }
    case PropertyValue::Kind::array: {
      Node array(plist_new_array());
      for (const PropertyValue& element : *value.array()) {
        Result<Node> child = build(element, depth + 1);
        if (!child) {
          return child;
        }
        // release hands the child to the array, which frees it along with itself; keeping
        // ownership here too would free it twice.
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
  // Reached only when the kind matches no case, as for a variant left valueless by an exception.
  return Unexpected(Detail::propertyListError("unsupported value"));
}

}  // namespace

Result<PropertyValue> parse(std::string_view bytes) {
  // The library takes a 32-bit length, so the cast below would cut a longer input: 4294967297
  // bytes would be parsed as 1.
  if (bytes.empty() || bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    return Unexpected(notAPropertyList());
  }
  // This must stay ahead of plist_from_memory, because the limits passed to the conversion apply
  // only after the parser has built its tree. Excess depth has an error of its own; too many nodes
  // and malformed bytes share one.
  switch (Detail::measurePropertyList(bytes, maximumDepth, maximumNodes)) {
    case Detail::PropertyListBounds::within:
      break;
    case Detail::PropertyListBounds::tooDeep:
      return Unexpected(Detail::propertyListError("property list nested too deeply"));
    case Detail::PropertyListBounds::tooLarge:
    case Detail::PropertyListBounds::malformed:
      return Unexpected(notAPropertyList());
  }
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &raw);
  // A raw pointer that is still null is what signals a failed parse, and the owning pointer does
  // not call its deleter for null.
  const Node root(raw);
  if (!root) {
    return Unexpected(notAPropertyList());
  }
  return Detail::convertPropertyList(root.get(), maximumDepth, maximumNodes);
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
    return Unexpected(Detail::propertyListError("cannot encode property list"));
  }
  // The length is passed explicitly because binary output can hold zero bytes, at which a C-string
  // copy would stop.
  return std::string(encoded.get(), length);
}

}  // namespace corvane::PropertyList
