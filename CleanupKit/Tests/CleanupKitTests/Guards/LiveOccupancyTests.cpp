// The Trash run's own look at the process table for temporary entries: taken afresh when a run
// begins, kept for a short interval across the entries it moves, and taken again after it, read
// from the real /proc with helper processes that take an entry after the scan.
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <CleanupKit/Guards/LiveOccupancy.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "GuardTestSupport.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;

class LiveOccupancyTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  PlatformContext context = [this] {
    PlatformContext machine = PlatformContext::forHome(root.makeFolder("home"), root / "system",
                                                       root.makeFolder("system/var/folders/T"));
    machine.clock = clock;
    return machine;
  }();
  const std::string held = std::string(LiveOccupancy::temporaryEntryHeld);
};

TEST_F(LiveOccupancyTests, OneReadingServesAnIntervalAndTheNextSeesWhatStartedSince) {
  root.writeFile("system/tmp/build/object.o", "x");
  root.writeFile("system/var/tmp/cores/core.1", "x");
  const std::string build = root / "system/tmp/build";
  const std::string cores = root / "system/var/tmp/cores";
  const LiveOccupancy::Check run = LiveOccupancy::live(context);
  EXPECT_EQ(run(build), std::nullopt);

  // A compiler starts on the build after the run read the table.
  const std::optional<HelperProcess> compiler = holdOpen(build + "/object.o");
  const std::optional<HelperProcess> debugger = holdOpen(cores + "/core.1");
  ASSERT_TRUE(compiler && debugger);
  EXPECT_EQ(run(cores), std::nullopt) << "the interval's reading answers every entry";
  EXPECT_EQ(LiveOccupancy::live(context)(build), held) << "a later run reads afresh";
  EXPECT_EQ(LiveOccupancy::live(context, "/proc", Clock::Duration::zero())(cores), held)
      << "no interval: a reading per entry";
  clock->advance(LiveOccupancy::readingLifetime);
  EXPECT_EQ(run(cores), held) << "the next interval's reading";
  EXPECT_EQ(run(build), held);
  EXPECT_EQ(run(root / "home/.cache/build"), std::nullopt) << "no temporary entry";

  EXPECT_EQ(LiveOccupancy::live(context, root / "missing")(build),
            std::string(LiveOccupancy::temporaryEntryUnknown));
}

}  // namespace
}  // namespace corvane
