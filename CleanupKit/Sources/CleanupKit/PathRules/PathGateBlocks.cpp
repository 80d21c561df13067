// The refusals every gate shares: the hard-block tables in both path forms, browser credential
// file names, the user's Trash folder with the folders that hold it, media libraries and the
// large app-data folders.
#include <algorithm>
#include <array>

#include <CleanupKit/Apps/AppDataLocations.hpp>
#include <CleanupKit/Detail/PathGateRules.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>
#include <CleanupKit/PathRules/ProtectedMediaRoots.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

constexpr std::array<std::string_view, 11> browserCredentialNames = {
    "login data", "login data-journal", "web data", "web data-journal", "logins.json",    "key4.db",
    "key3.db",    "logins-backup.json", "cookies",  "cookies-journal",  "account.values",
};

bool isBlockedInEitherForm(std::string_view path, const std::vector<std::string>& table) {
  return Detail::hasNulByte(path) ||
         PathGate::isUnderComponentPrefixes(PathGate::standardizeOnly(path), table) ||
         PathGate::isUnderComponentPrefixes(PathGate::normalize(path), table);
}

}  // namespace

namespace PathGate {

bool isSecretHardBlocked(std::string_view path, const std::optional<std::string>& home,
                         const PlatformContext& context) {
  return isBlockedInEitherForm(path, secretHardBlockPrefixes(home, context));
}

bool isSensitiveHardBlocked(std::string_view path, const std::optional<std::string>& home,
                            const PlatformContext& context) {
  return isBlockedInEitherForm(path, sensitiveHardBlockPrefixes(home, context));
}

bool isUninstallHardBlocked(std::string_view path, const std::optional<std::string>& home,
                            const PlatformContext& context) {
  return isBlockedInEitherForm(path, uninstallHardBlockPrefixes(home, context));
}

bool isBrowserCredentialPath(std::string_view path) {
  const std::string name = Text::lowercased(Path::lastComponent(normalize(path)));
  return name.starts_with("login data") || name.starts_with("web data") ||
         std::find(browserCredentialNames.begin(), browserCredentialNames.end(), name) !=
             browserCredentialNames.end();
}

}  // namespace PathGate

namespace Detail {

GatePath gatePath(std::string_view path) {
  return {PathGate::standardizeOnly(path), PathGate::normalize(path)};
}

bool isTrashStructure(const GatePath& path, const std::string& home,
                      const PlatformContext& context) {
  const std::string items = PathGate::standardizeOnly(context.userTrashFolder(home));
  const std::string holder = Path::deletingLastComponent(items);
  const std::array<std::string, 2> itemForms = {items, PathGate::normalize(items)};
  const std::array<std::string, 2> holderForms = {holder, PathGate::normalize(holder)};
  const auto isItem = [&itemForms](const std::string& form) {
    return std::any_of(itemForms.begin(), itemForms.end(), [&form](const std::string& root) {
      return Path::isStrictlyUnder(form, root);
    });
  };
  // The Trash's own bookkeeping (info, directorysizes, expunged, ...) sits beside T: only what
  // lies strictly below T is an item.
  const auto isInsideHolder = [&holderForms, &isItem](const std::string& form) {
    return std::any_of(holderForms.begin(), holderForms.end(), [&](const std::string& root) {
      return Path::isStrictlyUnder(form, root) && !isItem(form);
    });
  };
  const auto holdsTrash = [](const std::string& form, const auto& roots) {
    return std::any_of(roots.begin(), roots.end(), [&form](const std::string& root) {
      return Path::isEqualOrUnder(root, form);
    });
  };
  for (const std::string* form : {&path.lexical, &path.resolved}) {
    if (*form == "/" || holdsTrash(*form, itemForms) || holdsTrash(*form, holderForms) ||
        isInsideHolder(*form)) {
      return true;
    }
  }
  return false;
}

bool isProtectedMedia(std::string_view path, const std::string& home,
                      const PlatformContext& context) {
  if (ProtectedMediaRoots::contains(path, context)) {
    return true;
  }
  return PathGate::standardizeOnly(home) != PathGate::standardizeOnly(context.homeDirectory) &&
         ProtectedMediaRoots::contains(path, contextForHome(home, context));
}

bool isAppData(std::string_view path, const std::string& home, const PlatformContext& context) {
  if (AppDataLocations::isUnderAllowedRoot(path, context)) {
    return true;
  }
  return PathGate::standardizeOnly(home) != PathGate::standardizeOnly(context.homeDirectory) &&
         AppDataLocations::isUnderAllowedRoot(path, contextForHome(home, context));
}

std::optional<std::string> pathExtension(std::string_view path) {
  const std::string name = Path::lastComponent(path);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) {
    return std::nullopt;
  }
  return name.substr(dot + 1);
}

}  // namespace Detail
}  // namespace corvane
