// The first-run guide's state over preferences of the test's own: what a start restores for each
// stored state and installation identity, the steps forward and back, closing and replaying, the
// identity of an executable file, and the card's size in the overlay.
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/Guide/UsageGuideCard.hpp"
#include "Views/Guide/UsageGuideState.hpp"

namespace corvane {
namespace {

// Drives UsageGuideState over a preferences file in a temporary directory that each test gets
// anew. Most tests construct a state with a given identity, call its steps, and compare what it
// reports with what storedStep() and storedSeen() read back from the same preferences. A restart
// is played by constructing a second state over those preferences. Other tests take the identity
// from real files and check the card's size for given overlay sizes.
class UsageGuideStateTests : public ::testing::Test {
 protected:
  // A read without a value becomes nullopt, so a step that was never stored cannot pass for step
  // 0.
  [[nodiscard]] std::optional<std::int64_t> storedStep() const {
    const auto step = defaults.integer(UsageGuideState::stepKey);
    return step.hasValue() ? std::optional(step.value()) : std::nullopt;
  }
  [[nodiscard]] std::optional<bool> storedSeen() const {
    const auto seen = defaults.boolean(UsageGuideState::seenKey);
    return seen.hasValue() ? std::optional(seen.value()) : std::nullopt;
  }

  // Members are built in this order, and defaults needs both the directory and the notification
  // centre, so it has to stay last.
  testing::TemporaryDirectory root;
  NotificationCenter notifications;
  UserDefaults defaults{root / "defaults.json", notifications};
};

TEST_F(UsageGuideStateTests, AStartRestoresWhatTheStoredKeysAndTheIdentitySay) {
  // identity, step and seen are what the preferences hold before the start, with nullopt for an
  // absent key. given is the identity passed to the constructor, and writtenStep is what the step
  // key must hold afterwards.
  const struct {
    std::string name;
    std::optional<PropertyValue> identity;
    std::optional<PropertyValue> step;
    std::optional<PropertyValue> seen;
    std::optional<std::string> given;
    UsageGuideStep expectedStep;
    bool presented;
    std::int64_t writtenStep;
  } cases[] = {
      {"first start", std::nullopt, std::nullopt, std::nullopt, "1:2:3", UsageGuideStep::welcome,
       true, 0},
      {"same file, left at review", "1:2:3", std::int64_t{2}, false, "1:2:3",
       UsageGuideStep::review, true, 2},
      {"same file, finished", "1:2:3", std::int64_t{4}, true, "1:2:3", UsageGuideStep::ready, false,
       4},
      {"updated file, finished", "1:2:3", std::int64_t{4}, true, "1:2:4", UsageGuideStep::welcome,
       true, 0},
      {"identity stored as a number", std::int64_t{7}, std::int64_t{3}, true, "7",
       UsageGuideStep::welcome, true, 0},
      {"no identity: the keys stand", "1:2:3", std::int64_t{3}, true, std::nullopt,
       UsageGuideStep::setup, false, 3},
      {"step above the last", "1:2:3", std::int64_t{9}, false, "1:2:3", UsageGuideStep::ready, true,
       4},
      {"step below the first", "1:2:3", std::int64_t{-3}, false, "1:2:3", UsageGuideStep::welcome,
       true, 0},
      {"step stored as text", "1:2:3", "two", false, "1:2:3", UsageGuideStep::welcome, true, 0},
  };
  for (const auto& c : cases) {
    // All rows share one preferences file, so each key is set or removed for every row; otherwise
    // a value from the row before would leak in.
    for (const auto& [key, value] :
         {std::pair{UsageGuideState::installationIdentityKey, c.identity},
          std::pair{UsageGuideState::stepKey, c.step},
          std::pair{UsageGuideState::seenKey, c.seen}}) {
      if (value) {
        ASSERT_TRUE(defaults.set(key, *value).hasValue());
      } else {
        (void)defaults.remove(key);
      }
    }
    const UsageGuideState state(defaults, c.given);
    EXPECT_EQ(state.step(), c.expectedStep) << c.name;
    EXPECT_EQ(state.isPresented(), c.presented) << c.name;
    // The constructor also stores the step it settled on: 9 is restored and written back as 4, -3
    // as 0, and a step stored as text as 0.
    EXPECT_EQ(storedStep(), c.writtenStep) << c.name;
    if (c.given) {
      EXPECT_EQ(defaults.string(UsageGuideState::installationIdentityKey).valueOr(""), *c.given)
          << c.name;
    }
  }
}

TEST_F(UsageGuideStateTests, StepsForwardAndBackAreStoredAndTheLastFinishes) {
  UsageGuideState state(defaults, "1:2:3");
  int changes = 0;
  const Connection observer = state.changed().connect([&changes] { ++changes; });
  // Going back from the first step does nothing and announces nothing.
  state.back();
  EXPECT_EQ(state.step(), UsageGuideStep::welcome);
  EXPECT_EQ(changes, 0);
  // Four presses lead from step 0 to step 4, the last one.
  for (int press = 0; press < 4; ++press) {
    state.next();
  }
  EXPECT_EQ(state.step(), UsageGuideStep::ready);
  EXPECT_EQ(storedStep(), 4);
  state.back();
  EXPECT_EQ(state.step(), UsageGuideStep::setup);
  EXPECT_EQ(storedStep(), 3);
  // The first press returns from step 3 to 4. The second finds the last step, so it closes the
  // guide and stores it as seen while the step stays 4.
  state.next();
  state.next();
  EXPECT_FALSE(state.isPresented());
  EXPECT_EQ(state.step(), UsageGuideStep::ready);
  EXPECT_EQ(storedSeen(), true);
  EXPECT_EQ(storedStep(), 4);
  // Closed: neither step nor keys change.
  const int before = changes;
  state.next();
  state.back();
  EXPECT_EQ(state.step(), UsageGuideStep::ready);
  EXPECT_EQ(storedStep(), 4);
  EXPECT_EQ(changes, before);

  // A restart of the same file keeps it closed.
  const UsageGuideState restarted(defaults, "1:2:3");
  EXPECT_FALSE(restarted.isPresented());
  EXPECT_EQ(restarted.step(), UsageGuideStep::ready);
}

TEST_F(UsageGuideStateTests, SkipKeepsTheStepAndReplayStartsOver) {
  UsageGuideState state(defaults, "1:2:3");
  state.next();
  state.next();
  state.next();
  // Closing early at step 3 marks the guide as seen without moving the step to the end.
  state.closeAsSeen();
  EXPECT_FALSE(state.isPresented());
  EXPECT_EQ(state.step(), UsageGuideStep::setup);
  EXPECT_EQ(storedSeen(), true);
  EXPECT_FALSE(UsageGuideState(defaults, "1:2:3").isPresented());

  state.replay();
  EXPECT_TRUE(state.isPresented());
  EXPECT_EQ(state.step(), UsageGuideStep::welcome);
  EXPECT_EQ(storedStep(), 0);
  // Clearing the seen flag is what lets the next start present the guide, since the identity still
  // matches.
  EXPECT_EQ(storedSeen(), false);
  EXPECT_EQ(defaults.string(UsageGuideState::installationIdentityKey).valueOr(""), "1:2:3");
  // Quitting at once: the next start shows it again, from the start.
  const UsageGuideState restarted(defaults, "1:2:3");
  EXPECT_TRUE(restarted.isPresented());
  EXPECT_EQ(restarted.step(), UsageGuideStep::welcome);
}

TEST_F(UsageGuideStateTests, TheIdentityIsDeviceInodeAndTheBitsOfTheModificationTime) {
  // The third part is the 64-bit pattern of the double 1'700'000'000.0 printed as an integer, not
  // the number of seconds.
  EXPECT_EQ(UsageGuideState::installationIdentity(16777232, 4821337, 1'700'000'000.0),
            "16777232:4821337:4744917124793761792");

  const std::string path = root / "corvane";
  std::ofstream(path) << "program";
  // Access and modification time, in that order. Setting a whole second makes the file's time the
  // same double as above, so the same digits are expected.
  const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  const std::optional<std::string> identity = UsageGuideState::installationIdentity(path);
  EXPECT_EQ(identity, std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) +
                          ":4744917124793761792");

  // A replaced file is a new installation.
  const std::string replacement = path + ".new";
  // The replacement has the same content and time and sits in the same directory. It is created
  // while the first file still exists, so its inode differs, and that alone must change the
  // identity.
  std::ofstream(replacement) << "program";
  ASSERT_EQ(::utimensat(AT_FDCWD, replacement.c_str(), times, 0), 0);
  ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);
  EXPECT_NE(UsageGuideState::installationIdentity(path), identity);

  EXPECT_EQ(UsageGuideState::installationIdentity(root / "missing"), std::nullopt);
  EXPECT_TRUE(UsageGuideState::currentInstallationIdentity().has_value());
}

TEST(UsageGuideCardTests, TheCardKeepsItsMarginsAndItsLimits) {
  // The cases show 40 taken off each side, with limits of 600 by 480 and never below 0: 500 by 400
  // gives 460 by 360, and a height of 30 gives 0, not -10. The flag follows the height: 559 sets
  // it, while 560 leaves it clear even at a width of 20.
  const struct {
    double width, height;
    UsageGuideCard card;
  } cases[] = {
      {1000, 800, {600, 480, false}}, {500, 400, {460, 360, true}}, {500, 30, {460, 0, true}},
      {20, 560, {0, 480, false}},     {640, 559, {600, 480, true}},
  };
  for (const auto& [width, height, card] : cases) {
    EXPECT_EQ(UsageGuideCard::in(width, height), card) << width << " x " << height;
  }
}

}  // namespace
}  // namespace corvane
