// How the disk map names and classifies a path by its text alone: its title, its lower-cased
// extension and whether it is a folder the map keeps closed (a repository, dependencies, a
// package).
#pragma once

#include <string>
#include <string_view>

namespace corvane::DiskMapNames {

// "/" for "/", otherwise the last component.
[[nodiscard]] std::string title(std::string_view path);

// The last component's text after its last ".", lower-cased; empty without a dot or with only a
// leading one (".git" has none).
[[nodiscard]] std::string lowercasedExtension(std::string_view path);

// The last component is ".git" or "node_modules" (exact case), or the lower-cased extension is
// one of the package extensions ("app", "framework", ...).
[[nodiscard]] bool isAtomicOverviewDirectory(std::string_view path);

}  // namespace corvane::DiskMapNames
