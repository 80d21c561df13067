// Reads and writes property lists in the XML and binary formats (bundles' Info.plist files are
// often binary).
#pragma once

#include <string>
#include <string_view>

#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/PropertyValue.hpp>

namespace corvane::PropertyList {

enum class Format { xml, binary };

// Domain of parse errors; the code is always 1.
inline constexpr std::string_view errorDomain = "propertyList";

// Parses a property list in either format, detected from its content. Refused: a list nested more
// than 256 levels deep, one of more than 200,000 nodes once every reference is followed (shared
// references included), and one whose texts are not UTF-8 or hold U+0000.
[[nodiscard]] Result<PropertyValue> parse(std::string_view bytes);
// Reads and parses the file at `path`; a read failure carries its POSIX error.
[[nodiscard]] Result<PropertyValue> readFile(std::string_view path);
// Encodes `value` in `format`.
[[nodiscard]] Result<std::string> serialize(const PropertyValue& value, Format format);

}  // namespace corvane::PropertyList
