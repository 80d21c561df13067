/*
 * Checks how a list of paths is reduced to units that do not contain one another.
 * nonOverlappingPaths drops duplicates and paths inside another listed path, and returns the rest
 * sorted; unitKey gives the location by which a path is compared. Most of the care goes to
 * symbolic links, which count as items of their own and not as the folder they lead to.
 */
#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathReclaimDeduper.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using Paths = std::vector<std::string>;

TEST(PathReclaimDeduperTests, KeepsTheOutermostPathsInComponentOrder) {
  const TemporaryDirectory root;
  const std::string r = root.path();
  struct Case {
    std::string name;
    Paths input;
    Paths expected;
  };
  // Order goes by component, not by plain string. As strings, "/a b" falls between "/a" and "/a/c"
  // because a space sorts before a slash; by component, "/a/c" comes straight after the "/a" that
  // absorbs it.
  for (const auto& [name, input, expected] : std::vector<Case>{
           {"empty", {}, {}},
           {"root absorbs everything", {r + "/a", "/", r + "/b/c"}, {"/"}},
           {"duplicates merge", {r + "/a/", r + "/a", r + "/./a"}, {r + "/a"}},
           {"nested paths go", {r + "/a/c/d", r + "/a", r + "/a/c"}, {r + "/a"}},
           {"names sharing a prefix stay",
            {r + "/ab", r + "/a b", r + "/a/c", r + "/a"},
            {r + "/a", r + "/a b", r + "/ab"}},
           {"siblings of a nested path stay",
            {r + "/x/y", r + "/x/y/z", r + "/x/w"},
            {r + "/x/w", r + "/x/y"}},
       }) {
    EXPECT_EQ(PathReclaimDeduper::nonOverlappingPaths(input), expected) << name;
  }
}

TEST(PathReclaimDeduperTests, ALinkAndItsTargetStayTwoUnits) {
  const TemporaryDirectory root;
  const std::string target = root.makeFolder("target");
  root.writeFile("target/inside");
  root.makeLink("link", target);
  EXPECT_EQ(PathReclaimDeduper::nonOverlappingPaths({root / "link", target + "/inside"}),
            (Paths{root / "link", target + "/inside"}));
  EXPECT_EQ(PathReclaimDeduper::nonOverlappingPaths({target, root / "link"}),
            (Paths{root / "link", target}));
  // A path through the link is keyed by where it really is.
  EXPECT_EQ(PathReclaimDeduper::nonOverlappingPaths({root / "link/inside", target}),
            (Paths{target}));
}

// Keyed by its target, "loop" would stand for the whole Trash folder and absorb "a" and "b".
TEST(PathReclaimDeduperTests, ALinkInsideTheTrashPointingAtTheTrashHidesNoOtherItem) {
  const TemporaryDirectory root;
  const std::string trash = root.makeFolder("Trash/files");
  root.writeFile("Trash/files/a");
  root.writeFile("Trash/files/b");
  root.makeLink("Trash/files/loop", trash);
  EXPECT_EQ(PathReclaimDeduper::nonOverlappingPaths({trash + "/loop", trash + "/a", trash + "/b"}),
            (Paths{trash + "/a", trash + "/b", trash + "/loop"}));
}

TEST(PathReclaimDeduperTests, ALinkIsKeyedByItsResolvedFolderAndItsOwnName) {
  const TemporaryDirectory root;
  const std::string real = root.makeFolder("real");
  root.makeFolder("elsewhere");
  root.makeLink("alias", real);
  root.makeLink("real/link", root / "elsewhere");
  root.makeLink("real/dangling", root / "nowhere");
  struct Case {
    std::string path;
    std::string key;
  };
  // Only the parent is resolved and the last name is kept: "alias/link" becomes "real/link", not
  // "elsewhere". The last part may therefore dangle or be missing. The root has no parent and is
  // its own key.
  for (const auto& [path, key] : std::vector<Case>{
           {root / "alias/link", real + "/link"},
           {root / "alias/link/", real + "/link"},
           {root / "alias/dangling", real + "/dangling"},
           {root / "alias", root / "alias"},
           {root / "alias/missing", real + "/missing"},
           {"/", "/"},
       }) {
    EXPECT_EQ(PathReclaimDeduper::unitKey(path), key) << path;
  }
  // A link inside a selected folder moves with the folder.
  EXPECT_EQ(PathReclaimDeduper::nonOverlappingPaths({root / "alias/link", real}), (Paths{real}));
}

}  // namespace
}  // namespace corvane
