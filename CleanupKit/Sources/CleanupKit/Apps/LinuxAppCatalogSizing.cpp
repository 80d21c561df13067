// What an application of the desktop occupies, and how an AppImage is recognised.
#include <array>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

#include <sys/stat.h>

#include <CleanupKit/Apps/AppInventorySizing.hpp>
#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <CleanupKit/Uninstall/ResidualMatcher.hpp>
#include <PlatformKit/DpkgDatabase.hpp>
#include <PlatformKit/FlatpakInstallations.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/SnapInstallations.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::LinuxAppCatalog {
namespace {

constexpr std::uint64_t bytesPerKiB = 1024;

// The sum is tested before it is made, so it cannot wrap. Clamping marks the budget incomplete,
// since the result is then only a lower bound.
std::uint64_t saturatingSum(std::uint64_t left, std::uint64_t right, SizeBudget& budget) {
  if (right > std::numeric_limits<std::uint64_t>::max() - left) {
    budget.markIncomplete();
    return std::numeric_limits<std::uint64_t>::max();
  }
  return left + right;
}

// What the source installed, counted into `budget`.
std::uint64_t installedBytes(const InstalledApp& app, SizeBudget& budget,
                             const CancellationCheck& isCancelled, const PlatformContext& context) {
  // Package, Flatpak and snap data are read afresh here, so an application removed since it was
  // listed is not found; it then counts 0 and marks the budget incomplete.
  switch (app.source.kind) {
    case AppSourceKind::debianPackage: {
      const std::shared_ptr<const DpkgDatabase> dpkg =
          DpkgDatabase::current(context.systemPath("/var/lib/dpkg"));
      const DebianPackage* package = dpkg ? dpkg->package(app.source.reference) : nullptr;
      if (package == nullptr) {
        budget.markIncomplete();
        return 0;
      }
      // The size comes from dpkg's record and no folder is walked, so the measurement has to be
      // reported to the budget by hand.
      budget.noteMeasurement();
      // The limit is tested before multiplying, which could wrap; 2,048 KiB gives 2,097,152 bytes.
      return package->installedSizeKiB > std::numeric_limits<std::uint64_t>::max() / bytesPerKiB
                 ? std::numeric_limits<std::uint64_t>::max()
                 : package->installedSizeKiB * bytesPerKiB;
    }
    case AppSourceKind::flatpak: {
      const FlatpakInstallations flatpaks = FlatpakInstallations::read(context);
      for (const FlatpakApplication& application : flatpaks.applications) {
        // One ref can be installed both for the user and for the system, so the scope has to match
        // too.
        if (application.ref() == app.source.reference &&
            application.installation.scope == app.source.flatpakScope) {
          return AppInventory::directorySize(application.deploymentPath, budget, isCancelled);
        }
      }
      budget.markIncomplete();
      return 0;
    }
    case AppSourceKind::snap: {
      const SnapInstallations snaps = SnapInstallations::read(context);
      const InstalledSnap* snap = snaps.find(app.source.reference);
      if (snap == nullptr) {
        budget.markIncomplete();
        return 0;
      }
      std::uint64_t bytes = 0;
      // Every revision's file counts, not just the current one's.
      for (const SnapRevision& revision : snap->revisions) {
        bytes = saturatingSum(
            bytes, AppInventory::directorySize(revision.file, budget, isCancelled), budget);
      }
      return bytes;
    }
    case AppSourceKind::unmanaged:
      return 0;  // nothing an uninstall here could free
    case AppSourceKind::bundle:
    case AppSourceKind::appImage:
    case AppSourceKind::homeInstall:
    case AppSourceKind::systemFolder:
      break;
  }
  // For these kinds `path` is itself what an uninstall moves: a folder, or a single file for an
  // AppImage.
  return AppInventory::directorySize(app.path, budget, isCancelled);
}

}  // namespace

// One budget covers both halves, so time spent on the installed files is missing for the related
// data.
void measure(InstalledApp& app, double timeLimit, const SizeEnvironment& environment,
             const CancellationCheck& isCancelled, const PlatformContext& context) {
  SizeBudget budget(timeLimit, environment);
  app.bytes = installedBytes(app, budget, isCancelled, context);
  // The same rows the uninstall preview shows, so the list and the sheet agree.
  std::uint64_t related = 0;
  // If the budget has ended, the related search is not begun and `relatedBytes` stays 0.
  if (!budget.stopped() && budget.canContinue(isCancelled)) {
    for (const ResidualItem& row : ResidualMatcher::findResiduals(
             app, ResidualMatchSensitivity::enhanced, isCancelled, context)) {
      // The application's own row is already in `bytes`; adding it here would count it twice.
      if (row.path != app.path) {
        related = saturatingSum(related, row.bytes, budget);
      }
    }
  }
  app.relatedBytes = related;
  // Read last, because the additions above can still mark the budget incomplete.
  app.sizeState = budget.resultingState();
}

bool isAppImage(std::string_view path) {
  const std::string file(path);
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  // The file may be replaced after `lstat`: O_NOFOLLOW refuses a link put in its place, and
  // O_NONBLOCK keeps the open from waiting on a named pipe.
  const UniqueFd descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  std::array<char, 11> header{};
  // All 11 bytes, 0 to 10, are needed, so a shorter file is no AppImage.
  if (!descriptor || ::pread(descriptor.get(), header.data(), header.size(), 0) !=
                         static_cast<ssize_t>(header.size())) {
    return false;
  }
  return header[0] == '\x7f' && header[1] == 'E' && header[2] == 'L' && header[3] == 'F' &&
         header[8] == 'A' && header[9] == 'I' && (header[10] == '\x01' || header[10] == '\x02');
}

std::pair<std::string, std::string> appImageNameAndVersion(std::string_view fileName) {
  std::string_view stem = fileName;
  for (const std::string_view suffix : {".AppImage", ".appimage", ".APPIMAGE"}) {
    // At least one character must remain, so a file named just ".AppImage" keeps its full name.
    if (stem.size() > suffix.size() && stem.ends_with(suffix)) {
      stem.remove_suffix(suffix.size());
      break;
    }
  }
  // The name ends where a "-" or "_" is followed by a digit or by "v" and a digit.
  for (std::size_t index = 1; index + 1 < stem.size(); ++index) {
    if (stem[index] != '-' && stem[index] != '_') {
      continue;
    }
    std::size_t start = index + 1;
    // The "v" is skipped and not returned: "Tool-v2.0_beta" gives "Tool" and "2.0".
    if (stem[start] == 'v' && start + 1 < stem.size()) {
      ++start;
    }
    if (stem[start] < '0' || stem[start] > '9') {
      continue;
    }
    std::size_t end = start;
    while (end < stem.size() && stem[end] != '-' && stem[end] != '_') {
      ++end;
    }
    return {std::string(stem.substr(0, index)), std::string(stem.substr(start, end - start))};
  }
  return {std::string(stem), "—"};
}

}  // namespace corvane::LinuxAppCatalog
