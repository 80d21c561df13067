/*
 * Converts identities and requests to JSON and back, and wraps parsing and writing so that bad
 * input gives an empty optional. Reading is all or nothing: one missing or mistyped member rejects
 * the whole value, while unknown members are ignored. The key names must match between each writer
 * and its reader.
 */
#include <UninstallHelperCore/Detail/RecordJson.hpp>

namespace corvane::Detail {

std::optional<std::string> textMember(const Json& object, std::string_view key) {
  const auto member = object.find(key);
  if (member == object.end() || !member->is_string()) {
    return std::nullopt;
  }
  return member->get<std::string>();
}

Json identityJson(const UninstallFileIdentity& identity) {
  return Json{{"device", identity.device},
              {"inode", identity.inode},
              {"kind", identity.kind},
              {"owner", identity.owner}};
}

std::optional<UninstallFileIdentity> identityFromJson(const Json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const auto member = [&](std::string_view key) -> const Json& {
    static const Json missing;
    const auto found = value.find(key);
    return found == value.end() ? missing : *found;
  };
  // Each type argument sets the accepted range: -1 passes for "device" but not for "inode", and
  // 4294967296 is too large for "owner".
  const auto device = integerValue<std::int64_t>(member("device"));
  const auto inode = integerValue<std::uint64_t>(member("inode"));
  const auto kind = integerValue<std::uint32_t>(member("kind"));
  const auto owner = integerValue<std::uint32_t>(member("owner"));
  if (!device || !inode || !kind || !owner) {
    return std::nullopt;
  }
  return UninstallFileIdentity{*device, *inode, *kind, *owner};
}

Json requestJson(const UninstallRequest& request) {
  return Json{{"requestID", request.requestID.uuidString()},
              {"sourcePath", request.sourcePath},
              {"expectedItem", identityJson(request.expectedItem)},
              {"expectedParent", identityJson(request.expectedParent)}};
}

std::optional<UninstallRequest> requestFromJson(const Json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  const std::optional<std::string> id = textMember(value, "requestID");
  // A missing id and a text that is no UUID both end as an empty `requestID`, caught by the one
  // test below.
  const std::optional<UUID> requestID = id ? UUID::fromString(*id) : std::nullopt;
  std::optional<std::string> sourcePath = textMember(value, "sourcePath");
  const auto item = value.find("expectedItem");
  const auto parent = value.find("expectedParent");
  if (!requestID || !sourcePath || item == value.end() || parent == value.end()) {
    return std::nullopt;
  }
  const std::optional<UninstallFileIdentity> expectedItem = identityFromJson(*item);
  const std::optional<UninstallFileIdentity> expectedParent = identityFromJson(*parent);
  if (!expectedItem || !expectedParent) {
    return std::nullopt;
  }
  return UninstallRequest{*requestID, std::move(*sourcePath), *expectedItem, *expectedParent};
}

std::optional<Json> parseObject(std::string_view text) {
  // With exceptions off, a syntax error yields a discarded value, which is not an object, so the
  // next test covers it along with arrays and plain values such as "[1]" or "7".
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) {
    return std::nullopt;
  }
  return value;
}

// This failure can really occur, since a Linux path such as `sourcePath` may hold any bytes except
// NUL.
std::optional<std::string> compactText(const Json& value) {
  try {
    return value.dump();
  } catch (const nlohmann::ordered_json::type_error&) {
    // Only a text that is not valid UTF-8 makes the writer fail.
    return std::nullopt;
  }
}

}  // namespace corvane::Detail
