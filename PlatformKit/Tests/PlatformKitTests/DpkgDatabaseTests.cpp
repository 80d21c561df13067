/*
 * Checks how dpkg's status file and its per-package file lists turn into a table of installed
 * packages and an index of path owners. One fixture text is used twice: parsed straight from
 * memory, then written to a temporary admin folder and read back together with list files. A
 * generated status file of 2000 records then runs the same reading at a larger size, and a table
 * of names tests the package name check, which needs no database.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/DpkgDatabase.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// Four records, of which three count as packages: "removed" is in the config-files state, so its
// program files are gone, while "halfway" is half-configured and still has them. The indented "
// Package: not-a-field" belongs to the description above it; a parser that trimmed lines before
// looking for fields would rename libc-bin.
constexpr std::string_view status =
    "Package: libc-bin\n"
    "Essential: yes\n"
    "Status: install ok installed\n"
    "Priority: required\n"
    "Installed-Size: 2000\n"
    "Architecture: amd64\n"
    "Version: 2.36-9\n"
    "Description: GNU C Library: Binaries\n"
    " This package contains utility programs\n"
    " Package: not-a-field\n"
    "\n"
    "Package: notes\n"
    "Status: install ok installed\n"
    "Priority: optional\n"
    "Installed-Size: 40\n"
    "Version: 1.2-3\n"
    "\n"
    "Package: removed\n"
    "Status: deinstall ok config-files\n"
    "Version: 0.1\n"
    "\n"
    "Package: halfway\n"
    "Status: install reinstreq half-configured\n"
    "Priority: important\n"
    "Installed-Size: nonsense\n";

TEST(DpkgDatabaseTests, ReadsThePackagesWhoseFilesAreOnDisk) {
  const std::vector<DebianPackage> packages = DpkgDatabase::parseStatus(status);
  ASSERT_EQ(packages.size(), 3U);
  EXPECT_EQ(packages[0], (DebianPackage{"libc-bin", "amd64", "2.36-9", 2000, "required", true}))
      << "continuation lines are no fields";
  EXPECT_TRUE(packages[0].isProtected());
  // The record has neither an Architecture nor an Essential field, so these stay an empty string
  // and false instead of making the record invalid.
  EXPECT_EQ(packages[1], (DebianPackage{"notes", "", "1.2-3", 40, "optional", false}));
  EXPECT_FALSE(packages[1].isProtected());
  EXPECT_EQ(packages[2].name, "halfway");
  // An Installed-Size that is no number counts as 0 and does not cost the package its place in the
  // list.
  EXPECT_EQ(packages[2].installedSizeKiB, 0U);
  EXPECT_TRUE(packages[2].isProtected()) << "priority important";
}

TEST(DpkgDatabaseTests, KnowsTheOwnersOfDesktopEntriesAndOptFolders) {
  const TemporaryDirectory admin;
  admin.writeFile("status", status);
  // A list names each folder on the way to a file, so "/opt" appears here too. Shared folders like
  // that must not gain an owner, while "/opt/notes" directly below must.
  admin.writeFile("info/notes.list",
                  "/.\n/usr\n/usr/share/applications/notes.desktop\n/usr/bin/notes\n"
                  "/opt\n/opt/notes\n/opt/notes/bin/notes\n");
  admin.writeFile("info/libc-bin:amd64.list", "/usr/share/applications/libc.desktop\n");
  admin.writeFile("info/removed.list", "/usr/share/applications/removed.desktop\n");
  const Result<DpkgDatabase> database = DpkgDatabase::read(admin.path());
  ASSERT_TRUE(database);
  EXPECT_EQ(database->packageCount(), 3U);
  EXPECT_EQ(database->ownerOf("/usr/share/applications/notes.desktop"), "notes");
  EXPECT_EQ(database->ownerOf("/usr/share/applications/libc.desktop"), "libc-bin")
      << "an architecture-qualified list belongs to its package";
  EXPECT_EQ(database->ownerOf("/opt/notes"), "notes");
  EXPECT_FALSE(database->ownerOf("/usr/share/applications/removed.desktop"))
      << "a package whose files are gone owns nothing";
  EXPECT_FALSE(database->ownerOf("/usr/bin/notes")) << "only the paths the catalog asks about";
  EXPECT_FALSE(database->ownerOf("/opt"));
  ASSERT_NE(database->package("notes"), nullptr);
  EXPECT_EQ(database->package("notes")->version, "1.2-3");

  // For a missing folder, read() gives a failed Result and current() a null pointer, so callers of
  // current() have to test the pointer.
  EXPECT_FALSE(DpkgDatabase::read(admin / "missing"));
  EXPECT_EQ(DpkgDatabase::current(admin / "missing"), nullptr);
  const std::shared_ptr<const DpkgDatabase> first = DpkgDatabase::current(admin.path());
  ASSERT_NE(first, nullptr);
  // Compares the pointers, not the contents: the second call must hand out the very object the
  // first one made.
  EXPECT_EQ(DpkgDatabase::current(admin.path()), first) << "unchanged: read once";
}

TEST(DpkgDatabaseTests, ReadsAStatusFileOfManyBlocksRecordByRecord) {
  // Records of a few hundred bytes each, so that many of them run across the blocks the file is
  // read in.
  const TemporaryDirectory admin;
  std::string text;
  // Each record takes 377 to 383 bytes, depending on the digits of its index, so the text comes to
  // roughly 760 KB.
  constexpr int count = 2000;
  for (int index = 0; index < count; ++index) {
    text += "Package: package" + std::to_string(index) +
            "\nStatus: install ok installed\nVersion: 1." + std::to_string(index) +
            "\nDescription: " + std::string(200, 'd') + "\n " + std::string(100, 'c') + "\n\n";
  }
  admin.writeFile("status", text);
  const Result<DpkgDatabase> database = DpkgDatabase::read(admin.path());
  ASSERT_TRUE(database);
  EXPECT_EQ(database->packageCount(), static_cast<std::size_t>(count));
  // The same text parsed in one piece must give the same count, so reading in blocks neither loses
  // nor doubles a record.
  EXPECT_EQ(DpkgDatabase::parseStatus(text).size(), static_cast<std::size_t>(count));
  // The version carries the same number as the name, so a record mixed up with its neighbour shows
  // up here even when the total is right.
  for (const int index : {0, 213, 214, 1999}) {
    const DebianPackage* package = database->package("package" + std::to_string(index));
    ASSERT_NE(package, nullptr) << index;
    EXPECT_EQ(package->version, "1." + std::to_string(index));
  }
}

TEST(DpkgDatabaseTests, PackageNamesFollowDpkgsRule) {
  // "a" fails for its length, as a name needs two characters, "Firefox" for its capital and "-x"
  // because a name starts with a letter or digit. Plus signs, dots and hyphens are fine further
  // in. "vim:amd64" is refused since the architecture is a qualifier and no part of the name.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"firefox-esr", true}, {"libstdc++6", true}, {"g++-12", true},     {"python3.11", true},
      {"a", false},          {"Firefox", false},   {"-x", false},        {"vim;rm -rf", false},
      {"vim vim", false},    {"$(id)", false},     {"vim:amd64", false},
  };
  for (const auto& [name, valid] : cases) {
    EXPECT_EQ(DpkgDatabase::isValidPackageName(name), valid) << name;
  }
}

}  // namespace
}  // namespace corvane
