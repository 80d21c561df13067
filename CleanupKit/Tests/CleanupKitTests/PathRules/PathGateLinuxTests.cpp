// The gates over a Linux home: the XDG cache, config and data folders, user folders named in
// another language, the key and mail stores, and the places that are never junk.
#include <array>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/PathRules/PathGate.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::PathGateFixture;
using testing::TemporaryDirectory;

using Case = testing::GateCase;

// Gives each test a home already filled by SetUp with caches, settings, key and mail stores,
// packages, large files and links, so most tests only list paths with their expected verdicts. A
// test that needs another layout changes the context or adds links before asking.
class PathGateLinuxTests : public ::testing::Test {
 protected:
  // Declared first because the fixture is constructed from it.
  TemporaryDirectory root;
  PathGateFixture fixture{root};
  // The smallest size that qualifies as large, as the limit is inclusive.
  static constexpr std::uint64_t large = PathGate::largeFileThresholdBytes;

  void SetUp() override {
    // The localized name is set in addition to the usual one: packages are expected to pass both
    // here and in a plain Downloads folder.
    fixture.context.downloadsDirectory = fixture.homePath("Téléchargements");
    // Small files, so the size rule cannot accept them and the verdict has to come from their
    // place or name. The last entry makes folder.deb a folder, since control is written inside it.
    for (const std::string_view file : {".cache/thumbnails/large/a.png",
                                        ".config/google-chrome/Default/Cache/data_0",
                                        ".config/google-chrome/Default/Login Data",
                                        ".config/google-chrome/Default/Cookies",
                                        ".config/google-chrome-beta/Default/Cache/data_0",
                                        ".cache/microsoft-edge/Default/Cache/data_0",
                                        ".config/dconf/user",
                                        ".config/autostart/app.desktop",
                                        ".var/app/org.example.App/cache/blob",
                                        ".var/app/org.example.App/config/settings.ini",
                                        ".var/app/org.example.App/data/notes.db",
                                        "snap/example/common/.cache/blob",
                                        "snap/example/31/.cache/blob",
                                        "snap/example/31/.config/settings",
                                        "elsewhere/cache/blob",
                                        ".local/share/keyrings/login.keyring",
                                        ".local/share/evolution/mail/local/inbox",
                                        ".local/share/geary/account/geary.db",
                                        ".thunderbird/profile.default/ImapMail/inbox",
                                        ".pki/nssdb/cert9.db",
                                        ".local/share/xorg/Xorg.0.log",
                                        ".local/share/pnpm/store/v3/files/00/blob",
                                        ".local/share/recently-used.xbel",
                                        "Videos/small.mkv",
                                        "Téléchargements/tool.deb",
                                        "Téléchargements/TOOL.RPM",
                                        "Downloads/App.flatpak",
                                        "Téléchargements/app.AppImage",
                                        "Téléchargements/jest.snap",
                                        "Téléchargements/App.flatpakref",
                                        "Téléchargements/src.tar.gz",
                                        "Téléchargements/setup.run",
                                        "Téléchargements/report.txt",
                                        "Téléchargements/folder.deb/control"}) {
      // The view is copied into a string first because a character literal and a string_view
      // cannot be joined with plus.
      root.writeFile("home/" + std::string(file));
    }
    // These have the size to qualify as large. The game, film and disk image are expected to pass;
    // the others lie in stores or libraries that have to be refused in spite of their size.
    for (const std::string_view file :
         {".local/share/flatpak/repo/objects/big", ".local/share/containers/storage/big",
          ".local/share/game/big.pak", ".local/share/keyrings/big.keyring",
          ".local/share/rhythmbox/rhythmdb.xml", ".local/share/shotwell/data/photo.db",
          "Videos/film.mkv", "Téléchargements/disk.iso"}) {
      PathGateFixture::sparseFile(root / ("home/" + std::string(file)), large);
    }
    // The written path is in a cache and the resolved one in the key store, which must win.
    root.makeLink("home/.cache/keys", fixture.homePath(".local/share/keyrings"));
    // The target is a plain folder in the home, so an application folder cannot turn it into a
    // cache by linking to it.
    root.makeLink("home/.var/app/org.linked.App/cache", fixture.homePath("elsewhere/cache"));
    // A relative target, resolved beside the link, so current and 31 lead to the same files.
    root.makeLink("home/snap/example/current", "31");
    root.makeLink("home/Téléchargements/link.deb", fixture.homePath("Téléchargements/tool.deb"));
    // The machine's home folder has to exist, so that its refusal is not merely that of a missing
    // path.
    root.makeFolder("system/home");
  }

  void expectDecisions(const std::vector<Case>& cases) const { fixture.expectDecisions(cases); }

  [[nodiscard]] std::string home(std::string_view relative) const {
    return fixture.homePath(relative);
  }
};

TEST_F(PathGateLinuxTests, LinuxLocationsJoinTheirCounterpartsRules) {
  // Rows with false and then true are those that pass through the large-file or package rule, both
  // of which belong to the Trash gate. In the key store even big.keyring stays refused, so the
  // block is stronger than the size rule. Among packages, folder.deb fails because it is a folder
  // and link.deb because it is a link, although its target tool.deb passes.
  expectDecisions({
      // Caches, browser data, Xorg's log and pnpm's store are junk like their counterparts.
      {home(".cache"), true, true},
      {home(".cache/thumbnails/large/a.png"), true, true},
      {home(".config/google-chrome/Default/Cache/data_0"), true, true},
      {home(".config/google-chrome-beta/Default/Cache/data_0"), true, true},
      {home(".cache/microsoft-edge/Default/Cache/data_0"), true, true},
      {home(".local/share/xorg/Xorg.0.log"), true, true},
      {home(".local/share/pnpm/store/v3/files/00/blob"), true, true},
      // Credentials, settings and per-application containers never are.
      {home(".config/google-chrome/Default/Login Data"), false, false},
      {home(".config/google-chrome/Default/Cookies"), false, false},
      {home(".config/dconf/user"), false, false},
      {home(".config/autostart/app.desktop"), false, false},
      // A Flatpak's or snap's cache folders, reached without a link, are caches; the rest of
      // their folders is settings and data.
      {home(".var/app/org.example.App/cache/blob"), true, true},
      {home(".var/app/org.example.App/cache"), true, true},
      {home("snap/example/common/.cache/blob"), true, true},
      {home("snap/example/31/.cache"), true, true},
      {home(".var/app/org.example.App/config/settings.ini"), false, false},
      {home(".var/app/org.example.App/data/notes.db"), false, false},
      {home(".var/app/org.example.App"), false, false},
      {home(".var/app"), false, false},
      {home("snap/example/31/.config/settings"), false, false},
      {home("snap/example"), false, false},
      {home("snap/example/current/.cache/blob"), false, false},
      {home(".var/app/org.linked.App/cache/blob"), false, false},
      {home(".var/app/org.linked.App/cache"), false, false},
      {home(".local/share/recently-used.xbel"), false, false},
      // Key and mail stores, also through a link from the cache and also when large.
      {home(".local/share/keyrings/login.keyring"), false, false},
      {home(".local/share/keyrings/big.keyring"), false, false},
      {home(".cache/keys/login.keyring"), false, false},
      {home(".local/share/evolution/mail/local/inbox"), false, false},
      {home(".local/share/geary/account/geary.db"), false, false},
      {home(".thunderbird/profile.default/ImapMail/inbox"), false, false},
      {home(".pki/nssdb/cert9.db"), false, false},
      // Large files: in the user folders and the data folder, never in installed applications,
      // container storage or the music and photo libraries.
      {home(".local/share/game/big.pak"), false, true},
      {home("Videos/film.mkv"), false, true},
      {home("Videos/small.mkv"), false, false},
      {home("Téléchargements/disk.iso"), false, true},
      {home(".local/share/flatpak/repo/objects/big"), false, false},
      {home(".local/share/containers/storage/big"), false, false},
      {home(".local/share/rhythmbox/rhythmdb.xml"), false, false},
      {home(".local/share/shotwell/data/photo.db"), false, false},
      // Linux packages are regular files in the download folders, in any letter case.
      {home("Téléchargements/tool.deb"), false, true},
      {home("Téléchargements/TOOL.RPM"), false, true},
      {home("Downloads/App.flatpak"), false, true},
      {home("Téléchargements/folder.deb"), false, false},
      {home("Téléchargements/link.deb"), false, false},
      {home("Téléchargements/app.AppImage"), false, false},
      {home("Téléchargements/jest.snap"), false, false},
      {home("Téléchargements/App.flatpakref"), false, false},
      {home("Téléchargements/src.tar.gz"), false, false},
      {home("Téléchargements/setup.run"), false, false},
      {home("Téléchargements/report.txt"), false, false},
      // Whole folders of the user and the machine.
      {home(".config"), false, false},
      {home("Videos"), false, false},
      {home("Téléchargements"), false, false},
      {fixture.systemPath("/home"), false, false},
  });
}

TEST_F(PathGateLinuxTests, XdgFoldersElsewhereCarryTheirRulesWithThem) {
  // The three folders now lie outside the home. They have to be set before any verdict is asked
  // for, since the rules take these places from the context.
  fixture.context.cacheHome = root.makeFolder("xdg/cache");
  fixture.context.configHome = root.makeFolder("xdg/config");
  fixture.context.dataHome = root.makeFolder("xdg/data");
  // One sample for each kind of rule that has to move along: caches, browser data, settings, a key
  // store, a log, a package store and the Trash.
  for (const std::string_view file :
       {"cache/thumbnails/a.png", "config/google-chrome/Default/Cache/data_0",
        "config/google-chrome/Default/History", "config/dconf/user", "data/keyrings/login.keyring",
        "data/xorg/Xorg.0.log", "data/pnpm/store/v3/blob", "data/Trash/files/old.txt"}) {
    root.writeFile("xdg/" + std::string(file));
  }
  // Repeats the cache-to-keyring link of SetUp with both ends in the moved folders.
  root.makeLink("xdg/cache/keys", root / "xdg/data/keyrings");
  // What lies in the Trash may go, but the Trash folder itself is refused, just as a file in the
  // browser's folder may pass while the config folder around it does not.
  expectDecisions({
      {root / "xdg/cache", true, true},
      {root / "xdg/cache/thumbnails/a.png", true, true},
      {root / "xdg/config/google-chrome/Default/Cache/data_0", true, true},
      {root / "xdg/config/google-chrome/Default/History", true, true},
      {root / "xdg/data/xorg/Xorg.0.log", true, true},
      {root / "xdg/data/pnpm/store/v3/blob", true, true},
      {root / "xdg/data/Trash/files/old.txt", true, true},
      {root / "xdg/config", false, false},
      {root / "xdg/config/dconf/user", false, false},
      {root / "xdg/data/keyrings/login.keyring", false, false},
      {root / "xdg/cache/keys/login.keyring", false, false},
      {root / "xdg/data/Trash", false, false},
      // The home's own ".cache" stays a cache.
      {home(".cache/thumbnails/large/a.png"), true, true},
  });
}

TEST_F(PathGateLinuxTests, TheLinuxRowsOfThePublicTablesFollowTheirCounterpartsWhereThereAreAny) {
  // The first twelve rows are the fixed ones whose count the table test pins, so the comparison
  // below starts at index 12. The rows behind them depend on which stores exist on disk, which
  // SetUp decides by writing files into five of them.
  const std::vector<std::string> secret =
      PathGate::secretHardBlockPrefixes(std::nullopt, fixture.context);
  // keyrings, evolution, geary, .pki and .thunderbird exist here; kwalletd and local-mail do not.
  EXPECT_EQ(
      std::vector<std::string>(secret.begin() + 12, secret.end()),
      (std::vector<std::string>{home(".local/share/keyrings"), home(".local/share/evolution"),
                                home(".local/share/geary"), home(".pki"), home(".thunderbird")}));
  const std::vector<std::string> personal =
      PathGate::personalDataHardBlockPrefixes(std::nullopt, fixture.context);
  EXPECT_EQ(personal.back(), home("Téléchargements"));
  // Pins the total, so that a lost or doubled row shows up even when the last one is right.
  EXPECT_EQ(personal.size(), 6u);
  const std::vector<std::string> uninstall =
      PathGate::uninstallHardBlockPrefixes(std::nullopt, fixture.context);
  // The localized download folder closes this table too, so an uninstall is kept out of it as
  // well.
  EXPECT_EQ(uninstall.back(), home("Téléchargements"));
}

// Paths made up of the names found in settings, data, key and mail folders (and links between
// them), none of which names an allowed place: none may be scanned or moved.
TEST_F(PathGateLinuxTests, GeneratedPathsInSettingsDataKeyAndMailFoldersAreNeverAccepted) {
  // The links let a generated path jump from one protected folder to another, so that the written
  // form and the resolved form can lie under different bases.
  root.makeLink("home/.config/to-keyrings", home(".local/share/keyrings"));
  root.makeLink("home/.local/share/to-mail", home(".thunderbird"));
  // Opens the whole data folder from the settings: .config/to-data/keyrings resolves to
  // .local/share/keyrings.
  root.makeLink("home/.config/to-data", home(".local/share"));
  // A fixed seed repeats the same paths on every run with the same standard library, so a failure
  // can be reproduced. The distributions may map the numbers differently in another library.
  std::mt19937 random(20'250'301);
  // The two stores below .local/share are listed on their own so that more paths start deep inside
  // them.
  const std::array<std::string, 6> bases = {
      ".config",      ".local/share", ".local/share/keyrings", ".local/share/evolution",
      ".thunderbird", ".pki"};
  // Besides real names the list holds "..", "." and an empty word, which test the tidying of
  // paths: an empty word leaves a doubled slash. Two names, flatpak and containers, stand for
  // folders that SetUp filled with large files, so a refusal there cannot be put down to size.
  const std::array<std::string, 24> words = {"keyrings",
                                             "kwalletd",
                                             "evolution",
                                             "local-mail",
                                             "geary",
                                             "mail",
                                             "Default",
                                             "login.keyring",
                                             "dconf",
                                             "user",
                                             "autostart",
                                             "flatpak",
                                             "containers",
                                             "docker",
                                             "recently-used.xbel",
                                             "..",
                                             ".",
                                             "",
                                             "to-keyrings",
                                             "to-mail",
                                             "to-data",
                                             "ImapMail",
                                             "big.keyring",
                                             "cert9.db"};
  const auto pick = [&random](const auto& choices) {
    // Both bounds are inclusive, hence the minus one. The choices must not be empty, or the upper
    // bound would wrap around to a huge index.
    return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
  };
  int checked = 0;
  for (int index = 0; index < 1'000; ++index) {
    std::string path = home(pick(bases));
    // Zero is a valid depth and leaves the base folder itself as the path.
    const int depth = std::uniform_int_distribution<int>(0, 4)(random);
    for (int level = 0; level < depth; ++level) {
      path += "/" + pick(words);
    }
    // ".." may climb out into the home or the Trash: only what stays inside counts.
    const std::string lexical = PathGate::standardizeOnly(path);
    // Both forms are needed, because a link can move a path without a trace in its text:
    // .config/to-data is written below .config but resolves to .local/share.
    const std::string resolved = PathGate::normalize(path);
    // Called on the spot, so that the early returns can settle a constant. The path stays only if
    // both forms lie in one of the bases, though not necessarily the same one.
    const bool stays = [&] {
      for (const std::string& form : {lexical, resolved}) {
        bool inside = false;
        for (const std::string& base : bases) {
          inside = inside || Path::isEqualOrUnder(form, home(base));
        }
        // The Trash is left out because its contents may be accepted, and the data folder itself
        // is left out in both forms. A path of depth zero from .local/share is therefore skipped,
        // while one from .config is still checked.
        if (!inside || Path::isEqualOrUnder(form, home(".local/share/Trash")) ||
            form == home(".local/share")) {
          return false;
        }
      }
      return true;
    }();
    if (!stays) {
      continue;
    }
    // Counted only after the filter, so the total at the end tells how many paths really reached
    // the two gates.
    ++checked;
    // The original path is passed, not one of the two forms worked out above, so the gate has to
    // do its own tidying and link resolution.
    EXPECT_FALSE(PathGate::isSafeToTrash(path, std::nullopt, fixture.context)) << path;
    EXPECT_FALSE(PathGate::isPathAllowedForScan(path, std::nullopt, fixture.context)) << path;
  }
  // Most generated paths must stay inside, or the checks above prove little.
  EXPECT_GT(checked, 600);
}

}  // namespace
}  // namespace corvane
