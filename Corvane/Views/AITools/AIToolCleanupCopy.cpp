/*
 * Turns the cleanup page's raw values into the words it shows: byte counts, reason codes, group
 * kinds and paths. The functions keep no state of their own; the texts come from the localizer
 * passed in, and the short form of relative() takes the home folder from the shared platform
 * context.
 */
#include "Views/AITools/AIToolCleanupCopy.hpp"

#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane::AIToolCleanupCopy {

std::string bytes(double byteCount) {
  if (byteCount == 0) {
    return "0 B";
  }
  return Format::bytes(byteCount);
}

// "ai_cleanup_in_use:42" is cut to "ai_cleanup_in_use", stripped to "in_use" and looked up as
// "aitools.reason.in_use". A code that is empty or all colons is not cut.
std::string reason(std::string_view code, Localizer& localizer) {
  std::string_view piece = code;
  const std::size_t start = code.find_first_not_of(':');
  if (start != std::string_view::npos) {
    const std::size_t end = code.find(':', start);
    // Empty pieces are dropped, so leading colons are skipped.
    piece =
        code.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  }
  std::string stripped(piece);
  constexpr std::string_view prefix = "ai_cleanup_";
  // Removes the prefix wherever it occurs, not just in front, and searches on from the same
  // position, so a doubled prefix goes completely.
  for (std::size_t at = stripped.find(prefix); at != std::string::npos;
       at = stripped.find(prefix, at)) {
    stripped.erase(at, prefix.size());
  }
  const std::string key = "aitools.reason." + stripped;
  const std::string text = localizer.string(key);
  // Relies on the localizer giving back the key itself when it has no text for it.
  return text != key ? text : localizer.string(textKey("aitools.reason.default"));
}

std::string groupTitle(const AIToolCleanupGroup& group, Localizer& localizer) {
  // A conversation group without an owner falls through to the plain title in the switch.
  if (group.kind == AIDataKind::conversation && group.owner) {
    return localizer.format(textKey("aitools.group.conversation"),
                            {std::string(name(*group.owner))});
  }
  switch (group.kind) {
    case AIDataKind::cache:
      return localizer.string(textKey("aitools.group.cache"));
    case AIDataKind::oldVersion:
      return localizer.string(textKey("aitools.group.oldVersion"));
    case AIDataKind::conversation:
      return localizer.string(textKey("aitools.group.conversation"));
    case AIDataKind::worktree:
      return localizer.string(textKey("aitools.group.worktree"));
    case AIDataKind::model:
      return localizer.string(textKey("aitools.group.model"));
    case AIDataKind::leftover:
      return localizer.string(textKey("aitools.group.leftover"));
    case AIDataKind::tool:
      return localizer.string(textKey("aitools.group.tool"));
    case AIDataKind::database:
      return localizer.string(textKey("aitools.group.database"));
  }
  return {};
}

std::string relative(std::string_view path, std::string_view home) {
  // The length is tested first so that the index is in range. The slash test keeps siblings apart:
  // with the home "/home/u", "/home/u/.cache" becomes "~/.cache" but "/home/user2/x" stays. `home`
  // must come without a trailing slash.
  if (path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/') {
    return "~/" + std::string(path.substr(home.size() + 1));
  }
  return std::string(path);
}

std::string relative(std::string_view path) {
  return relative(path, PlatformContext::shared().homeDirectory);
}

}  // namespace corvane::AIToolCleanupCopy
