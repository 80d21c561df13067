/*
 * Pins down PathGate's path helpers one at a time: tidying text, resolving links, matching folder
 * prefixes and recognising items in the Trash. Tests that need real links build them in a
 * temporary folder, while prefix matching works on plain strings whose paths need not exist.
 * Expected results of normalize are spelled from root as it stands, so root's own path must be
 * free of links.
 */
#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(PathGateTests, StandardizeOnlyTidiesTextAndLeavesLinks) {
  const TemporaryDirectory root;
  root.makeFolder("real");
  root.makeLink("alias", "real");
  // The "./" is dropped, "x/.." cancels out and the last slash goes, which leaves alias/y.
  // Resolving the link would give real/y instead.
  EXPECT_EQ(PathGate::standardizeOnly(root / "alias/./x/../y/"), root / "alias/y");
  EXPECT_EQ(PathGate::standardizeOnly(""), "");
}

TEST(PathGateTests, NormalizeResolvesLinksAlsoInTheExistingPartOfAMissingPath) {
  const TemporaryDirectory root;
  const std::string real = root.makeFolder("real/deep");
  root.makeLink("absolute", real);
  root.makeLink("relative", "real/deep");
  root.makeLink("real/deep/hop", "../deep");  // a relative link inside the resolved part
  root.makeLink("dangling", root / "nowhere/file");
  struct Case {
    std::string input;
    std::string expected;
  };
  // Parent steps are cancelled in the text before links are followed: absolute/../real becomes
  // real, whereas following absolute to real/deep first would end at real/real. For
  // relative/hop/missing, relative leads to real/deep, hop leads back there through ../deep, and
  // the missing part is appended unchanged.
  for (const auto& [input, expected] : std::vector<Case>{
           {root / "absolute", real},
           {root / "absolute/missing/child", real + "/missing/child"},
           {root / "relative/missing", real + "/missing"},
           {root / "relative/hop/missing", real + "/missing"},
           {root / "dangling", root / "nowhere/file"},
           {root / "absolute/../real", root / "real"},
           {root / "plain/missing", root / "plain/missing"},
       }) {
    EXPECT_EQ(PathGate::normalize(input), expected) << input;
  }
}

TEST(PathGateTests, ComponentPrefixesMatchCaseInsensitivelyAtComponentBoundaries) {
  const std::vector<std::string> prefixes = {"/Users/me/Library/Caches/", "/a/b"};
  struct Case {
    std::string path;
    bool expected;
  };
  // "/a/bc" begins with the characters of "/a/b", but its second component differs, so it does not
  // match. The slash that ends the first prefix must not count, or the Caches folder itself would
  // fail.
  for (const auto& [path, expected] : std::vector<Case>{
           {"/users/ME/library/caches", true},
           {"/Users/me/Library/Caches/App/x", true},
           {"/a/b", true},
           {"/A/B/c", true},
           {"/a/bc", false},
           {"/a", false},
           {"/a/b c", false},
       }) {
    EXPECT_EQ(PathGate::isUnderComponentPrefixes(path, prefixes), expected) << path;
  }
  EXPECT_FALSE(PathGate::isUnderComponentPrefixes("/a/b", {}));
}

TEST(PathGateTests, UserTrashHoldsOnlyTheEntriesBelowTheTrashFolderInExactCase) {
  const TemporaryDirectory root;
  const std::string home = root.makeFolder("home/me");
  root.makeFolder("home/me2");
  const PlatformContext context = PlatformContext::forHome(home);
  const std::string trash = root.makeFolder("home/me/.local/share/Trash/files");
  root.makeFolder("home/me/.local/share/Trash/info");
  root.makeLink("home/me/trash-link", trash);
  struct Case {
    std::string path;
    bool expected;
  };
  // Letter case counts here, unlike in the prefix test: Files is not files. The path through
  // trash-link passes because it resolves to a place below the files folder.
  for (const auto& [path, expected] : std::vector<Case>{
           {trash + "/old.txt", true},
           {trash + "/folder/inside", true},
           {home + "/trash-link/through-a-link", true},
           {trash, false},
           {home + "/.local/share/Trash", false},
           {home + "/.local/share/Trash/info/old.txt.trashinfo", false},
           {home + "/.local/share/Trash/Files/old.txt", false},
           {home + "/.local/share/Trash/files2/x", false},
           {root / "home/me2/.local/share/Trash/files/x", false},
       }) {
    EXPECT_EQ(PathGate::isUnderUserTrash(path, std::nullopt, context), expected) << path;
  }
  // Another user's home is judged by that home's Trash folder.
  EXPECT_TRUE(PathGate::isUnderUserTrash(root / "home/me2/.local/share/Trash/files/x",
                                         root / "home/me2", context));
}

}  // namespace
}  // namespace corvane
