// The chat body's view state on virtual time: the copied state's reset, the hover hand-over,
// the scroll bumps, and delayed work that never reaches a closed panel.
#include <QSignalSpy>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Views/Pogwell/Chat/PogwellChatBodyState.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

class PogwellChatBodyStateTests : public ::testing::Test {
 protected:
  // Copied texts land in copies, in order. The state comes as a unique_ptr so that a test can
  // destroy it while its tasks are still queued.
  std::unique_ptr<PogwellChatBodyState> makeState() {
    return std::make_unique<PogwellChatBodyState>(
        queue, [this](const QString& text) { copies.push_back(text); }, nullptr);
  }
  // Both steps are needed: moving the clock makes tasks due, and draining runs them on the test's
  // own thread.
  void advance(Clock::Duration by) {
    clock->advance(by);
    queue.drain();
  }

  // Declared before queue, which is built from it; members are initialised in declaration order.
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  std::vector<QString> copies;
};

TEST_F(PogwellChatBodyStateTests, TheCopiedStateEnds1Point2SecondsAfterTheFirstPress) {
  auto state = makeState();
  state->pressCopy("A", "first text");
  EXPECT_EQ(state->copiedMessageID(), "A");
  advance(600ms);
  // A second press on the same message copies again but does not restart the 1.2 s: the checks
  // below stand at 600 + 500 = 1100 ms and at 1200 ms.
  state->pressCopy("A", "first text");
  advance(500ms);
  EXPECT_EQ(state->copiedMessageID(), "A") << "1.1 s after the first press";
  advance(100ms);
  EXPECT_EQ(state->copiedMessageID(), "") << "1.2 s after the first press, not the second";
  advance(1s);
  EXPECT_EQ(state->copiedMessageID(), "");
  EXPECT_EQ(copies, (std::vector<QString>{"first text", "first text"}));
}

TEST_F(PogwellChatBodyStateTests, CopyingAnotherMessageLeavesTheFirstResetWithoutEffect) {
  auto state = makeState();
  state->pressCopy("A", "a");
  advance(1s);
  // A's reset is due at 1.2 s and B's at 2.2 s; the two advances that follow end exactly there.
  state->pressCopy("B", "b");
  advance(200ms);
  EXPECT_EQ(state->copiedMessageID(), "B") << "A's reset found B and left it";
  advance(1s);
  EXPECT_EQ(state->copiedMessageID(), "");
  state->copyText("menu copy");
  EXPECT_EQ(state->copiedMessageID(), "") << "the menu's copy shows no copied state";
  EXPECT_EQ(copies.back(), "menu copy");
}

TEST_F(PogwellChatBodyStateTests, ALeaveClearsTheHoverOnlyWhileItNamesThatMessage) {
  auto state = makeState();
  state->hoverEntered("A");
  // The next bubble's enter arrives before the first one's leave.
  state->hoverEntered("B");
  state->hoverLeft("A");
  EXPECT_EQ(state->hoveredMessageID(), "B");
  state->hoverLeft("B");
  EXPECT_EQ(state->hoveredMessageID(), "");
}

TEST_F(PogwellChatBodyStateTests, EachBumpIsOneScrollAtItsOwnTime) {
  auto state = makeState();
  QSignalSpy scrolls(state.get(), &PogwellChatBodyState::scrollTokenChanged);
  // Delays are in seconds. Two bumps share the 20 ms deadline and still count as two, so the token
  // reads 0 at 10 ms, 2 at 20 ms and 3 at 150 ms.
  state->bumpScroll(0.02);
  state->bumpScroll(0.15);
  state->bumpScroll(0.02);
  advance(10ms);
  EXPECT_EQ(state->scrollToken(), 0);
  advance(10ms);
  EXPECT_EQ(state->scrollToken(), 2);
  advance(130ms);
  EXPECT_EQ(state->scrollToken(), 3);
  EXPECT_EQ(scrolls.count(), 3);
}

TEST_F(PogwellChatBodyStateTests, NothingScheduledReachesAClosedPanel) {
  auto state = makeState();
  state->bumpScroll(0.05);
  state->pressCopy("A", "a");
  // The scroll is due at 50 ms and the copy reset at 1.2 s. The 2 s below pass both deadlines, so
  // a task that survived the state would run then.
  state.reset();
  advance(2s);
  EXPECT_EQ(queue.timeUntilNextTask(), std::nullopt) << "both tasks were cancelled";
}

}  // namespace
}  // namespace corvane
