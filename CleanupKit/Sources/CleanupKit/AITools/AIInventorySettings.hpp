// What the conversation and worktree inventories take from their caller besides the home folder:
// the git program they run and the clock their time budgets run on.
#pragma once

#include <memory>
#include <string>

#include <PlatformKit/Clock.hpp>

namespace corvane {

struct AIInventorySettings {
  // The git program the worktree inventory runs for a read-only status.
  std::string gitPath = "/usr/bin/git";
  // The monotonic readings of the scan budgets; the system's clock when absent.
  std::shared_ptr<const Clock> clock;
};

}  // namespace corvane
