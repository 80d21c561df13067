// The update feed: an RSS document whose items describe releases. Each item carries, in the
// "corvane" name space (any prefix), `version` and `shortVersionString`, the empty elements
// `informationOnly` and `majorUpgrade`, and an `enclosure` with `url`, `length` and
// `corvane:edSignature` (the archive's Ed25519 signature, base64). Elements of other name spaces
// are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Update/UpdateDriver.hpp"

namespace corvane {

struct AppcastItem {
  UpdateItem item;
  // Announced archive length; 0 when absent or unreadable.
  std::uint64_t length = 0;
  // Base64 text; empty when the item carries none.
  std::string signature;

  bool operator==(const AppcastItem&) const = default;
};

namespace Appcast {

// The name space of the feed's own elements and attributes.
inline constexpr std::string_view xmlNamespace = "https://corvane.invalid/xml-namespaces/update";

// The items in document order, or nothing when the text is not well-formed XML.
[[nodiscard]] std::optional<std::vector<AppcastItem>> parse(std::string_view xml);

// Compares dotted versions by their numeric components ("1.10" > "1.9"; "1.2" == "1.2.0"); a
// component's digits count up to its first other character, none counting as 0.
[[nodiscard]] int compareVersions(std::string_view left, std::string_view right);

// The item with the highest version above `currentVersion`, earliest on a tie; nothing when none
// is newer.
[[nodiscard]] std::optional<AppcastItem> newest(const std::vector<AppcastItem>& items,
                                                std::string_view currentVersion);

}  // namespace Appcast
}  // namespace corvane
