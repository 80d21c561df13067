// The junk scanner's steps that hand over to other scanners: wallpaper, installer packages,
// large files and orphaned leftovers; and the real sources of a scanner's environment.
#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/OrphanScanner.hpp>
#include <CleanupKit/CliTools/CliToolInventory.hpp>
#include <CleanupKit/Junk/InstallerPackageScanner.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <CleanupKit/Junk/LargeFileScanner.hpp>
#include <CleanupKit/Junk/WallpaperCleanupPolicy.hpp>

namespace corvane {

// Fills the sources but leaves the process snapshot and the coordinator empty; the scanner's
// constructor supplies those. The functions capture nothing and take the context as an argument at
// each call, so they follow whatever context the environment holds then.
JunkScanner::Environment JunkScanner::Environment::defaults(PlatformContext context,
                                                            CleanupProbeSettings probeSettings) {
  Environment environment;
  // Then Linuxbrew's shared and per-user installations.
  environment.brewExecutables = {context.systemPath("/opt/homebrew/bin/brew"),
                                 context.systemPath("/usr/local/bin/brew"),
                                 context.systemPath("/home/linuxbrew/.linuxbrew/bin/brew"),
                                 context.homeDirectory + "/.linuxbrew/bin/brew"};
  environment.installerPackages = [](const PlatformContext& scanContext,
                                     const CancellationToken& cancellation) {
    InstallerPackageScanResult report = InstallerPackageScanner::scanReport(
        scanContext.homeDirectory, InstallerPackageScanner::sharedFolder(scanContext),
        InstallerPackageScanner::junkScanBudget(), corvane::cancellationPoll(cancellation),
        scanContext);
    return Report{std::move(report.items), report.isPartial};
  };
  // Unlike the installer source, this one also receives the folders already measured, so the
  // large-file walk can reuse their figures.
  environment.largeFiles = [](const PlatformContext& scanContext,
                              const CancellationToken& cancellation,
                              const MeasuredFolders& measured) {
    LargeFileScanResult report = LargeFileScanner::scanReport(cancellation, scanContext, measured);
    return Report{std::move(report.items), report.isPartial};
  };
  environment.cliTools = [](const IsCancelled& isCancelled, const PlatformContext& scanContext) {
    return CliToolInventory::fetchAll(false, {}, {}, isCancelled,
                                      CliToolEnvironment::forContext(scanContext));
  };
  environment.installedApps = [](const IsCancelled& isCancelled,
                                 const PlatformContext& scanContext) {
    return AppInventory::fetchInstalledApps(true, false, {}, isCancelled, scanContext);
  };
  environment.orphans = [](const std::vector<InstalledApp>& apps, const std::vector<CliTool>& tools,
                           const std::function<void(std::string_view)>& onProgress,
                           const IsCancelled& isCancelled, const PlatformContext& scanContext) {
    return OrphanScanner::scan(apps, tools, onProgress, isCancelled, scanContext);
  };
  // Moved last, because the Homebrew paths above are still built from `context`.
  environment.context = std::move(context);
  environment.probeSettings = std::move(probeSettings);
  return environment;
}

// Called directly and not through an environment source. It takes no cancellation token and
// returns no partial flag, so this step is never marked partial; a cancellation shows only once it
// has returned.
std::vector<CleanableItem> JunkScanner::scanWallpaper() {
  return WallpaperCleanupPolicy::scan(environment_.context);
}

std::vector<CleanableItem> JunkScanner::scanInstallerPackages() {
  return handOver(environment_.installerPackages);
}

// Passes the folder records gathered by the earlier steps of the same scan. An environment without
// this source gives an empty, complete category.
std::vector<CleanableItem> JunkScanner::scanLargeAppData() {
  if (!environment_.largeFiles) {
    return {};
  }
  return handOver(environment_.largeFiles(environment_.context, cancellation_, measuredFolders_));
}

std::vector<CleanableItem> JunkScanner::handOver(const ReportSource& source) {
  if (!source) {
    return {};
  }
  return handOver(source(environment_.context, cancellation_));
}

// The flag is only ever raised here, so a complete report cannot hide that the step was already
// partial.
std::vector<CleanableItem> JunkScanner::handOver(Report report) {
  stepIsPartial_ = stepIsPartial_ || report.isPartial;
  return std::move(report.items);
}

// Gathers command-line tools first, then applications, and gives both lists to the orphan source.
// An inventory without a source counts as an empty list and the search still runs.
std::vector<CleanableItem> JunkScanner::scanOrphans() {
  // Both inventory stages are reported unthrottled; otherwise the second would be lost when the
  // first takes less than 150 ms.
  reportDetail("scan.cli_inventory", false);
  std::vector<CliTool> tools;
  if (environment_.cliTools) {
    tools = environment_.cliTools(cancellationPoll(), environment_.context);
  }
  // A cancelled inventory may lack entries, and leftovers of a missing tool or application could
  // then pass for orphans, so incomplete lists are never handed on.
  if (isCancelled()) {
    return {};
  }
  reportDetail("scan.app_inventory", false);
  std::vector<InstalledApp> apps;
  if (environment_.installedApps) {
    apps = environment_.installedApps(cancellationPoll(), environment_.context);
  }
  if (isCancelled() || !environment_.orphans) {
    return {};
  }
  // Details arrive as views and are copied into strings before they are reported. They are
  // throttled because the source decides how often it sends them.
  return environment_.orphans(
      apps, tools, [this](std::string_view detail) { reportDetail(std::string(detail), true); },
      cancellationPoll(), environment_.context);
}

}  // namespace corvane
