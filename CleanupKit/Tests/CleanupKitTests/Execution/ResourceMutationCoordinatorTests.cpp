/*
 * Checks the path leases that keep two cleanups from changing the same files at once. The overlap
 * rule is tried on plain texts first, then a coordinator hands out leases on paths in a real
 * temporary folder. The fixture tests mostly hold one lease and probe others through a helper that
 * gives each granted lease straight back, so probes do not block one another. Together they cover
 * conflicts by text and by file identity, the cleaning up of requested paths, release, and
 * requests racing from several threads.
 */
#include <atomic>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(ResourceMutationCoordinatorTests, OverlapComparesTheTextsExactlyAsGiven) {
  struct Case {
    std::string a;
    std::string b;
    bool overlaps;
  };
  for (const auto& [a, b, expected] : std::vector<Case>{
           {"/a/b", "/a/b", true},
           {"/a/b/c", "/a/b", true},
           {"/a", "/a/b", true},
           {"/a/bc", "/a/b", false},
           {"/a/c", "/a/b", false},
           {"/", "/anything", true},
           {"/anything", "/", true},
           {"/A/b", "/a/b", false},    // exact case
           {"/a/b/", "/a/b", true},    // "/a/b" followed by "/"
           {"/a/./b", "/a/b", false},  // not normalized
           {"Caches", "Caches", true},
           {"CachesOld", "Caches", false},
       }) {
    EXPECT_EQ(ResourceMutationCoordinator::overlaps(a, b), expected) << a << " | " << b;
    // The swapped call holds the rule to be symmetric: "/a" against "/a/b" must conflict whichever
    // of the two was leased first.
    EXPECT_EQ(ResourceMutationCoordinator::overlaps(b, a), expected) << b << " | " << a;
  }
}

class LeaseTests : public ::testing::Test {
 protected:
  // Only leases the test itself holds can refuse a probe, because a granted one is released before
  // the answer is returned.
  bool granted(const std::vector<std::string>& paths) {
    const std::optional<UUID> id = coordinator.acquire(paths);
    if (id) {
      coordinator.release(*id);
    }
    return id.has_value();
  }

  TemporaryDirectory root;
  ResourceMutationCoordinator coordinator;
};

TEST_F(LeaseTests, ALeaseOnAFolderRefusesItsAncestorsItselfAndItsContentButNotSiblings) {
  const std::optional<UUID> lease = coordinator.acquire({root / "a/b"});
  ASSERT_TRUE(lease);
  for (const std::string& refused : {root / "a", root / "a/b", root / "a/b/c", root.path()}) {
    EXPECT_FALSE(granted({refused})) << refused;
    // A request is granted whole or not at all: "a/c" is free on its own, as the next loop shows,
    // yet is refused beside a conflicting path.
    EXPECT_FALSE(granted({root / "a/c", refused})) << "one path of several: " << refused;
  }
  for (const std::string& allowed : {root / "a/bc", root / "a/c", root / "other"}) {
    EXPECT_TRUE(granted({allowed})) << allowed;
  }
  coordinator.release(*lease);
  EXPECT_TRUE(granted({root / "a/b/c"}));
}

TEST_F(LeaseTests, TheRootConflictsWithEveryLeaseAndEveryRequest) {
  const std::optional<UUID> everything = coordinator.acquire({"/"});
  ASSERT_TRUE(everything);
  EXPECT_FALSE(granted({root / "anything"}));
  EXPECT_FALSE(granted({"/"}));
  coordinator.release(*everything);

  const std::optional<UUID> one = coordinator.acquire({root / "one"});
  ASSERT_TRUE(one);
  EXPECT_FALSE(granted({"/"}));
}

TEST_F(LeaseTests, TheSameNodeUnderAnotherNameConflicts) {
  const std::string original = root.writeFile("left/data.bin", "x");
  const std::string hardLink = root / "right/other-name.bin";
  root.makeFolder("right");
  ASSERT_EQ(::link(original.c_str(), hardLink.c_str()), 0);
  root.makeFolder("real/folder");
  root.makeLink("alias", root / "real");

  const std::optional<UUID> lease = coordinator.acquire({original, root / "real/folder"});
  ASSERT_TRUE(lease);
  // One identity each for the file and the folder, as both exist when the lease is taken.
  EXPECT_EQ(coordinator.lease(*lease)->identities.size(), 2u);
  EXPECT_FALSE(granted({hardLink}));               // by identity: the texts do not overlap
  EXPECT_FALSE(granted({root / "alias/folder"}));  // resolved to the leased text
  EXPECT_TRUE(granted({root.writeFile("right/unrelated.bin", "x")}));
}

TEST_F(LeaseTests, OnlyAbsolutePathsAreLeasedNormalizedSortedAndOnce) {
  EXPECT_FALSE(coordinator.acquire({"relative", "a/b", "", "./x"}));
  EXPECT_FALSE(coordinator.acquire({}));
  EXPECT_EQ(coordinator.leaseCount(), 0u);

  root.makeFolder("real");
  root.makeLink("alias", root / "real");
  // Five requests leave three paths: "relative" is dropped, "zeta" and "zeta/" become one,
  // "x/../beta" becomes "beta", and "alias/missing" has its link resolved although its last part
  // does not exist.
  const std::optional<UUID> lease = coordinator.acquire(
      {root / "zeta", "relative", root / "alias/missing", root / "zeta/", root / "x/../beta"});
  ASSERT_TRUE(lease);
  EXPECT_EQ(coordinator.lease(*lease),
            (ResourceMutationCoordinator::Lease{
                .paths = {root / "beta", root / "real/missing", root / "zeta"},
                .identities = {},  // none of them exists
            }));
  EXPECT_FALSE(granted({root / "zeta/inside"}));  // missing paths still conflict by text
}

TEST_F(LeaseTests, ReleasingIsIdempotentAndScopedLeasesReleaseThemselves) {
  const std::optional<UUID> lease = coordinator.acquire({root / "a"});
  ASSERT_TRUE(lease);
  // Releasing an id that holds no lease must leave the existing lease alone.
  coordinator.release(UUID());
  EXPECT_EQ(coordinator.leaseCount(), 1u);
  coordinator.release(*lease);
  coordinator.release(*lease);
  EXPECT_EQ(coordinator.leaseCount(), 0u);
  {
    const std::optional<ResourceMutationCoordinator::ScopedLease> scoped =
        coordinator.acquireScoped({root / "a"});
    ASSERT_TRUE(scoped);
    EXPECT_TRUE(coordinator.lease(scoped->id()));
    EXPECT_FALSE(coordinator.acquireScoped({root / "a/b"}));
  }
  EXPECT_EQ(coordinator.leaseCount(), 0u);
}

TEST_F(LeaseTests, OverlappingRequestsFromManyThreadsNeverBothSucceed) {
  std::atomic<int> grantedCount = 0;
  std::vector<std::thread> threads;
  for (int index = 0; index < 16; ++index) {
    threads.emplace_back([&, index] {
      // Half ask for a folder, half for an item in it: every two requests overlap.
      if (coordinator.acquire({index % 2 ? root / "shared" : root / "shared/item"})) {
        ++grantedCount;
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(grantedCount, 1);
  EXPECT_EQ(coordinator.leaseCount(), 1u);
}

}  // namespace
}  // namespace corvane
