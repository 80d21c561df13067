/*
 * Checks how applications on a Linux desktop are found, classified, named and measured. Each
 * fixture test first writes packages, desktop entries, Flatpaks, snaps and AppImages below a
 * temporary root, then builds the sources and lists the applications from them. The listing leaves
 * sizes pending; a separate measuring step fills them in, and its totals are compared with the
 * rows of the uninstall preview. The last two tests need no machine and check how AppImages are
 * recognized by content and how their file names are taken apart.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Apps/LinuxAppCatalog.hpp>
#include <CleanupKit/Uninstall/ResidualPreview.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <CleanupTestSupport/LinuxAppFixture.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/UserFolders.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using namespace std::string_literals;
using testing::AppFixture;
using testing::DebianPackageSpec;
using testing::LinuxAppFixture;
using testing::TemporaryDirectory;

// Models one machine inside a temporary folder: home paths come from the machine fixture and
// system paths from the desktop fixture. Tests must write their files before they ask for the
// list.
class LinuxAppCatalogTests : public ::testing::Test {
 protected:
  [[nodiscard]] std::string home(std::string_view relative) const {
    return machine.homePath(relative);
  }
  [[nodiscard]] std::string data(std::string_view relative) const {
    return machine.context.dataHome + "/" + std::string(relative);
  }
  // Builds a new index on each call, so a test can change the language or the files and ask again
  // without state from an earlier list.
  [[nodiscard]] LinuxAppCatalog::Sources sources(std::vector<std::string> languages = {
                                                     "en"}) const {
    std::vector<std::string> folders = {
        data("applications"),
        desktop.system("/usr/local/share/applications"),
        desktop.system("/usr/share/applications"),
        data("flatpak/exports/share/applications"),
        desktop.system("/var/lib/flatpak/exports/share/applications"),
        desktop.system("/var/lib/snapd/desktop/applications"),
    };
    return {std::make_shared<DesktopEntryIndex>(std::move(folders),
                                                std::vector<std::string>{"/nonexistent"}),
            std::move(languages)};
  }
  [[nodiscard]] std::map<std::string, InstalledApp> byIdentifier(
      const LinuxAppCatalog::Sources& from) const {
    std::map<std::string, InstalledApp> apps;
    for (InstalledApp& app : LinuxAppCatalog::applications(from, {}, machine.context)) {
      // The second part of the result is false when the identifier is already in the map. An
      // application listed twice therefore fails the test under its own name instead of vanishing
      // behind the first.
      EXPECT_TRUE(apps.emplace(app.bundleIdentifier, app).second) << app.bundleIdentifier;
    }
    return apps;
  }

  // A package with a desktop entry and its program, and a folder under /opt.
  void installNotesPackage() const {
    // The recorded size of 40 KiB is what the size tests expect as 40 × 1024 = 40,960 bytes,
    // although the files written here are only a few bytes long.
    DebianPackageSpec notes{.name = "corvane-notes", .version = "1.2-3", .installedSizeKiB = 40};
    notes.files = {
        {"/usr/share/applications/notes.desktop",
         LinuxAppFixture::entry("Notes", "notes %U", "Name[zh_CN]=笔记\nIcon=notes\n")},
        {"/usr/bin/notes", "#!/bin/sh\n"},
        {"/opt/notes-data/readme", "x"},
    };
    desktop.installPackage(notes);
  }

  // Each fixture is built on the one before it, so this order of declaration is required.
  TemporaryDirectory root;
  AppFixture machine{root};
  LinuxAppFixture desktop{machine};
};

// Covers one application per kind of source, plus decoys that must not appear. What matters in
// each row is the path, because it names what removal moves: a package or a launcher is
// represented by its desktop entry, a program folder or AppImage by itself.
TEST_F(LinuxAppCatalogTests, EachApplicationCarriesItsSourceAndWhatRemovingItMoves) {
  installNotesPackage();
  const std::string usr = desktop.system("/usr/share/applications/");
  const std::string local = desktop.system("/usr/local/share/applications/");
  // Unowned /opt folder; an entry outside any package running a packaged /opt folder.
  AppFixture::allocatedFile(desktop.system("/opt/toolbox/bin/toolbox"), 10);
  ::chmod(desktop.system("/opt/toolbox/bin/toolbox").c_str(), 0755);
  // writeFile takes a path relative to the root, so the root and the slash after it are cut off
  // the absolute path.
  root.writeFile(usr.substr(root.path().size() + 1) + "toolbox.desktop",
                 LinuxAppFixture::entry("Toolbox", desktop.system("/opt/toolbox/bin/toolbox")));
  // No package owns this entry, yet the folder it runs from belongs to the notes package. Moving
  // that folder would damage the package, so the row below expects an unmanaged app that cannot be
  // trashed.
  root.writeFile(local.substr(root.path().size() + 1) + "local.desktop",
                 LinuxAppFixture::entry("Local", desktop.system("/opt/notes-data/run")));
  // Flatpaks: a user one, and a system export whose application is gone.
  desktop.deployFlatpak(data("flatpak"), "org.example.Maps", 4096, "3.2");
  // Only the exported entry is written here, with no deployed application behind it, so it must
  // not be listed.
  root.writeFile("system/var/lib/flatpak/exports/share/applications/org.example.Gone.desktop",
                 LinuxAppFixture::entry("Gone", "flatpak run org.example.Gone"));
  // The snap has both a revision, 29, and a version, 2.10; the list has to show the version.
  desktop.installSnap("hello", "29", 8192, "2.10");
  // Home installs: a program folder, a launcher of a system program, an integrated AppImage.
  AppFixture::allocatedFile(home(".local/opt/tool/bin/tool"), 10);
  ::chmod(home(".local/opt/tool/bin/tool").c_str(), 0755);
  // The program lies in tool/bin, but the expected path is the whole tool folder above it.
  root.writeFile("home/.local/share/applications/tool.desktop",
                 LinuxAppFixture::entry("Tool", home(".local/opt/tool/bin/tool")));
  // The program belongs to the system and not to this home, so only the launcher file itself can
  // be moved.
  root.writeFile("home/.local/share/applications/webapp.desktop",
                 LinuxAppFixture::entry("Web App", "/usr/bin/chromium --app=https://example.org"));
  LinuxAppFixture::writeAppImage(home("Applications/Editor.AppImage"), 4096);
  // The entry and the AppImage it starts are one application: it takes the identifier from the
  // entry and the path from the AppImage. A second listing for the file would break the count of
  // 11.
  root.writeFile("home/.local/share/applications/editor.desktop",
                 LinuxAppFixture::entry("Editor", home("Applications/Editor.AppImage")));
  // Loose AppImages: a real one, a text file and an ELF program without the AppImage magic.
  LinuxAppFixture::writeAppImage(home("Downloads/Obsidian-1.4.16-x86_64.AppImage"), 4096);
  // Name and executable bit both fit an AppImage, so only the content can rule this file out.
  root.writeFile("home/Downloads/Fake.AppImage", "#!/bin/sh\n", 0755);
  // The literal is split because E is a hex digit and would be read as part of the \x7f escape.
  // The length of 11 is given because the bytes contain zeros, at which a plain C string would
  // end.
  root.writeFile("home/.local/bin/plain",
                 std::string("\x7f"
                             "ELF\x02\x01\x01\x00\x00\x00\x00",
                             11),
                 0755);
  // The Downloads and Desktop folders under the names user-dirs.dirs gives them.
  const std::map<std::string, std::string> userDirs = UserFolders::parseUserDirs(
      "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n",
      machine.context.homeDirectory);
  // These have to be set before the list is built. Obsidian stays in the folder named Downloads
  // and is still expected, so the localized name adds a place to look and does not replace the
  // usual one.
  machine.context.downloadsDirectory = userDirs.at("XDG_DOWNLOAD_DIR");
  machine.context.desktopDirectory = userDirs.at("XDG_DESKTOP_DIR");
  LinuxAppFixture::writeAppImage(home("Téléchargements/Zettel-2.0.AppImage"), 4096);
  LinuxAppFixture::writeAppImage(home("Bureau/Drawing.AppImage"), 4096);

  const std::map<std::string, InstalledApp> apps = byIdentifier(sources());
  // With exactly 11 applications and the 11 identifiers checked below, nothing else can be in the
  // map: not the removed Flatpak, the script named Fake or the plain ELF program.
  ASSERT_EQ(apps.size(), 11U);
  // A dash as version means that none is known. The reference is the source's own name for the
  // application, such as the package name, the Flatpak ref or the snap name, and is empty where no
  // such source exists.
  struct Expected {
    std::string id;
    AppSourceKind kind;
    std::string path;
    std::string version;
    std::string reference;
    bool canTrash;
  };
  const std::vector<Expected> expected = {
      {"notes", AppSourceKind::debianPackage, usr + "notes.desktop", "1.2-3", "corvane-notes",
       true},
      {"toolbox", AppSourceKind::systemFolder, desktop.system("/opt/toolbox"), "—", "", true},
      {"local", AppSourceKind::unmanaged, local + "local.desktop", "—", "", false},
      {"org.example.Maps", AppSourceKind::flatpak, data("flatpak/app/org.example.Maps"), "3.2",
       "app/org.example.Maps/x86_64/stable", true},
      {"hello_hello", AppSourceKind::snap, desktop.system("/snap/hello"), "2.10", "hello", true},
      {"tool", AppSourceKind::homeInstall, home(".local/opt/tool"), "—", "", true},
      {"webapp", AppSourceKind::homeInstall, data("applications/webapp.desktop"), "—", "", true},
      {"editor", AppSourceKind::appImage, home("Applications/Editor.AppImage"), "—", "", true},
      {"Obsidian", AppSourceKind::appImage, home("Downloads/Obsidian-1.4.16-x86_64.AppImage"),
       "1.4.16", "", true},
      {"Zettel", AppSourceKind::appImage, home("Téléchargements/Zettel-2.0.AppImage"), "2.0", "",
       true},
      {"Drawing", AppSourceKind::appImage, home("Bureau/Drawing.AppImage"), "—", "", true},
  };
  for (const Expected& want : expected) {
    SCOPED_TRACE(want.id);
    ASSERT_TRUE(apps.contains(want.id));
    const InstalledApp& app = apps.at(want.id);
    EXPECT_EQ(app.source.kind, want.kind);
    EXPECT_EQ(app.path, want.path);
    EXPECT_EQ(app.version, want.version);
    EXPECT_EQ(app.source.reference, want.reference);
    EXPECT_EQ(app.canTrashAppBundle, want.canTrash);
    // Listing alone does not measure anything.
    EXPECT_EQ(app.sizeState, AppSizeState::pending);
  }
  EXPECT_EQ(apps.at("notes").name, "Notes");
  EXPECT_EQ(apps.at("notes").icon, "notes");
  EXPECT_EQ(apps.at("notes").source.desktopEntryPath, usr + "notes.desktop");
  EXPECT_EQ(apps.at("org.example.Maps").source.flatpakScope, FlatpakScope::user);
  EXPECT_EQ(apps.at("org.example.Maps").source.flatpakId, "org.example.Maps");
  // Unlike the path of the app, this one has no prefix of the temporary system folder.
  EXPECT_EQ(apps.at("hello_hello").iconFilePath(), "/snap/hello/current/icon.png");
  // The program is kept apart from the path: the path is the folder to move, this is the file that
  // runs.
  EXPECT_EQ(apps.at("tool").program, home(".local/opt/tool/bin/tool"));
}

// Puts entries with one defect or exclusion each into a single folder, next to links that lead in
// circles. The test also has to finish, which it would not if the walk followed those links
// without limit.
TEST_F(LinuxAppCatalogTests, BrokenEntriesAreLeftOutOrNamedSafelyAndNothingHangs) {
  const std::string folder = "system/usr/share/applications/";
  // The s suffix keeps the whole literal; as a C string it would end at its first byte, which is
  // zero.
  root.writeFile(folder + "garbage.desktop", "\x00\xff\x13[Desk\nType="s);
  root.writeFile(folder + "noexec.desktop", "[Desktop Entry]\nType=Application\nName=No Exec\n");
  // The entry is complete before the Comment of 2,097,152 characters, so its size is the reason to
  // leave it out.
  root.writeFile(folder + "huge.desktop", LinuxAppFixture::entry("Huge", "huge") +
                                              "Comment=" + std::string(2 * 1024 * 1024, 'x'));
  root.writeFile(folder + "latin1.desktop", LinuxAppFixture::entry("Caf\xe9", "cafe"));
  root.writeFile(folder + "hidden.desktop", LinuxAppFixture::entry("Hidden", "h", "Hidden=true\n"));
  root.writeFile(folder + "nodisplay.desktop",
                 LinuxAppFixture::entry("Quiet", "q", "NoDisplay=true\n"));
  root.writeFile(folder + "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=x\n");
  // The first link leads from loop back to the folder above it, and the second points at itself
  // and can never be resolved.
  root.makeLink(folder + "loop/again", "..");
  root.makeLink(folder + "self", "self");

  const std::map<std::string, InstalledApp> apps = byIdentifier(sources());
  std::vector<std::string> ids;
  for (const auto& [id, app] : apps) {
    ids.push_back(id);
  }
  // The map sorts by identifier, so this order is fixed. Comparing the whole list also proves that
  // the five other entries are absent; an entry without Exec is still listed.
  EXPECT_EQ(ids, (std::vector<std::string>{"latin1", "noexec"}));
  EXPECT_EQ(apps.at("latin1").name, "latin1") << "a Name that is not UTF-8 gives way to the id";
  EXPECT_EQ(apps.at("noexec").source.kind, AppSourceKind::unmanaged);
}

// The setting is written zh-CN while the key in the entry is Name[zh_CN], so the two spellings
// have to match each other.
TEST_F(LinuxAppCatalogTests, NamesFollowTheInterfaceLanguage) {
  installNotesPackage();
  EXPECT_EQ(byIdentifier(sources({"zh-CN"})).at("notes").name, "笔记");
  EXPECT_EQ(byIdentifier(sources({"en"})).at("notes").name, "Notes");
}

// The size on the list is what the source installed plus exactly the rows the preview shows.
TEST_F(LinuxAppCatalogTests, SizesAreWhatTheSourceInstalledPlusThePreviewsRows) {
  installNotesPackage();
  // The returned deployment folder leads to the installed program, whose allocated size is the
  // expected value below.
  const std::string deployment = desktop.deployFlatpak(data("flatpak"), "org.example.Maps", 81920);
  desktop.installSnap("hello", "29", 8192, "2.10");
  LinuxAppFixture::writeAppImage(home("Downloads/Obsidian-1.4.16.AppImage"), 12288);
  AppFixture::allocatedFile(home(".var/app/org.example.Maps/data/tiles"), 20000);
  AppFixture::allocatedFile(home(".config/org.example.Maps/settings"), 300);
  AppFixture::allocatedFile(home("snap/hello/common/state"), 700);
  AppFixture::allocatedFile(home(".config/notes/notes.conf"), 500);
  AppFixture::allocatedFile(home(".config/Obsidian/obsidian.json"), 900);
  // No listed application is connected with this file, so its 9,000 bytes would show up as an
  // error in any total.
  AppFixture::allocatedFile(home(".cache/unrelated/blob"), 9000);

  // The package's size comes from its record, 40 KiB, while the other three are taken from the
  // blocks their files occupy on disk.
  const std::map<std::string, std::uint64_t> installed = {
      {"notes", 40 * 1024},
      {"org.example.Maps", AppFixture::allocatedSize(deployment + "/files/bin/org.example.Maps")},
      {"hello_hello",
       AppFixture::allocatedSize(desktop.system("/var/lib/snapd/snaps/hello_29.snap"))},
      {"Obsidian", AppFixture::allocatedSize(home("Downloads/Obsidian-1.4.16.AppImage"))},
  };
  std::map<std::string, InstalledApp> apps = byIdentifier(sources());
  for (const auto& [id, bytes] : installed) {
    SCOPED_TRACE(id);
    InstalledApp& app = apps.at(id);
    // Fills in the app in place, so the state and sizes below are those of the map's own element.
    LinuxAppCatalog::measure(app, 8, SizeEnvironment::forContext(machine.context), {},
                             machine.context);
    EXPECT_EQ(app.sizeState, AppSizeState::measured);
    EXPECT_EQ(app.bytes, bytes);
    std::uint64_t previewTotal = 0;
    std::size_t dataRows = 0;
    // The preview has a row for the app besides those for its data. Adding all of them must give
    // the app's total, so the list and the preview cannot show different sizes for one
    // application.
    for (const ResidualItem& row : ResidualPreview::findResiduals(app, {}, machine.context)) {
      previewTotal += row.bytes;
      // The app's own row adds nothing here, so the count covers data rows alone.
      dataRows += row.path == app.path ? 0 : 1;
    }
    EXPECT_EQ(app.totalBytes(), previewTotal);
    EXPECT_GT(app.relatedBytes, 0U);
    EXPECT_GE(dataRows, 1U);
  }
  // The two files of 20,000 and 300 bytes lie in different folders and both belong to the app:
  // 20,300.
  EXPECT_EQ(apps.at("org.example.Maps").relatedBytes, 20300U) << "~/.var/app and ~/.config";
  EXPECT_EQ(apps.at("hello_hello").relatedBytes, 700U) << "~/snap/<name>";
}

// Desktop entries and bundles must come out of the same inventory call. Only presence is checked,
// because neither the order nor the rest of the list matters here.
TEST_F(LinuxAppCatalogTests, TheInventoryListsTheDesktopsApplicationsBesideBundles) {
  installNotesPackage();
  machine.makeApp(machine.homeApplications(), "Bundle.app", "com.example.bundle");
  const std::vector<InstalledApp> apps =
      AppInventory::fetchInstalledApps(true, false, {}, {}, machine.context);
  std::vector<std::string> ids;
  for (const InstalledApp& app : apps) {
    ids.push_back(app.bundleIdentifier);
  }
  EXPECT_NE(std::find(ids.begin(), ids.end(), "com.example.bundle"), ids.end());
  EXPECT_NE(std::find(ids.begin(), ids.end(), "notes"), ids.end());

  // Loading by the path of a desktop entry gives the same classification as the list, but already
  // measured. A path with no entry behind it gives no value.
  const std::optional<InstalledApp> loaded = AppInventory::loadApp(
      desktop.system("/usr/share/applications/notes.desktop"), true, 8, {}, machine.context);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->source.kind, AppSourceKind::debianPackage);
  EXPECT_EQ(loaded->bytes, 40U * 1024);
  EXPECT_EQ(loaded->sizeState, AppSizeState::measured);
  EXPECT_FALSE(AppInventory::loadApp(desktop.system("/usr/share/applications/none.desktop"), true,
                                     8, {}, machine.context));
}

// The mark is the letters AI at offset 8 followed by 1 or 2. Plain ELF files, a third type, a file
// that ends before the mark and a script that merely contains AI are all refused.
TEST(LinuxAppCatalogFileTests, AppImagesAreKnownByTheirMagicBytes) {
  const TemporaryDirectory root;
  LinuxAppFixture::writeAppImage(root / "type2", 64);
  const std::vector<std::pair<std::string, std::string>> others = {
      {"type1", std::string("\x7f"
                            "ELF\x02\x01\x01\x00"
                            "AI\x01",
                            11)},
      {"plain-elf", std::string("\x7f"
                                "ELF\x02\x01\x01\x00\x00\x00\x00",
                                11)},
      {"type3", std::string("\x7f"
                            "ELF\x02\x01\x01\x00"
                            "AI\x03",
                            11)},
      {"short", std::string("\x7f"
                            "ELF",
                            4)},
      {"script", "#!/bin/sh\necho AI\n"},
  };
  for (const auto& [name, content] : others) {
    root.writeFile(name, content, 0755);
  }
  // The link is refused although its target is accepted, and the folder is refused despite its
  // extension.
  root.makeLink("linked", "type2");
  root.makeFolder("folder.AppImage");
  EXPECT_TRUE(LinuxAppCatalog::isAppImage(root / "type2"));
  EXPECT_TRUE(LinuxAppCatalog::isAppImage(root / "type1"));
  for (const char* name :
       {"plain-elf", "type3", "short", "script", "linked", "folder.AppImage", "missing"}) {
    EXPECT_FALSE(LinuxAppCatalog::isAppImage(root / name)) << name;
  }
}

// The version starts at a part that begins with a digit, or with v and a digit; the architecture
// after it is dropped. Underscores inside the name stay, the extension may be in any case, and
// without a version the name is kept whole.
TEST(LinuxAppCatalogFileTests, AnAppImagesFileNameGivesItsNameAndVersion) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"Obsidian-1.4.16-x86_64.AppImage", "Obsidian", "1.4.16"},
      {"balenaEtcher-v1.18.11.AppImage", "balenaEtcher", "1.18.11"},
      {"Some_App_2.0.appimage", "Some_App", "2.0"},
      {"Kdenlive.AppImage", "Kdenlive", "—"},
      {"x-y-z", "x-y-z", "—"},
  };
  for (const auto& [file, name, version] : cases) {
    EXPECT_EQ(LinuxAppCatalog::appImageNameAndVersion(file), std::make_pair(name, version)) << file;
  }
}

}  // namespace
}  // namespace corvane
