// Turning an application proposed by path, identifier or name into the installed one it means.
#include <cassert>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AppOwnership {
namespace {

// Maps the number of candidates to a result, which guarantees that `ambiguous` gets at least the
// two it asserts.
DeepLinkResolution fromCandidates(std::vector<InstalledApp> candidates) {
  if (candidates.empty()) {
    return DeepLinkResolution::none();
  }
  if (candidates.size() == 1) {
    return DeepLinkResolution::exact(std::move(candidates.front()));
  }
  return DeepLinkResolution::ambiguous(std::move(candidates));
}

}  // namespace

DeepLinkResolution DeepLinkResolution::exact(InstalledApp app) {
  return DeepLinkResolution(Kind::exact, {std::move(app)});
}

DeepLinkResolution DeepLinkResolution::ambiguous(std::vector<InstalledApp> apps) {
  // Compiled out when NDEBUG is defined, so callers must keep this rule themselves.
  assert(apps.size() >= 2);
  return DeepLinkResolution(Kind::ambiguous, std::move(apps));
}

DeepLinkResolution DeepLinkResolution::none() {
  return DeepLinkResolution(Kind::none, {});
}

DeepLinkResolution resolveDeepLink(const std::optional<std::string>& path,
                                   const std::optional<std::string>& bundleID,
                                   const std::optional<std::string>& name,
                                   const std::vector<InstalledApp>& apps) {
  // A path that fits no application does not end the search; the identifier and then the name are
  // still tried.
  if (path) {
    for (const InstalledApp& app : apps) {
      if (app.path == *path) {
        return DeepLinkResolution::exact(app);
      }
    }
  }
  if (bundleID && !bundleID->empty()) {
    // A desktop application's identifier is its desktop file id, also given with its suffix.
    std::string wanted = Text::lowercased(*bundleID);
    // Lower-casing comes first, so the suffix is found in any case: "org.foo.Bar.Desktop" becomes
    // "org.foo.bar". The suffix has 8 characters, and a text consisting of nothing else is kept,
    // so `wanted` never becomes empty here.
    if (wanted.size() > 8 && wanted.ends_with(".desktop")) {
      wanted.resize(wanted.size() - 8);
    }
    std::vector<InstalledApp> candidates;
    for (const InstalledApp& app : apps) {
      if (Text::lowercased(app.bundleIdentifier) == wanted) {
        candidates.push_back(app);
      }
    }
    // Any fit decides here, even an ambiguous one: the name is not used to choose between
    // applications sharing an identifier. Only an empty list moves on to the name.
    if (!candidates.empty()) {
      return fromCandidates(std::move(candidates));
    }
  }
  if (name && !name->empty()) {
    const std::string wanted = Text::lowercased(*name);
    std::vector<InstalledApp> candidates;
    for (const InstalledApp& app : apps) {
      // One test joined by "or" adds an application once even when its name and its stem both fit,
      // so it cannot become ambiguous with itself.
      if (Text::lowercased(app.name) == wanted ||
          Text::lowercased(bundleStem(app.path)) == wanted) {
        candidates.push_back(app);
      }
    }
    return fromCandidates(std::move(candidates));
  }
  return DeepLinkResolution::none();
}

}  // namespace corvane::AppOwnership
