// The folders Flatpak and Snap give each application in the home: which application a path
// belongs to, which of its folders are caches (real folders only, never a link such as a snap's
// "current"), and the names the desktop's entries give the applications.
#include <gtest/gtest.h>

#include <CleanupKit/Apps/SandboxedAppFolders.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using Kind = SandboxedApp::Kind;

// The checks work on path text: no folder is created here, so the answers come from the path and
// the given home alone.
TEST(SandboxedAppFoldersTests, APathBelongsToTheApplicationWhoseFolderHoldsIt) {
  const std::string home = "/home/me";
  // An owner of `std::nullopt` means no application holds the path, and such a path is never
  // expected to be in a cache.
  struct Case {
    std::string path;
    std::optional<SandboxedApp> owner;
    bool inCache;
  };
  const SandboxedApp maps{Kind::flatpak, "org.gnome.Maps"};
  const SandboxedApp spotify{Kind::snap, "spotify"};
  // Names match as whole components at a fixed depth, so `cache-old` and `data/cache` are not the
  // Flatpak cache, and dot segments are resolved first: `org.gnome.Maps/../org.x.Y/cache` belongs
  // to `org.x.Y`. A snap has one cache in `common` and one in each revision such as `72` or `x3`;
  // `current` has an owner but is no cache. `Maps` without a dot and the capitalised `Spotify` are
  // not accepted as identifiers.
  for (const Case& test : std::vector<Case>{
           {"/home/me/.var/app/org.gnome.Maps", maps, false},
           {"/home/me/.var/app/org.gnome.Maps/cache", maps, true},
           {"/home/me/.var/app/org.gnome.Maps/cache/tiles/1.png", maps, true},
           {"/home/me/.var/app/org.gnome.Maps/./cache/", maps, true},
           {"/home/me/.var/app/org.gnome.Maps/config", maps, false},
           {"/home/me/.var/app/org.gnome.Maps/data/cache", maps, false},
           {"/home/me/.var/app/org.gnome.Maps/cache-old", maps, false},
           {"/home/me/.var/app/Maps", std::nullopt, false},
           {"/home/me/.var/app", std::nullopt, false},
           {"/home/me/.var/app/org.gnome.Maps/../org.x.Y/cache",
            SandboxedApp{Kind::flatpak, "org.x.Y"}, true},
           {"/home/me/snap/spotify", spotify, false},
           {"/home/me/snap/spotify/common/.cache", spotify, true},
           {"/home/me/snap/spotify/common/.cache/data", spotify, true},
           {"/home/me/snap/spotify/72/.cache", spotify, true},
           {"/home/me/snap/spotify/x3/.cache", spotify, true},
           {"/home/me/snap/spotify/current/.cache", spotify, false},
           {"/home/me/snap/spotify/72/.config", spotify, false},
           {"/home/me/snap/spotify/common", spotify, false},
           {"/home/me/snap/Spotify/common/.cache", std::nullopt, false},
           {"/home/me/snap/spotify_beta/common/.cache", SandboxedApp{Kind::snap, "spotify_beta"},
            true},
           {"/home/other/snap/spotify/common/.cache", std::nullopt, false},
           {"/home/me/.cache/spotify", std::nullopt, false},
       }) {
    EXPECT_EQ(SandboxedAppFolders::owner(test.path, home), test.owner) << test.path;
    EXPECT_EQ(SandboxedAppFolders::isInCacheFolder(test.path, home), test.inCache) << test.path;
  }
  // The reverse direction: from an application back to its folder.
  EXPECT_EQ(SandboxedAppFolders::folderOf(spotify, home), "/home/me/snap/spotify");
}

// Unlike the path checks, listing depends on what is on disk, so each case is built in a temporary
// home.
TEST(SandboxedAppFoldersTests, OnlyRealCacheFoldersAreListed) {
  const TemporaryDirectory home;
  home.makeFolder(".var/app/org.gnome.Maps/cache");
  home.makeFolder(".var/app/org.gnome.Maps/config");
  home.makeFolder("elsewhere/cache");
  // The target exists and is a folder, so only the link itself can keep this cache out of the
  // list.
  home.makeLink(".var/app/org.example.Linked/cache", home / "elsewhere/cache");
  home.makeFolder("snap/spotify/common/.cache");
  home.makeFolder("snap/spotify/72/.cache");
  home.makeFolder("snap/spotify/9/.cache");
  home.makeFolder("snap/spotify/x1/.cache");
  // `notes` is neither `common` nor a revision such as `72` or `x1`, so its `.cache` must not be
  // listed.
  home.makeFolder("snap/spotify/notes/.cache");
  // If this link were followed, the cache of revision 72 would be listed twice.
  home.makeLink("snap/spotify/current", "72");
  home.makeFolder("snap/empty/common");
  home.makeLink("snap/linked", home / "elsewhere");

  EXPECT_EQ(SandboxedAppFolders::cacheFolders({Kind::flatpak, "org.gnome.Maps"}, home.path()),
            std::vector<std::string>{home / ".var/app/org.gnome.Maps/cache"});
  EXPECT_TRUE(SandboxedAppFolders::cacheFolders({Kind::flatpak, "org.example.Linked"}, home.path())
                  .empty());
  // The vectors are compared in order: `common` first, then the revisions sorted as text, which
  // puts `72` before `9`.
  EXPECT_EQ(SandboxedAppFolders::cacheFolders({Kind::snap, "spotify"}, home.path()),
            (std::vector<std::string>{
                home / "snap/spotify/common/.cache", home / "snap/spotify/72/.cache",
                home / "snap/spotify/9/.cache", home / "snap/spotify/x1/.cache"}));
  EXPECT_TRUE(SandboxedAppFolders::cacheFolders({Kind::snap, "empty"}, home.path()).empty());
  EXPECT_TRUE(SandboxedAppFolders::cacheFolders({Kind::snap, "linked"}, home.path()).empty());
  // A snap with no folder at all gives an empty list, not an error.
  EXPECT_TRUE(SandboxedAppFolders::cacheFolders({Kind::snap, "missing"}, home.path()).empty());
}

// Names are looked up per application, with a fallback taken from the identifier when no usable
// entry exists.
TEST(SandboxedAppFoldersTests, NamesComeFromTheDesktopEntriesOfEitherInstallation) {
  const TemporaryDirectory root;
  // The second argument stands in for the filesystem root, so the system entries below are written
  // under `system/var/lib`.
  PlatformContext context = PlatformContext::forHome(root.makeFolder("home"), root / "system");
  // The plain `Name` is expected below, not the `Name[de]` that follows it.
  root.writeFile("home/.local/share/flatpak/exports/share/applications/org.gnome.Maps.desktop",
                 "[Desktop Entry]\nType=Application\nName=Maps\nName[de]=Karten\n");
  root.writeFile("system/var/lib/flatpak/exports/share/applications/com.spotify.Client.desktop",
                 "[Desktop Entry]\nType=Application\nName=Spotify\n");
  root.writeFile("system/var/lib/flatpak/exports/share/applications/org.broken.App.desktop",
                 "not an entry");
  root.writeFile("system/var/lib/snapd/desktop/applications/vlc_vlc.desktop",
                 "[Desktop Entry]\nType=Application\nName=VLC media player\n");
  // Guards the match on the snap's name: the part before the underscore must equal it, so `vlcx`
  // must not answer for `vlc`.
  root.writeFile("system/var/lib/snapd/desktop/applications/vlcx_vlc.desktop",
                 "[Desktop Entry]\nType=Application\nName=Not VLC\n");
  const SandboxedAppNames names(context);

  EXPECT_EQ(names.of({Kind::flatpak, "org.gnome.Maps"}), "Maps");
  EXPECT_EQ(names.of({Kind::flatpak, "com.spotify.Client"}), "Spotify");
  // The entry exists but cannot be parsed, so the last dotted part of the identifier is used, just
  // as for an application with no entry.
  EXPECT_EQ(names.of({Kind::flatpak, "org.broken.App"}), "App");
  EXPECT_EQ(names.of({Kind::flatpak, "org.example.Unlisted"}), "Unlisted");
  EXPECT_EQ(names.of({Kind::snap, "vlc"}), "VLC media player");
  // `vl` is only a prefix of `vlc`, so no entry matches and the snap's own name is returned.
  EXPECT_EQ(names.of({Kind::snap, "vl"}), "vl");
}

}  // namespace
}  // namespace corvane
