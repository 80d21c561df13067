/*
 * Records which file system nodes a path runs through, so that two records taken at different
 * times can be compared. `capture` checks and standardizes the path, reads the item and its
 * folder, then walks that folder twice: as written, and in the form `realpath` gives. A part that
 * cannot be read, or two forms that lead to different items, yield nothing instead of a partial
 * record. `physicalPath` works from the stored strings alone and reads nothing from disk.
 */
#include <climits>
#include <cstdlib>
#include <memory>

#include <CleanupKit/Detail/PathChecks.hpp>
#include <CleanupKit/Execution/TrashExecutorIdentity.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

// `lstat` identities of "/" and of each prefix of the absolute `folder`, root first. With
// `refuseLinks`, a link anywhere (the root included) gives nothing.
std::optional<std::vector<NodeStatIdentity>> walk(const std::string& folder, bool refuseLinks) {
  std::vector<NodeStatIdentity> identities;
  std::string prefix;
  std::vector<std::string_view> components = Detail::literalComponents(folder);
  // One turn more than there are components, since index 0 stands for the root: "/a/b" reads "/",
  // "/a" and "/a/b".
  for (std::size_t index = 0; index <= components.size(); ++index) {
    prefix =
        index == 0 ? std::string("/") : Path::appendingComponent(prefix, components[index - 1]);
    std::optional<NodeStatIdentity> identity = NodeStatIdentity::read(prefix);
    if (!identity || (refuseLinks && identity->fileType == S_IFLNK)) {
      return std::nullopt;
    }
    identities.push_back(*identity);
  }
  return identities;
}

std::optional<std::string> realPath(const std::string& path) {
  // Given a null buffer, `realpath` allocates the result with `malloc`, so it has to be released
  // with `free`.
  const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                             &std::free);
  if (!resolved) {
    return std::nullopt;
  }
  return std::string(resolved.get());
}

}  // namespace

std::optional<ExecutionIdentitySnapshot> ExecutionIdentitySnapshot::capture(std::string_view path) {
  if (!Detail::isConfinedAbsolutePath(path)) {
    return std::nullopt;
  }
  ExecutionIdentitySnapshot snapshot;
  snapshot.standardizedPath = Path::standardize(path);
  const std::string name = Path::lastComponent(snapshot.standardizedPath);
  const std::string parentPath = Path::deletingLastComponent(snapshot.standardizedPath);
  if (snapshot.standardizedPath.empty() || snapshot.standardizedPath == "/" || name.empty() ||
      name == "." || name == ".." || parentPath.empty()) {
    return std::nullopt;
  }
  const std::optional<NodeStatIdentity> target = NodeStatIdentity::read(snapshot.standardizedPath);
  const std::optional<NodeStatIdentity> parent = NodeStatIdentity::read(parentPath);
  std::optional<std::vector<NodeStatIdentity>> ancestors = walk(parentPath, false);
  // Only the folder is resolved. Resolving the whole path would replace an item that is itself a
  // link by what it points to.
  std::optional<std::string> physicalParent = realPath(parentPath);
  if (!target || !parent || !ancestors || !physicalParent) {
    return std::nullopt;
  }
  // `realpath` returns a path without links, so a link met on this walk was put there after the
  // resolving.
  std::optional<std::vector<NodeStatIdentity>> physicalAncestors = walk(*physicalParent, true);
  const std::optional<NodeStatIdentity> physicalTarget =
      NodeStatIdentity::read(Path::appendingComponent(*physicalParent, name));
  if (!physicalAncestors || !physicalTarget || *physicalTarget != *target) {
    return std::nullopt;
  }
  snapshot.target = *target;
  snapshot.parent = *parent;
  snapshot.ancestors = std::move(*ancestors);
  snapshot.physicalParentPath = std::move(*physicalParent);
  snapshot.physicalAncestors = std::move(*physicalAncestors);
  snapshot.physicalTarget = *physicalTarget;
  return snapshot;
}

std::string ExecutionIdentitySnapshot::physicalPath() const {
  return Path::appendingComponent(physicalParentPath, Path::lastComponent(standardizedPath));
}

}  // namespace corvane
