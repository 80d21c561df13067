// Loading one bundle into a record, and the protection test an uninstall asks.
#include <limits>

#include <CleanupKit/Apps/AppBundle.hpp>
#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/AppInventoryRelatedData.hpp>
#include <CleanupKit/Apps/AppInventorySizing.hpp>
#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/ApplicationRoots.hpp>
#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane::AppInventory {
namespace {

constexpr std::string_view missingVersion = "—";
constexpr std::string_view productIdentifierPrefix = "com.corvane.";

// The product's own identifiers: its bundle's, its helpers' and the product prefix.
bool isProductIdentifier(std::string_view identifier) {
  // The bare bundle identifier is an entry of nonRemovableBundleIDs, which both callers test
  // beside this function.
  return identifier.starts_with(productIdentifierPrefix) ||
         identifier.starts_with(std::string(PlatformContext::bundleIdentifier) + ".");
}

// Keys are tried in the order given, so the caller lists the preferred one first; nothing is
// returned when none of them yields text.
std::optional<std::string> firstText(const PropertyValue::Dictionary& info,
                                     std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    if (std::optional<std::string> value = AppBundle::infoString(info, key)) {
      return value;
    }
  }
  return std::nullopt;
}

// The defaults double as the answer for a listing without sizes: loadApp passes them on untouched
// when computeSize is false.
struct Sizes {
  std::uint64_t bytes = 0;
  std::uint64_t relatedBytes = 0;
  AppSizeState state = AppSizeState::pending;
};

// The bundle and then its related data, all under one budget so nothing is counted twice.
Sizes measure(const std::string& path, const std::string& name, const std::string& identifier,
              double timeLimit, const SizeEnvironment& environment,
              const CancellationCheck& isCancelled) {
  SizeBudget budget(timeLimit, environment);
  Sizes sizes;
  // The bundle is measured first and so has first claim on the budget; searching for related paths
  // and measuring them share what is left.
  sizes.bytes = directorySize(path, budget, isCancelled);
  for (const std::string& related :
       relatedDataPaths(name, identifier, path, environment, budget, isCancelled)) {
    // Once the budget has stopped, the remaining paths are left out and the bytes gathered so far
    // are kept.
    if (budget.stopped() || !budget.canContinue(isCancelled)) {
      break;
    }
    const std::uint64_t bytes = directorySize(related, budget, isCancelled);
    // The sum is pinned at the maximum instead of wrapping, and the budget is marked incomplete so
    // that the state does not present the figure as exact.
    if (bytes > std::numeric_limits<std::uint64_t>::max() - sizes.relatedBytes) {
      sizes.relatedBytes = std::numeric_limits<std::uint64_t>::max();
      budget.markIncomplete();
    } else {
      sizes.relatedBytes += bytes;
    }
  }
  // Read last, because each step above can still change what the budget reports.
  sizes.state = budget.resultingState();
  return sizes;
}

// The bundle folder that holds `path`: the path itself when it names a bundle, else the nearest
// ancestor whose extension is exactly "app".
std::string enclosingBundle(const std::string& path) {
  // This test ignores case, so "/Applications/Foo.APP" is returned as it stands, without climbing.
  if (Text::lowercased(path).ends_with(".app")) {
    return path;
  }
  std::string folder = path;
  // Climbs one folder at a time: "/Applications/Foo.app/Contents/MacOS" reaches
  // "/Applications/Foo.app" in two steps. Without a bundle on the way, it ends at the root, at an
  // empty path or where the parent no longer changes, so the caller must check what it gets.
  while (!ApplicationRoots::hasAppExtension(folder) && folder != "/" && !folder.empty()) {
    std::string parent = Path::deletingLastComponent(folder);
    if (parent == folder) {
      break;
    }
    folder = std::move(parent);
  }
  return folder;
}

}  // namespace

const std::unordered_set<std::string>& nonRemovableBundleIDs() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const std::unordered_set<std::string> identifiers = {
      "com.apple.Safari",
      "com.apple.finder",
      "com.apple.AppStore",
      "com.apple.systempreferences",
      "com.apple.SystemSettings",
      "com.apple.Terminal",
      "com.apple.ActivityMonitor",
      "com.apple.mail",
      "com.apple.iCal",
      "com.apple.AddressBook",
      "com.apple.Preview",
      "com.apple.TextEdit",
      "com.apple.calculator",
      "com.apple.MobileSMS",
      "com.apple.FaceTime",
      "com.apple.Music",
      "com.apple.TV",
      "com.apple.Podcasts",
      "com.apple.News",
      "com.apple.Maps",
      "com.apple.Photos",
      "com.apple.Notes",
      "com.apple.reminders",
      "com.apple.Stocks",
      "com.apple.Home",
      "com.apple.weather",
      "com.apple.clock",
      "com.apple.Passwords",
      std::string(PlatformContext::bundleIdentifier)};
  return identifiers;
}

std::optional<InstalledApp> loadApp(std::string_view path, bool computeSize, double sizeTimeLimit,
                                    const SizeEnvironment& sizeEnvironment,
                                    const CancellationCheck& isCancelled,
                                    const PlatformContext& context) {
  // A path without the bundle extension is handed to the desktop catalog, so everything below
  // deals with bundles only.
  if (!ApplicationRoots::hasAppExtension(path)) {
    return LinuxAppCatalog::load(
        path, computeSize, sizeTimeLimit, sizeEnvironment,
        LinuxAppCatalog::Sources::forContext(context, UserDefaults::standard()), isCancelled,
        context);
  }
  if (!AppBundle::canOpen(path)) {
    return std::nullopt;
  }
  // A missing or unreadable dictionary becomes an empty one, so the lookups below fall through to
  // their defaults and the bundle is still listed.
  const PropertyValue::Dictionary info =
      AppBundle::infoDictionary(path).value_or(PropertyValue::Dictionary{});
  const std::string baseName = AppOwnership::bundleStem(path);
  std::string identifier = AppBundle::declaredIdentifier(path).value_or(baseName);
  std::string name = firstText(info, {"CFBundleDisplayName", "CFBundleName"}).value_or(baseName);
  std::string version = firstText(info, {"CFBundleShortVersionString", "CFBundleVersion"})
                            .value_or(std::string(missingVersion));

  const std::string bundlePath(path);
  Sizes sizes;
  if (computeSize) {
    // The name and identifier must be settled before measuring, because the related folders are
    // searched by them.
    sizes = measure(bundlePath, name, identifier, sizeTimeLimit, sizeEnvironment, isCancelled);
  }
  const bool isSystemLocation = bundlePath.starts_with(context.systemPath("/System"));
  // Location and identifier each veto removal on their own, so a protected identifier stays
  // protected when its bundle lies outside the system folder.
  const bool canTrash = !isSystemLocation && !nonRemovableBundleIDs().contains(identifier) &&
                        !isProductIdentifier(identifier);
  // The name and identifier are moved away here, so nothing after this call may read them;
  // canTrash is worked out before for that reason.
  return InstalledApp(std::move(name), std::move(identifier), bundlePath, std::move(version),
                      sizes.bytes, sizes.relatedBytes, isSystemLocation, canTrash, sizes.state);
}

std::optional<InstalledApp> loadApp(std::string_view path, bool computeSize, double sizeTimeLimit,
                                    const CancellationCheck& isCancelled,
                                    const PlatformContext& context) {
  return loadApp(path, computeSize, sizeTimeLimit, SizeEnvironment::forContext(context),
                 isCancelled, context);
}

bool isProtectedAppBundle(std::string_view path, const PlatformContext& context) {
  // The tests below work on the standardised path. The lowered copy serves the name checks, while
  // the system prefix is compared with its case kept.
  const std::string standardized = Path::standardizingPath(path, context.homeDirectory);
  const std::string lowered = Text::lowercased(standardized);
  // These cases are decided from the path alone, before the disk is read, so the answer is the
  // same when the bundle is absent or cannot be opened.
  if (standardized.starts_with(context.systemPath("/System")) || lowered.ends_with("corvane.app") ||
      lowered.find("/corvane.app") != std::string::npos) {
    return true;
  }
  // A path that neither names a bundle nor passes through one is answered here without touching
  // the disk.
  if (!lowered.ends_with(".app") && standardized.find(".app/") == std::string::npos) {
    return false;
  }
  const std::string bundle = enclosingBundle(standardized);
  // The climb may have ended at a folder that is no bundle, and without a bundle that opens there
  // is no identifier to judge.
  if (!ApplicationRoots::hasAppExtension(bundle) || !AppBundle::canOpen(bundle)) {
    return false;
  }
  const std::optional<std::string> identifier = AppBundle::declaredIdentifier(bundle);
  // Only a declared identifier counts here; unlike loadApp, the base name does not stand in for a
  // missing one.
  return identifier &&
         (nonRemovableBundleIDs().contains(*identifier) || isProductIdentifier(*identifier));
}

}  // namespace corvane::AppInventory
