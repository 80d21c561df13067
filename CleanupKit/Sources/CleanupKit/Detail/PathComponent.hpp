// Joining a name that came from outside (a bundle's Info.plist, a metadata file) onto a folder
// without letting it lead anywhere else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::Detail {

// The name can stand as one path component: not empty, not "." or "..", no "/" and no NUL.
[[nodiscard]] bool isPlainComponent(std::string_view name);

// `folder` + "/" + `name`, standardised, when `name` is a plain component and the result is a
// direct child of the standardised folder; nothing otherwise.
[[nodiscard]] std::optional<std::string> confinedChildPath(std::string_view folder,
                                                           std::string_view name);

}  // namespace corvane::Detail
