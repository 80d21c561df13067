/*
 * Handles paths as text: apart from asking for the working directory, nothing here consults the
 * file system, so symbolic links are not followed. `standardize` and `standardizingPath` prepare a
 * path and leave the dot parts to `collapse`, which returns early when `isCollapsed` finds nothing
 * to do. `forEachPart` and `lastPart` find the parts between slashes for the functions that take
 * paths apart. The two "under" tests compare their arguments as given, without collapsing either.
 */
#include <climits>
#include <optional>
#include <unistd.h>

#include <PlatformKit/Path.hpp>

namespace corvane::Path {
namespace {

// Calls `visit` with each non-empty part between slashes, in order.
template <typename Visit>
void forEachPart(std::string_view path, Visit visit) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? path.size() : slash;
    if (end > start) {
      visit(path.substr(start, end - start));
    }
    if (slash == std::string_view::npos) {
      break;
    }
    start = slash + 1;
  }
}

std::vector<std::string_view> splitParts(std::string_view path) {
  std::vector<std::string_view> parts;
  forEachPart(path, [&parts](std::string_view part) { parts.push_back(part); });
  return parts;
}

// Where the last part begins and ends; nothing when the path has no part.
struct PartBounds {
  std::size_t begin;
  std::size_t end;
};
std::optional<PartBounds> lastPart(std::string_view path) {
  // Trailing slashes are skipped first: for "/a/b//" `last` is 3 and `slash` is 2, so the bounds
  // are 3 and 4, the part "b".
  const std::size_t last = path.find_last_not_of('/');
  if (last == std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t slash = path.rfind('/', last);
  return PartBounds{slash == std::string_view::npos ? 0 : slash + 1, last + 1};
}

// An absolute path with no empty, "." or ".." part and no trailing "/" collapses to itself.
bool isCollapsed(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return false;
  }
  if (path.size() == 1) {
    return true;
  }
  std::size_t start = 1;
  while (true) {
    const std::size_t slash = path.find('/', start);
    // Without a further slash the length is far too large, and `substr` cuts it to the rest of the
    // path. After a trailing slash the rest is empty, so "/a/" is not collapsed.
    const std::string_view part = path.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") {
      return false;
    }
    if (slash == std::string_view::npos) {
      return true;
    }
    start = slash + 1;
  }
}

// Resolves "." and ".." lexically. Above the root ".." vanishes; in a relative path a leading
// ".." has nothing to cancel and is kept.
std::string collapse(std::string_view path) {
  // Most paths asked about are standard already; they need no split into parts.
  if (isCollapsed(path)) {
    return std::string(path);
  }
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> kept;
  for (const std::string_view part : splitParts(path)) {
    if (part == ".") {
      continue;
    }
    if (part == "..") {
      // A kept ".." cannot be cancelled by the next one: "a/../../b" becomes "../b", while "/../a"
      // becomes "/a".
      if (!kept.empty() && kept.back() != "..") {
        kept.pop_back();
      } else if (!absolute) {
        kept.push_back(part);
      }
      continue;
    }
    kept.push_back(part);
  }
  std::string result = absolute ? "/" : "";
  for (size_t index = 0; index < kept.size(); ++index) {
    if (index > 0) {
      result += '/';
    }
    result += kept[index];
  }
  // A relative path whose parts all cancel, such as "a/..", means the current folder and must not
  // turn into an empty string.
  if (result.empty() && !path.empty() && !absolute) {
    return ".";
  }
  return result;
}

std::string workingDirectory() {
  std::string buffer(PATH_MAX, '\0');
  // Fails when, for example, the working directory has been deleted; the root then stands in for
  // it.
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    return "/";
  }
  buffer.resize(buffer.find('\0'));
  return buffer;
}

}  // namespace

std::string standardize(std::string_view path) {
  if (path.empty()) {
    return {};
  }
  if (path.front() == '/') {
    return collapse(path);
  }
  return collapse(appendingComponent(workingDirectory(), path));
}

// Only "~" and a leading "~/" are expanded; "~name" is an ordinary part. Unlike in `standardize`,
// a relative path stays relative.
std::string standardizingPath(std::string_view path, std::string_view home) {
  if (path == "~") {
    return collapse(home);
  }
  if (path.starts_with("~/")) {
    return collapse(appendingComponent(home, path.substr(2)));
  }
  return path.empty() ? std::string() : collapse(path);
}

// The root counts as a component of its own: "/a//b" gives "/", "a" and "b".
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> result;
  if (!path.empty() && path.front() == '/') {
    result.emplace_back("/");
  }
  for (const std::string_view part : splitParts(path)) {
    result.emplace_back(part);
  }
  return result;
}

// Both find the parts without collecting them: the gates ask for the last component and the
// folder of thousands of paths.
std::string lastComponent(std::string_view path) {
  const std::optional<PartBounds> last = lastPart(path);
  if (!last) {
    return !path.empty() && path.front() == '/' ? "/" : "";
  }
  return std::string(path.substr(last->begin, last->end - last->begin));
}

// Rebuilding from the parts also removes doubled slashes: "/a//b/" gives "/a". "/" stays "/", and
// a single relative part gives an empty string.
std::string deletingLastComponent(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  const std::optional<PartBounds> last = lastPart(path);
  const std::string_view before = last ? path.substr(0, last->begin) : std::string_view();
  std::string result = absolute ? "/" : "";
  result.reserve(before.size() + 1);
  bool first = true;
  forEachPart(before, [&](std::string_view part) {
    if (!first) {
      result += '/';
    }
    result += part;
    first = false;
  });
  return result;
}

// Leading slashes of `component` are dropped, so it lands beneath `path` even when it looks
// absolute: "/a/" and "/b/" give "/a/b". The size tests keep a lone "/" from being stripped, and
// an empty `path` gets no slash, so the result stays relative.
std::string appendingComponent(std::string_view path, std::string_view component) {
  while (!component.empty() && component.front() == '/') {
    component.remove_prefix(1);
  }
  std::string result(path);
  while (result.size() > 1 && result.back() == '/') {
    result.pop_back();
  }
  if (component.empty()) {
    return result;
  }
  if (!result.empty() && result.back() != '/') {
    result += '/';
  }
  result += component;
  while (result.size() > 1 && result.back() == '/') {
    result.pop_back();
  }
  return result;
}

bool isEqualOrUnder(std::string_view path, std::string_view root) {
  return path == root || isStrictlyUnder(path, root);
}

// The slash test keeps "/ab" from counting as under "/a"; the size test before it keeps the index
// in range.
bool isStrictlyUnder(std::string_view path, std::string_view root) {
  return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

}  // namespace corvane::Path
