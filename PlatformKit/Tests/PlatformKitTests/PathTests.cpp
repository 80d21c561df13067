/*
 * Checks Path's functions on strings, mostly with tables of inputs and expected results. They
 * cover two ways of tidying a path, splitting and joining its parts, and testing whether one path
 * lies under another. The two tidying functions differ on relative paths: standardize makes them
 * absolute, while standardizingPath leaves them relative and expands a leading tilde.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Path.hpp>

namespace corvane {
namespace {

struct StandardizeCase {
  std::string input;
  std::string expected;
};

TEST(PathTests, StandardizeTidiesAbsolutePaths) {
  // A ".." at the root has nothing to remove and is dropped, so "/../a" is "/a". Empty input stays
  // empty and is not anchored at the working directory.
  const std::vector<StandardizeCase> cases = {
      {"/", "/"},
      {"/a/b/", "/a/b"},
      {"/a/./b", "/a/b"},
      {"/a//b///c", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/../a", "/a"},
      {"/a/..", "/"},
      {"/a/b/..", "/a"},
      {"/a/.", "/a"},
      {"//", "/"},
      {"/.", "/"},
      // Names that only begin with dots are ordinary parts.
      {"/a/.b/..c/...", "/a/.b/..c/..."},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(Path::standardize(input), expected) << input;
  }
}

TEST(PathTests, StandardizeAnchorsRelativePathsAtTheWorkingDirectory) {
  // The working directory differs between runs, so the checks look only at both ends of the
  // result.
  const std::string standardized = Path::standardize("some/../relative");
  ASSERT_TRUE(standardized.starts_with("/")) << standardized;
  EXPECT_TRUE(standardized.ends_with("/relative")) << standardized;
}

// The second argument is the home that "~" stands for. "~other" names another account's home and
// is left alone, and a leading ".." stays because no part before it can cancel it.
TEST(PathTests, StandardizingPathExpandsTildeAndKeepsRelativePathsRelative) {
  EXPECT_EQ(Path::standardizingPath("~", "/home/me"), "/home/me");
  EXPECT_EQ(Path::standardizingPath("~/Library//Caches/", "/home/me"), "/home/me/Library/Caches");
  EXPECT_EQ(Path::standardizingPath("~other/x", "/home/me"), "~other/x");
  EXPECT_EQ(Path::standardizingPath("../a/./b", "/home/me"), "../a/b");
}

TEST(PathTests, ComponentsAndJoins) {
  // An absolute path has "/" as its first part, which tells it from a relative one.
  EXPECT_EQ(Path::components("/a/b/"), (std::vector<std::string>{"/", "a", "b"}));
  EXPECT_EQ(Path::components("a//b"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Path::components(""), std::vector<std::string>{});

  EXPECT_EQ(Path::lastComponent("/a/b/"), "b");
  // The root is both its own last part and its own parent, so a loop that climbs parents must stop
  // there; a single relative name has an empty parent.
  EXPECT_EQ(Path::lastComponent("/"), "/");
  EXPECT_EQ(Path::deletingLastComponent("/a/b"), "/a");
  EXPECT_EQ(Path::deletingLastComponent("/a"), "/");
  EXPECT_EQ(Path::deletingLastComponent("/"), "/");
  EXPECT_EQ(Path::deletingLastComponent("a"), "");

  // Repeated and trailing slashes separate parts as one slash does.
  struct Split {
    std::string path;
    std::string last;
    std::string rest;
  };
  // Slashes inside the remainder are collapsed too: "//a///b/c" leaves "/a/b".
  for (const Split& split : std::vector<Split>{{"", "", ""},
                                               {"//", "/", "/"},
                                               {"a/", "a", ""},
                                               {"/a//", "a", "/"},
                                               {"/a//b//", "b", "/a"},
                                               {"//a///b/c", "c", "/a/b"},
                                               {"a//b/", "b", "a"},
                                               {"a/b//c", "c", "a/b"}}) {
    EXPECT_EQ(Path::lastComponent(split.path), split.last) << split.path;
    EXPECT_EQ(Path::deletingLastComponent(split.path), split.rest) << split.path;
  }

  EXPECT_EQ(Path::appendingComponent("/", "a"), "/a");
  EXPECT_EQ(Path::appendingComponent("/a/", "b"), "/a/b");
  EXPECT_EQ(Path::appendingComponent("", "a"), "a");
  // Slashes around the added part are removed, so an absolute-looking part is still joined below
  // the base.
  EXPECT_EQ(Path::appendingComponent("/a", "/b/"), "/a/b");
}

TEST(PathTests, EqualOrUnderEndsThePrefixAtASlash) {
  struct Case {
    std::string path;
    std::string root;
    bool equalOrUnder;
    bool strictlyUnder;
  };
  // "/ab" starts with the text "/a" but has no slash after it, so it is not under it, and case
  // counts. A root of "/" matches just itself: "/a" is not reported as under it.
  const std::vector<Case> cases = {
      {"/a", "/a", true, false},    {"/a/b", "/a", true, true},   {"/ab", "/a", false, false},
      {"/a b", "/a", false, false}, {"/A/b", "/a", false, false}, {"/", "/", true, false},
      {"/a", "/", false, false},
  };
  for (const auto& [path, root, equalOrUnder, strictlyUnder] : cases) {
    EXPECT_EQ(Path::isEqualOrUnder(path, root), equalOrUnder) << path << " vs " << root;
    EXPECT_EQ(Path::isStrictlyUnder(path, root), strictlyUnder) << path << " vs " << root;
  }
}

}  // namespace
}  // namespace corvane
