// A Trash executor configuration for a fixture machine whose in-use guards see nothing running, so
// tests about moves and their bookkeeping never depend on the processes of the test machine.
#pragma once

#include <string>

#include <CleanupKit/Execution/TrashExecutor.hpp>

namespace corvane::testing {

// The live configuration for `context` with both guards answering idle for every question, the
// given lease table and notification centre.
inline TrashExecutor::Configuration quietTrashConfiguration(const PlatformContext& context,
                                                            ResourceMutationCoordinator& leases,
                                                            const NotificationCenter& center) {
  TrashExecutor::Configuration configuration = TrashExecutor::Configuration::live(context);
  configuration.browserCleanupGuard =
      BrowserCleanupGuard([](BrowserBrand) { return BrowserCleanupActivity::idle; },
                          [](const std::string&) { return BrowserCleanupActivity::idle; });
  configuration.aiToolCleanupGuard =
      AIToolCleanupGuard([](AITool) { return AIToolCleanupActivity::idle; },
                         [](const std::string&) { return AIToolCleanupActivity::idle; });
  configuration.coordinator = &leases;
  configuration.notificationCenter = &center;
  return configuration;
}

}  // namespace corvane::testing
