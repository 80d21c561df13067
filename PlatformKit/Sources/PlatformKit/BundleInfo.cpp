/*
 * Reads a bundle's Info.plist into a dictionary and gives typed answers about single entries.
 * infoDictionary does the one file read and returns the dictionary by value; text and flag then
 * look keys up in it without touching the disk again. Failures on the way collapse into an empty
 * optional, so a caller cannot tell a missing file from a malformed one.
 */
#include <algorithm>
#include <cctype>

#include <PlatformKit/BundleInfo.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PropertyList.hpp>

namespace corvane::BundleInfo {

std::optional<PropertyValue::Dictionary> infoDictionary(std::string_view bundlePath) {
  const Result<std::string> bytes = FileSystem::readRegularFile(
      Path::appendingComponent(bundlePath, "Contents/Info.plist"), maximumInfoPlistBytes);
  if (!bytes) {
    return std::nullopt;
  }
  const Result<PropertyValue> plist = PropertyList::parse(*bytes);
  if (!plist || plist->dictionary() == nullptr) {
    return std::nullopt;
  }
  return *plist->dictionary();
}

std::optional<std::string> text(const PropertyValue::Dictionary& info, std::string_view key) {
  const auto found = info.find(key);
  if (found == info.end() || found->second.string() == nullptr || found->second.string()->empty()) {
    return std::nullopt;
  }
  return *found->second.string();
}

bool flag(const PropertyValue::Dictionary& info, std::string_view key) {
  const auto found = info.find(key);
  if (found == info.end()) {
    return false;
  }
  const PropertyValue& value = found->second;
  if (const bool* boolean = value.boolean()) {
    return *boolean;
  }
  if (const std::int64_t* integer = value.integer()) {
    return *integer != 0;
  }
  if (const std::string* string = value.string()) {
    std::string lower = *string;
    // The character is taken as unsigned because tolower is undefined for negative values, which
    // bytes above 0x7F become where char is signed.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char character) { return std::tolower(character); });
    return lower == "yes" || lower == "true" || lower == "1";
  }
  return false;
}

}  // namespace corvane::BundleInfo
