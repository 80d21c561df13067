/*
 * Extracts owner evidence from a container folder, both from its property list and from an
 * extended attribute. `metadataDictionary` reads and parses the file, and `stringValues` searches
 * the result at every depth, so callers need not know its layout. Failures come back as an empty
 * dictionary or no value, so a caller cannot tell a missing file from a damaged one.
 */
#include <cerrno>
#include <string>

#include <sys/xattr.h>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/Detail/ContainerMetadata.hpp>
#include <CleanupKit/Detail/PlainTextOrder.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::Detail {

std::vector<std::string> stringValues(std::string_view key, const PropertyValue& value) {
  const std::string wanted = Text::lowercased(key);
  std::vector<std::string> found;
  // Iterative, so a deeply nested file cannot exhaust the stack.
  std::vector<const PropertyValue*> pending = {&value};
  while (!pending.empty()) {
    const PropertyValue* current = pending.back();
    pending.pop_back();
    if (const PropertyValue::Dictionary* dictionary = current->dictionary()) {
      for (const auto& [name, member] : *dictionary) {
        const std::string* text = member.string();
        if (text != nullptr && !text->empty() && Text::lowercased(name) == wanted) {
          found.push_back(*text);
        }
        // Each member is queued, matched or not, since it may hold further keys. The pointers
        // refer into `value`, which must stay unchanged during the walk.
        pending.push_back(&member);
      }
    } else if (const PropertyValue::Array* array = current->array()) {
      for (const PropertyValue& element : *array) {
        pending.push_back(&element);
      }
    }
  }
  // The stack visits entries in no useful order, so sorting is what makes the result stable.
  return sortedUniqueTexts(std::move(found));
}

PropertyValue::Dictionary metadataDictionary(std::string_view containerPath) {
  const Result<std::string> bytes = FileSystem::readRegularFile(
      Path::appendingComponent(containerPath, AppOwnership::containerMetadataFileName),
      AppOwnership::maximumContainerMetadataBytes);
  if (!bytes) {
    return {};
  }
  Result<PropertyValue> parsed = PropertyList::parse(*bytes);
  if (!parsed || parsed->dictionary() == nullptr) {
    return {};
  }
  return *parsed->dictionary();
}

std::optional<std::string> xattrString(std::string_view path, std::string_view name) {
  const std::string filePath(path);
  const std::string attribute(name);
  // A null buffer of size zero only asks for the length. Missing (-1) and empty (0) both fall
  // below 1.
  const ssize_t size = ::getxattr(filePath.c_str(), attribute.c_str(), nullptr, 0);
  if (size < 1) {
    return std::nullopt;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // The attribute may change between the calls: if it grew, this call fails and gives nothing; if
  // it shrank, the resize below drops the unused tail.
  const ssize_t read = ::getxattr(filePath.c_str(), attribute.c_str(), bytes.data(), bytes.size());
  if (read < 1) {
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(read));
  if (!Text::scalars(bytes)) {
    return std::nullopt;
  }
  return Text::trimmingControlCharacters(bytes);
}

}  // namespace corvane::Detail
