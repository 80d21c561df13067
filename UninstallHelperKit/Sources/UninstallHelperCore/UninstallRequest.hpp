// One move request: which bundle to move and the identities of the bundle and its folder as the
// application saw them. The application writes it as JSON; the helper reads it back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/UUID.hpp>
#include <UninstallHelperCore/UninstallFileIdentity.hpp>

namespace corvane {

struct UninstallRequest {
  UUID requestID;  // fresh for every request; names the helper's transaction
  std::string sourcePath;
  UninstallFileIdentity expectedItem;
  UninstallFileIdentity expectedParent;

  // One compact JSON object with the keys "requestID" (upper-case UUID text), "sourcePath",
  // "expectedItem" and "expectedParent" (each {"device", "inode", "kind", "owner"}). Nothing when
  // the path is not valid UTF-8, which JSON cannot carry.
  [[nodiscard]] std::optional<std::string> encodeJson() const;
  // The request in `json`: keys in any order, unknown keys ignored. Nothing when the text is not
  // one JSON object, a key is missing, a value has the wrong type, the UUID does not parse or an
  // integer does not fit its field's width and sign.
  [[nodiscard]] static std::optional<UninstallRequest> decodeJson(std::string_view json);

  friend bool operator==(const UninstallRequest&, const UninstallRequest&) = default;
};

}  // namespace corvane
