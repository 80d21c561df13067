/*
 * Joins a name onto a folder, checking the name first and the standardised result afterwards.
 */
#include <CleanupKit/Detail/PathComponent.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::Detail {

bool isPlainComponent(std::string_view name) {
  // The explicit length 2 keeps the NUL in the search set; without it the literal would end after
  // "/".
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::optional<std::string> confinedChildPath(std::string_view folder, std::string_view name) {
  if (!isPlainComponent(name)) {
    return std::nullopt;
  }
  const std::string parent = Path::standardize(folder);
  std::string child = Path::standardize(Path::appendingComponent(parent, name));
  if (Path::deletingLastComponent(child) != parent || Path::lastComponent(child) != name) {
    return std::nullopt;
  }
  return child;
}

}  // namespace corvane::Detail
