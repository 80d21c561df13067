#include <cerrno>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::PathGate {
namespace {

// One step of the walk below: `walk` has reached the components before `component`.
PathResolutionMemo::Walk walkedOnto(PathResolutionMemo::Walk walk, const std::string& component,
                                    PathResolutionMemo* memo) {
  const std::string candidate =
      walk.reached.empty() ? component : Path::appendingComponent(walk.reached, component);
  PathResolutionMemo::Status status;
  if (walk.reachable) {
    status = PathResolutionMemo::linkStatus(candidate, memo);
    walk.reachable = status.error == 0;
  }
  const std::optional<std::string> destination =
      walk.reachable && S_ISLNK(status.mode) ? FileSystem::destinationOfSymbolicLink(candidate)
                                             : std::nullopt;
  if (!destination) {
    walk.reached = candidate;
  } else if (destination->starts_with('/')) {
    walk.reached = standardizeOnly(*destination);
  } else {
    walk.reached = standardizeOnly(Path::appendingComponent(
        standardizeOnly(Path::deletingLastComponent(candidate)), *destination));
  }
  return walk;
}

// The walk over the absolute `lexical`, continued from its folder's walk, which a memo keeps:
// the allow lists name many missing folders below the same few ancestors.
PathResolutionMemo::Walk walkedWithin(const std::string& lexical, PathResolutionMemo& memo) {
  if (lexical == "/") {
    return {"/", true};
  }
  if (std::optional<PathResolutionMemo::Walk> known = memo.findWalk(lexical)) {
    return *std::move(known);
  }
  PathResolutionMemo::Walk walk =
      walkedOnto(walkedWithin(Path::deletingLastComponent(lexical), memo),
                 Path::lastComponent(lexical), &memo);
  memo.rememberWalk(lexical, walk);
  return walk;
}

// Walks the components of an absolute path that does not exist, replacing each one that is a
// link by its destination. Each component is examined once: a destination that is itself a link
// is not followed again at that step, but the components after it are examined in turn. Once a
// component cannot be reached, nothing below it can be a link, so the rest is taken as written.
std::string resolveComponentwise(const std::string& lexical, PathResolutionMemo* memo) {
  if (memo != nullptr && lexical.starts_with('/')) {
    return standardizeOnly(walkedWithin(lexical, *memo).reached);
  }
  PathResolutionMemo::Walk walk{{}, true};
  const std::vector<std::string> components = Path::components(lexical);
  for (std::size_t index = 0; index < components.size(); ++index) {
    if (index == 0 && components[index] == "/") {
      walk.reached = "/";
      continue;
    }
    walk = walkedOnto(std::move(walk), components[index], nullptr);
  }
  return standardizeOnly(walk.reached);
}

}  // namespace

std::string standardizeOnly(std::string_view path) {
  return Path::standardize(path);
}

namespace {

// realpath's answer for the standardised `lexical`, or nothing when it fails.
std::optional<std::string> systemRealPath(const std::string& lexical) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(lexical.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) {
    return std::nullopt;
  }
  return standardizeOnly(resolved.get());
}

// realpath's answer, or nothing when it fails. Within a memo it is derived from the parent's
// answer where that can be told without asking realpath: an entry that is no link resolves to
// its parent's answer followed by its name, and nothing below a parent that fails resolves.
std::optional<std::string> realPath(const std::string& lexical, PathResolutionMemo* memo) {
  if (memo == nullptr || lexical.size() < 2 || !lexical.starts_with('/')) {
    return systemRealPath(lexical);
  }
  if (std::optional<std::optional<std::string>> known = memo->findReal(lexical)) {
    return *std::move(known);
  }
  std::optional<std::string> real;
  const std::optional<std::string> parent = realPath(Path::deletingLastComponent(lexical), memo);
  const PathResolutionMemo::Status status =
      parent ? PathResolutionMemo::linkStatus(lexical, memo) : PathResolutionMemo::Status{};
  // With its folder resolved, an entry that is not there fails realpath just as it fails lstat.
  if (!parent || status.error == ENOENT) {
    real = std::nullopt;
  } else if (status.error == 0 && !S_ISLNK(status.mode)) {
    real = Path::appendingComponent(*parent, Path::lastComponent(lexical));
  } else {
    real = systemRealPath(lexical);
  }
  memo->rememberReal(lexical, real);
  return real;
}

std::string resolve(const std::string& lexical, PathResolutionMemo* memo) {
  if (std::optional<std::string> real = realPath(lexical, memo)) {
    return *std::move(real);
  }
  // Nothing is there when lstat found no entry, so stat cannot find one either.
  const std::optional<PathResolutionMemo::Status> known =
      memo != nullptr ? memo->findStatus(lexical) : std::nullopt;
  if ((!known || known->error != ENOENT) && FileSystem::exists(lexical)) {
    return lexical;
  }
  return resolveComponentwise(lexical, memo);
}

}  // namespace

std::string normalize(std::string_view path) {
  const std::string lexical = standardizeOnly(path);
  PathResolutionMemo* memo = PathResolutionMemo::current();
  if (memo == nullptr) {
    return resolve(lexical, nullptr);
  }
  if (std::optional<std::string> known = memo->find(lexical)) {
    return *std::move(known);
  }
  std::string resolved = resolve(lexical, memo);
  memo->remember(lexical, resolved);
  return resolved;
}

bool isUnderComponentPrefixes(std::string_view path, const std::vector<std::string>& prefixes) {
  const std::string lowered = Text::lowercased(path);
  for (const std::string& prefix : prefixes) {
    const std::string loweredPrefix = Text::lowercased(standardizeOnly(prefix));
    if (Path::isEqualOrUnder(lowered, loweredPrefix)) {
      return true;
    }
  }
  return false;
}

bool isUnderUserTrash(std::string_view path, const std::optional<std::string>& home,
                      const PlatformContext& context) {
  const std::string trash =
      normalize(home ? context.userTrashFolder(*home) : context.userTrashFolder());
  return Path::isStrictlyUnder(normalize(path), trash);
}

}  // namespace corvane::PathGate
