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

// Walks the components of an absolute path that does not exist, replacing each one that is a
// link by its destination. Each component is examined once: a destination that is itself a link
// is not followed again at that step, but the components after it are examined in turn. Once a
// component cannot be reached, nothing below it can be a link, so the rest is taken as written.
std::string resolveComponentwise(const std::string& lexical) {
  std::string current;
  bool reachable = true;
  const std::vector<std::string> components = Path::components(lexical);
  for (std::size_t index = 0; index < components.size(); ++index) {
    const std::string& component = components[index];
    if (index == 0 && component == "/") {
      current = "/";
      continue;
    }
    const std::string candidate =
        current.empty() ? component : Path::appendingComponent(current, component);
    struct stat status {};
    reachable = reachable && ::lstat(candidate.c_str(), &status) == 0;
    const std::optional<std::string> destination =
        reachable && S_ISLNK(status.st_mode) ? FileSystem::destinationOfSymbolicLink(candidate)
                                             : std::nullopt;
    if (!destination) {
      current = candidate;
    } else if (destination->starts_with('/')) {
      current = standardizeOnly(*destination);
    } else {
      current = standardizeOnly(Path::appendingComponent(
          standardizeOnly(Path::deletingLastComponent(candidate)), *destination));
    }
  }
  return standardizeOnly(current);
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
  struct stat status {};
  if (!parent) {
    real = std::nullopt;
  } else if (::lstat(lexical.c_str(), &status) == 0 && !S_ISLNK(status.st_mode)) {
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
  if (FileSystem::exists(lexical)) {
    return lexical;
  }
  return resolveComponentwise(lexical);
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
