// The names by which the product knows its own data: its identifier "zir.oruziru.rod" and those
// extending it (the helper's, a development build's), and the "com.corvane." names. Every rule
// that keeps the product's own folders out of a cleanup asks this one question.
#pragma once

#include <string_view>

namespace corvane::ProductIdentity {

// `name` is "zir.oruziru.rod", begins with "zir.oruziru.rod." or with "com.corvane.", in any
// letter case.
[[nodiscard]] bool isOwnIdentifier(std::string_view name);

}  // namespace corvane::ProductIdentity
