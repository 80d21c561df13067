#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/DiskUsage/Detail/InteractiveWalkScheduler.hpp>

namespace corvane {
namespace {

using Detail::DirTask;
using Detail::InteractiveWalkScheduler;

// A folder tree without files: folder i has the children listed under i; folder 0 is the root.
struct FolderTree {
  std::vector<std::vector<std::int64_t>> children{{}};
  std::vector<std::int64_t> depths{0};

  std::int64_t add(std::int64_t parent) {
    const auto folder = static_cast<std::int64_t>(depths.size());
    children[static_cast<std::size_t>(parent)].push_back(folder);
    children.emplace_back();
    depths.push_back(depths[static_cast<std::size_t>(parent)] + 1);
    return folder;
  }

  [[nodiscard]] std::vector<DirTask> tasksBelow(const DirTask& task) const {
    std::vector<DirTask> tasks;
    for (const std::int64_t child : children[static_cast<std::size_t>(task.recordIndex)]) {
      tasks.push_back(DirTask{child, "/" + std::to_string(child), task.depth + 1, {}});
    }
    return tasks;
  }

  // A random tree of `count` folders, with long chains below the shallow depth.
  static FolderTree random(std::size_t count, unsigned seed) {
    FolderTree tree;
    std::mt19937 random(seed);
    while (tree.depths.size() < count) {
      const auto parent = static_cast<std::int64_t>(random() % tree.depths.size());
      tree.add(parent);
    }
    return tree;
  }
};

DirTask rootTask() {
  return DirTask{0, "/", 0, {}};
}

TEST(InteractiveWalkSchedulerTests, OneWorkerListsBreadthFirstNearTheRootAndDepthFirstBelow) {
  // Depth:  0   1   2   3   4   5    6
  //         0 ─ 1 ─ 3 ─ 5 ─ 7 ─ 9 ─ 11
  //         │           └ 8 ─ 10
  //         └ 2 ─ 4 ─ 6
  FolderTree tree;
  for (const std::int64_t parent : {0, 0, 1, 2, 3, 4, 5, 5, 7, 8, 9}) {
    tree.add(parent);
  }
  InteractiveWalkScheduler scheduler(1, rootTask(), [] { return false; });
  std::vector<std::int64_t> order;
  while (std::optional<DirTask> task = scheduler.nextTask(0)) {
    order.push_back(task->recordIndex);
    std::vector<DirTask> made = tree.tasksBelow(*task);
    scheduler.finishTask(0, made);
    EXPECT_TRUE(made.empty());
  }
  // Depths 0 to 4 first in, first out; below, the folder found last first.
  EXPECT_EQ(order, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 11}));
  EXPECT_FALSE(scheduler.wasCancelled());
}

// Runs one thread per worker of `scheduler` over `tree`, each finishing a task after `work`;
// gives how often each folder was handed out.
std::vector<int> walk(InteractiveWalkScheduler& scheduler, std::size_t workers,
                      const FolderTree& tree, const std::function<void()>& work) {
  std::vector<std::atomic<int>> handed(tree.depths.size());
  std::vector<std::thread> threads;
  for (std::size_t worker = 0; worker < workers; ++worker) {
    threads.emplace_back([&, worker] {
      while (std::optional<DirTask> task = scheduler.nextTask(worker)) {
        ++handed[static_cast<std::size_t>(task->recordIndex)];
        work();
        std::vector<DirTask> made = tree.tasksBelow(*task);
        scheduler.finishTask(worker, made);
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  std::vector<int> counts;
  for (const std::atomic<int>& count : handed) {
    counts.push_back(count.load());
  }
  return counts;
}

TEST(InteractiveWalkSchedulerTests, EveryFolderIsHandedOutOnceWhateverTheShape) {
  struct Case {
    const char* name;
    FolderTree tree;
    std::size_t workers;
    std::chrono::microseconds pause;
  };
  FolderTree chain;
  for (std::int64_t folder = 0; folder < 300; ++folder) {
    chain.add(folder);
  }
  FolderTree wide;
  for (int folder = 0; folder < 3000; ++folder) {
    wide.add(0);
  }
  const Case cases[] = {
      // Workers sleep most of the time: one folder at a time is ever queued.
      {"one long chain", chain, 8, std::chrono::microseconds(20)},
      // Every worker takes from the root's queue.
      {"one wide folder", wide, 8, std::chrono::microseconds(0)},
      {"random, fast", FolderTree::random(20'000, 7), 8, std::chrono::microseconds(0)},
      // Slow folders keep the others waiting and stealing.
      {"random, slow", FolderTree::random(2'000, 11), 6, std::chrono::microseconds(200)},
      {"more workers than folders", FolderTree::random(3, 5), 8, std::chrono::microseconds(0)},
  };
  for (const Case& test : cases) {
    InteractiveWalkScheduler scheduler(test.workers, rootTask(), [] { return false; });
    const std::vector<int> handed =
        walk(scheduler, test.workers, test.tree, [&] { std::this_thread::sleep_for(test.pause); });
    for (std::size_t folder = 0; folder < handed.size(); ++folder) {
      ASSERT_EQ(handed[folder], 1) << test.name << ": folder " << folder;
    }
    EXPECT_FALSE(scheduler.wasCancelled()) << test.name;
  }
}

TEST(InteractiveWalkSchedulerTests, CancellationEndsEveryWorkerWhileFoldersAreQueued) {
  const FolderTree tree = FolderTree::random(5'000, 3);
  constexpr std::size_t workers = 4;
  std::atomic<int> listed = 0;
  InteractiveWalkScheduler scheduler(workers, rootTask(), [&] { return listed.load() >= 200; });
  const std::vector<int> handed = walk(scheduler, workers, tree, [&] {
    ++listed;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  });
  EXPECT_TRUE(scheduler.wasCancelled());
  // Each worker finishes at most the folder it holds when another sees the cancellation.
  EXPECT_LT(listed.load(), 200 + static_cast<int>(workers));
  EXPECT_EQ(std::count(handed.begin(), handed.end(), 0),
            static_cast<std::ptrdiff_t>(tree.depths.size()) - listed.load());
}

}  // namespace
}  // namespace corvane
