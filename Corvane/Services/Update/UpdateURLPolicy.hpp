// The maker's fixed addresses on the update host, and the test that an archive address is one
// the update control accepts.
#pragma once

#include <string>
#include <string_view>

namespace corvane::UpdateURLPolicy {

// Empty when `host` is empty.
[[nodiscard]] std::string websiteURL(std::string_view host);
[[nodiscard]] std::string feedURL(std::string_view host);

// True only for an https URL on `host` (any case), without port, user or password, whose path
// names an archive (".dmg" or ".zip", any case) directly under "/corvane/releases/". The path
// checks hold for the encoded path and for its percent-decoded form; a path that does not decode,
// or whose decoded form holds a backslash or a control character, is refused. An empty `host`
// accepts nothing.
[[nodiscard]] bool isOfficialUpdateURL(std::string_view url, std::string_view host);

}  // namespace corvane::UpdateURLPolicy
