/*
 * Checks how changed resource paths travel through a notification: publishing posts them as a
 * list, and a reader takes them out again. The tests use a notification center of their own, so
 * other observers are not involved.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/CleanupResourceEvents.hpp>

namespace corvane {
namespace {

// The observer writes to local variables without a lock, which works because it runs on the
// publishing thread before publish returns. The repeated "/b" must arrive once, after "/a".
TEST(CleanupResourceEventsTests, PublishPostsTheSortedDistinctPathsSynchronously) {
  NotificationCenter center;
  std::vector<std::vector<std::string>> received;
  std::thread::id observerThread;
  const Connection observation = center.addObserver(
      std::string(CleanupResourceEvents::didChange), [&](const Notification& notification) {
        observerThread = std::this_thread::get_id();
        received.push_back(CleanupResourceEvents::paths(notification));
        EXPECT_EQ(notification.userInfo.size(), 1u);
      });
  CleanupResourceEvents::publish({"/b", "/a", "/b"}, center);
  ASSERT_EQ(received.size(), 1u);  // delivered before publish returned
  EXPECT_EQ(received.front(), (std::vector<std::string>{"/a", "/b"}));
  EXPECT_EQ(observerThread, std::this_thread::get_id());

  CleanupResourceEvents::publish({}, center);
  EXPECT_EQ(received.size(), 1u);  // an empty list posts nothing
}

// The reader checks the name as well as the key: a foreign notification with a valid list gives
// nothing, and so does the right one without a list.
TEST(CleanupResourceEventsTests, PathsAreReadOnlyFromTheChangeNotification) {
  EXPECT_EQ(CleanupResourceEvents::didChange, "com.corvane.resourcesChanged");
  EXPECT_EQ(CleanupResourceEvents::pathsKey, "paths");
  const std::vector<std::string> changed = {"/x"};
  EXPECT_TRUE(CleanupResourceEvents::paths(Notification{"other", {{"paths", changed}}}).empty());
  EXPECT_TRUE(
      CleanupResourceEvents::paths(Notification{std::string(CleanupResourceEvents::didChange), {}})
          .empty());
  EXPECT_EQ(CleanupResourceEvents::paths(
                Notification{std::string(CleanupResourceEvents::didChange), {{"paths", changed}}}),
            changed);
}

}  // namespace
}  // namespace corvane
