/*
 * Checks that NotificationCenter delivers a post to the observers of its name, on the posting
 * thread and before post returns, until their Connection is disconnected. The handlers write to
 * captured local variables without a lock, which works because delivery is synchronous.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/NotificationCenter.hpp>

namespace corvane {
namespace {

TEST(NotificationCenterTests, PostsSynchronouslyOnThePostingThreadWithUserInfo) {
  NotificationCenter center;
  std::vector<std::string> received;
  std::thread::id observedOn;
  const Connection observer = center.addObserver("changed", [&](const Notification& note) {
    observedOn = std::this_thread::get_id();
    received = note.value<std::vector<std::string>>("paths").value_or(std::vector<std::string>{});
    // The entry holds a vector of strings, so asking for an int yields no value, just as a key
    // that is absent does.
    EXPECT_FALSE(note.value<int>("paths").has_value());
    EXPECT_FALSE(note.value<int>("absent").has_value());
  });
  std::thread poster([&] {
    center.post("changed", {{"paths", std::vector<std::string>{"/a", "/b"}}});
    EXPECT_EQ(observedOn, std::this_thread::get_id());
    EXPECT_EQ(received, (std::vector<std::string>{"/a", "/b"}));
  });
  poster.join();
}

TEST(NotificationCenterTests, DeliversOnlyToObserversOfTheNameWhileConnected) {
  NotificationCenter center;
  int first = 0;
  int other = 0;
  Connection observer = center.addObserver("first", [&](const Notification&) { ++first; });
  const Connection otherObserver =
      center.addObserver("other", [&](const Notification&) { ++other; });
  center.post("first");
  center.post("nobody listens");
  // The post after this must not reach the handler, so the count stays at 1 after two posts of
  // "first".
  observer.disconnect();
  center.post("first");
  EXPECT_EQ(first, 1);
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace corvane
