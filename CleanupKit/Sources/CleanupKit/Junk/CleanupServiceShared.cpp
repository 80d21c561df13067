// The application's one cleanup service and the junk scanner it owns.
#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Junk/JunkScanFunction.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>

namespace corvane {

// The returned function shares ownership of the scanner, and startScan copies that function into
// each run, so the scanner outlives a scan still running in the background.
CleanupService::ScanFunction junkScanFunction(std::shared_ptr<JunkScanner> scanner) {
  return [scanner = std::move(scanner)](JunkScanProfile profile,
                                        const std::set<CleanupCategory>& skipping,
                                        const CleanupService::GroupCallback& onGroup,
                                        const CleanupService::ProgressCallback& onProgress,
                                        const CancellationToken& cancellation) {
    // The two wrappers hold the callbacks by reference, so they are valid just for the duration of
    // this call. Either callback may be empty and is then skipped.
    return scanner->scan(
        profile, skipping,
        [&onGroup](const CleanupCategoryGroup& group) {
          if (onGroup) {
            onGroup(group);
          }
        },
        [&onProgress](double fraction, const std::string& token) {
          if (onProgress) {
            onProgress(fraction, token);
          }
        },
        cancellation);
  };
}

// Built on the first call and kept until the program ends; C++ makes this initialization happen
// once even when threads call together.
CleanupService& CleanupService::shared() {
  static CleanupService service(junkScanFunction(std::make_shared<JunkScanner>(
                                    JunkScanner::Environment::defaults(PlatformContext::shared()))),
                                PlatformContext::shared(), MainQueue::shared(),
                                NotificationCenter::shared());
  return service;
}

}  // namespace corvane
