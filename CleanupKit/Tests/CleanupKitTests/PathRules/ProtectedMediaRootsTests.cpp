/*
 * Checks which media libraries are protected from cleanup. list builds their paths from the home
 * in the context, and contains tells whether a path is one of them or lies inside one, following
 * links on both sides. The second test therefore needs real folders and links, while the first
 * works on path strings.
 */
#include <gtest/gtest.h>

#include <CleanupKit/PathRules/ProtectedMediaRoots.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(ProtectedMediaRootsTests, ListsTheSixLibrariesOfTheContextsHome) {
  const std::vector<std::string> roots =
      ProtectedMediaRoots::list(PlatformContext::forHome("/home/me"));
  EXPECT_EQ(roots, (std::vector<std::string>{
                       "/home/me/Music/Music",
                       "/home/me/Music/Music Library.musiclibrary",
                       "/home/me/Movies/TV",
                       "/home/me/Movies/Videos",
                       "/home/me/Pictures/Photos Library.photoslibrary",
                       "/home/me/Pictures/照片图库.photoslibrary",
                   }));
  // The size is in bytes: "/Pictures/" takes 10, the four Chinese characters 3 each in UTF-8, and
  // ".photoslibrary" 14, which makes 36.
  EXPECT_EQ(ProtectedMediaRoots::suffixes.back().size(), 36u);
}

TEST(ProtectedMediaRootsTests, ProtectsEachLibraryAndItsContentsButNotItsNeighbours) {
  const TemporaryDirectory root;
  const std::string home = root.makeFolder("home/me");
  const PlatformContext context = PlatformContext::forHome(home);
  const std::string photos = root.makeFolder("home/me/Pictures/Photos Library.photoslibrary");
  root.makeFolder("home/me/Music/Music/Media");
  root.makeFolder("home/me/Pictures/照片图库.photoslibrary/originals");
  // A library moved to another place and linked back protects its new place.
  const std::string moved = root.makeFolder("external/Videos");
  root.makeFolder("home/me/Movies");
  root.makeLink("home/me/Movies/Videos", moved);
  // A path that reaches a library through a link elsewhere.
  root.makeLink("shortcut", photos);
  struct Case {
    std::string path;
    bool expected;
  };
  // "Movies/TV" is never created here, yet a path below it is protected, so a library need not
  // exist. "MusicX" and "TV2" fail because whole components must match, and "music/music" because
  // case counts. A folder that merely holds a library, such as "Music" or "external", is not
  // protected, nor is the same layout outside the context's home.
  for (const auto& [path, expected] : std::vector<Case>{
           {home + "/Music/Music", true},
           {home + "/Music/Music/", true},
           {home + "/Music/Music/Media/song.m4a", true},
           {home + "/Music/Music Library.musiclibrary", true},
           {home + "/Movies/TV/show", true},
           {home + "/Pictures/照片图库.photoslibrary/originals", true},
           {root / "shortcut/database", true},
           {moved + "/clip.mov", true},
           {home + "/Movies/Videos/clip.mov", true},
           {home + "/Music/MusicX", false},
           {home + "/Music/Music Library.musiclibraryX", false},
           {home + "/Music", false},
           {home + "/Movies/TV2", false},
           {home + "/music/music", false},
           {home + "/Pictures/照片图库.Photoslibrary", false},
           {home + "/Pictures/照片图.photoslibrary", false},
           {root / "external", false},
           {root / "other/Music/Music", false},
       }) {
    EXPECT_EQ(ProtectedMediaRoots::contains(path, context), expected) << path;
  }
}

}  // namespace
}  // namespace corvane
