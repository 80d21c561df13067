/*
 * Checks how PackageFolder tells a bundle from an ordinary folder, by the extension of its name or
 * else by the layout inside it. The layout tests build a temporary tree, open its root as a
 * descriptor and ask about a child by its name relative to that descriptor. The answer is an
 * optional bool, in which an empty value means that the folder could not be examined.
 */
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Junk/PackageFolder.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(PackageFolderTests, BundleExtensionsInAnyCase) {
  struct Case {
    const char* name;
    bool expected;
  };
  // The extension counts only at the very end and after a non-empty stem: "Foo.app.backup" ends in
  // another extension, and ".app" has nothing before the dot.
  for (const auto& [name, expected] : std::vector<Case>{{"Foo.app", true},
                                                        {"Foo.APP", true},
                                                        {"Kit.Framework", true},
                                                        {"Installer.mpkg", true},
                                                        {"Trip.photoslibrary", true},
                                                        {"Notes.rtfd", true},
                                                        {".app", false},
                                                        {"app", false},
                                                        {"Foo.apps", false},
                                                        {"Foo.app.backup", false},
                                                        {"Project", false}}) {
    EXPECT_EQ(PackageFolder::hasBundleExtension(name), expected) << name;
  }
}

TEST(PackageFolderTests, BundleLayoutNeedsARealContentsFolderWithInfoPlist) {
  const TemporaryDirectory tree;
  tree.writeFile("Tool/Contents/Info.plist", "<plist/>");
  tree.makeFolder("Plain");
  tree.makeFolder("OnlyContents/Contents");
  tree.writeFile("FileContents/Contents", "x");
  tree.writeFile("elsewhere/Info.plist", "<plist/>");
  // The target does hold an Info.plist, so a check that followed the link would wrongly answer
  // true for LinkedContents.
  tree.makeLink("LinkedContents/Contents", tree / "elsewhere");
  // This folder stays empty, so its true answer can only come from the name.
  tree.makeFolder("Extension.bundle");
  const UniqueFd folder(::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder);
  struct Case {
    const char* name;
    std::optional<bool> expected;
  };
  for (const auto& [name, expected] : std::vector<Case>{{"Tool", true},
                                                        {"Extension.bundle", true},
                                                        {"Plain", false},
                                                        {"OnlyContents", false},
                                                        {"FileContents", false},
                                                        {"LinkedContents", false}}) {
    EXPECT_EQ(PackageFolder::isPackage(folder.get(), name), expected) << name;
  }
}

TEST(PackageFolderTests, FolderThatCannotBeExaminedGivesNoAnswer) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to build a folder the unprivileged user cannot read";
  }
  const TemporaryDirectory tree = TemporaryDirectory::forUnprivilegedUser();
  tree.writeFile("Locked/Contents/Info.plist", "<plist/>");
  // Mode 0700 lets only the owner search Locked, so the child process can open the root but cannot
  // look up Contents below it.
  ASSERT_EQ(::chmod((tree / "Locked").c_str(), 0700), 0);
  // The child reports in text: each early return names the check that failed, and the empty string
  // at the end stands for success.
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    const UniqueFd folder(::open(tree.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
      return "cannot open the fixture";
    }
    // An empty answer differs from false, so a caller can tell "no package" from "could not find
    // out".
    if (PackageFolder::isPackage(folder.get(), "Locked").has_value()) {
      return "answered for a folder it cannot search";
    }
    // The name alone decides without looking inside.
    if (PackageFolder::isPackage(folder.get(), "Locked.app") != std::optional<bool>(true)) {
      return "a bundle name needs no look inside";
    }
    return {};
  }));
}

}  // namespace
}  // namespace corvane
