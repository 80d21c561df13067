/*
 * Answers lookups from a map that buildIndex fills by visiting the application roots in order and
 * reading the identifier each bundle declares.
 */
#include <CleanupKit/Apps/AppBundle.hpp>
#include <CleanupKit/Apps/AppLocator.hpp>
#include <CleanupKit/Apps/ApplicationRoots.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {

AppLocator::AppLocator(const PlatformContext& context) : context_(context) {}

std::optional<std::string> AppLocator::applicationPath(std::string_view bundleID) {
  if (!indexed_) {
    buildIndex();
    // Set only after the index is complete, so an exception while building leaves the next lookup
    // to try again.
    indexed_ = true;
  }
  const auto found = pathsByIdentifier_.find(Text::lowercased(bundleID));
  if (found == pathsByIdentifier_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void AppLocator::buildIndex() {
  for (const ApplicationRoots::Root& root : ApplicationRoots::searchRoots(context_, true)) {
    ApplicationRoots::enumerate(root, [&](const std::string& path) {
      if (ApplicationRoots::hasAppExtension(path)) {
        if (const std::optional<std::string> identifier = AppBundle::declaredIdentifier(path)) {
          // try_emplace keeps the path already stored, which lets the earliest root win.
          pathsByIdentifier_.try_emplace(Text::lowercased(*identifier), path);
        }
      }
      return ApplicationRoots::Visit::next;
    });
  }
}

}  // namespace corvane
