/*
 * Tests desktop entries at two levels: reading one entry's text, its Exec value and its program,
 * then the index that finds entries across folders. The fixture writes real files below a
 * temporary folder, with a user folder ahead of a system folder and `bin` as the search path for
 * bare program names. The index builds itself on lookup and again once a folder's time has
 * changed, so two tests set that time by hand. The last test computes folder lists from strings
 * alone.
 */
#include <fcntl.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/DesktopEntry.hpp>
#include <PlatformKit/DesktopEntryIndex.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using Arguments = std::vector<std::string>;

TEST(DesktopEntryTests, ReadsTheDesktopEntryGroupOnly) {
  // Several cases share this text: blanks around the equals sign, an `\s` escape, a repeated Name,
  // and a later group whose Hidden=true would count if groups ran together.
  const auto entry = DesktopEntry::parse(
      "# a comment\n"
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name = Text\\sEditor\n"
      "Name[zh_CN]=文本编辑器\n"
      "Name[de]=Texteditor\n"
      "Exec=gedit %U\n"
      "NoDisplay=true\n"
      "Icon=accessories-text-editor\n"
      "Name=Second Name\n"
      "\n"
      "[Desktop Action new-window]\n"
      "Name=New Window\n"
      "Exec=gedit --new-window\n"
      "Hidden=true\n",
      "org.gnome.gedit", "/apps/org.gnome.gedit.desktop");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->id, "org.gnome.gedit");
  EXPECT_EQ(entry->path, "/apps/org.gnome.gedit.desktop");
  EXPECT_EQ(entry->type, "Application");
  EXPECT_EQ(entry->name, "Text Editor") << "escapes undone, the first value counts";
  EXPECT_EQ(entry->exec, (Arguments{"gedit", "%U"}));
  EXPECT_TRUE(entry->noDisplay);
  EXPECT_FALSE(entry->hidden) << "keys of later groups do not count";
  // Invisible because of NoDisplay alone, as `hidden` has just been shown to be false.
  EXPECT_FALSE(entry->isVisible());
  EXPECT_EQ(entry->icon, "accessories-text-editor");

  // The tag's hyphen has to match the underscore of `Name[zh_CN]`.
  EXPECT_EQ(entry->localizedName({"zh-CN"}), "文本编辑器");
  // "de-AT" is shortened to "de" before the next preferred language is tried; otherwise the
  // Chinese name would win here.
  EXPECT_EQ(entry->localizedName({"de-AT", "zh-CN"}), "Texteditor") << "language without region";
  EXPECT_EQ(entry->localizedName({"fr"}), "Text Editor");
  EXPECT_EQ(entry->localizedName({}), "Text Editor");
}

TEST(DesktopEntryTests, FilesWithoutTheGroupTypeOrNameAreNoEntries) {
  // One obstacle per text: no group header, no Type, no Name, and complete keys under the wrong
  // group.
  EXPECT_FALSE(DesktopEntry::parse("Type=Application\nName=X\n", "x", "/x.desktop"));
  EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nName=X\n", "x", "/x.desktop"));
  EXPECT_FALSE(DesktopEntry::parse("[Desktop Entry]\nType=Application\n", "x", "/x.desktop"));
  EXPECT_FALSE(DesktopEntry::parse("[Other]\nType=Application\nName=X\n", "x", "/x.desktop"));
}

TEST(DesktopEntryTests, SplitsExecValuesAsTheSpecificationQuotesThem) {
  // Escapes are undone twice, first those of the file's strings, then those inside quotes: `\\"`
  // becomes `\"` and then `"`, and `a\\\\b` becomes `a\\b` and then `a\b`. Field codes such as %f
  // stay in the list as they are. An unclosed quote gives no list at all, while an empty value
  // gives an empty one.
  const std::vector<std::pair<std::string, std::optional<Arguments>>> cases = {
      {"app --flag %f", Arguments{"app", "--flag", "%f"}},
      {"  app   two  ", Arguments{"app", "two"}},
      {R"("/opt/My App/run" %U)", Arguments{"/opt/My App/run", "%U"}},
      {R"(app "say \\"hi\\"" "\\$HOME" "a\\\\b")",
       Arguments{"app", R"(say "hi")", "$HOME", R"(a\b)"}},
      {R"(app\sname x)", Arguments{"app", "name", "x"}},  // \s is a blank, and blanks separate
      {R"("app\sname" x)", Arguments{"app name", "x"}},
      {R"(app "unterminated)", std::nullopt},
      {"", Arguments{}},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(DesktopEntry::splitExec(value), expected) << value;
  }
}

TEST(DesktopEntryTests, OnlyEntriesThatStartTheirProgramDirectlyNameIt) {
  // A leading `env` and its assignments are skipped, by bare name or full path, to reach the real
  // program. Interpreters, shells and flatpak give nothing, because the file they start is not the
  // application itself. `env A=1` has no program left after the skipping, and a field code such as
  // %U is not one.
  const std::vector<std::pair<Arguments, std::optional<std::string>>> cases = {
      {{"gedit", "%U"}, "gedit"},
      {{"/usr/bin/soffice", "--writer", "%U"}, "/usr/bin/soffice"},
      {{"env", "GDK_BACKEND=x11", "LANG=C", "/opt/app/run", "%F"}, "/opt/app/run"},
      {{"/usr/bin/env", "A=1", "tool"}, "tool"},
      {{"python3", "/usr/share/tool/tool.py"}, std::nullopt},
      {{"flatpak", "run", "org.example.App"}, std::nullopt},
      {{"sh", "-c", "exec tool"}, std::nullopt},
      {{"env", "A=1"}, std::nullopt},
      {{"%U"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [exec, expected] : cases) {
    DesktopEntry entry;
    entry.exec = exec;
    // The label avoids `exec[0]` for the empty case, where there is no first argument to read.
    EXPECT_EQ(entry.program(), expected) << (exec.empty() ? "" : exec[0]);
  }
}

class DesktopEntryIndexTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory folder;

  // Mode 0755 makes the stub executable, as an installed program would be; the path returned is
  // what the lookups are asked for.
  std::string program(const std::string& relative) const {
    return folder.writeFile(relative, "#!/bin/sh\n", 0755);
  }
  void entry(const std::string& relative, const std::string& name, const std::string& exec,
             const std::string& extra = "") const {
    folder.writeFile(relative, "[Desktop Entry]\nType=Application\nName=" + name +
                                   "\nExec=" + exec + "\n" + extra);
  }
  // Each call makes a new index, so `index().entryForExecutable(...)` sees the files as they are
  // then. Tests about reuse keep one index in a variable. The user folder comes first, which gives
  // its entries precedence.
  DesktopEntryIndex index() const {
    return DesktopEntryIndex({folder / "user/applications", folder / "system/applications"},
                             {folder / "bin"});
  }
};

TEST_F(DesktopEntryIndexTests, FindsTheEntryOfAProgramByItsResolvedPath) {
  const std::string run = program("opt/tool/run");
  // The entry's Exec goes through this link while the lookup asks for the real path below
  // opt/tool, so the two meet only once links are resolved.
  folder.makeLink("opt/tool-current", folder / "opt/tool");
  const std::string editor = program("bin/editor");
  entry("system/applications/org.example.Tool.desktop", "Tool", folder / "opt/tool-current/run");
  entry("system/applications/kde/editor.desktop", "Editor", "editor %F");
  // Mentions `run` merely as an argument of python3, so it must not be taken for the entry of
  // `run`.
  entry("system/applications/script.desktop", "Script", "python3 " + run);
  folder.writeFile("system/applications/link.desktop",
                   "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n");

  const DesktopEntryIndex entries = index();
  const auto tool = entries.entryForExecutable(run);
  ASSERT_TRUE(tool);
  EXPECT_EQ(tool->id, "org.example.Tool");
  EXPECT_EQ(tool->name, "Tool");
  EXPECT_EQ(tool->path, folder / "system/applications/org.example.Tool.desktop");

  const auto found = entries.entryForExecutable(editor);
  ASSERT_TRUE(found) << "a bare program name is looked up in the search path";
  EXPECT_EQ(found->id, "kde-editor") << "subfolders become part of the id";
  EXPECT_FALSE(entries.entryForExecutable(folder / "bin/other"));
}

TEST_F(DesktopEntryIndexTests, AnEarlierFolderHidesTheSameIdAndVisibleEntriesComeFirst) {
  const std::string run = program("opt/run");
  entry("system/applications/same.desktop", "System Copy", run);
  // The same id is settled before visibility is looked at: although this copy is not shown, it
  // still displaces the visible system one.
  entry("user/applications/same.desktop", "User Copy", run, "NoDisplay=true\n");
  const auto hidden = index().entryForExecutable(run);
  ASSERT_TRUE(hidden);
  EXPECT_EQ(hidden->name, "User Copy") << "the user's entry replaces the system's";
  EXPECT_FALSE(hidden->isVisible());

  // Three entries now start `run`: the hidden user copy without extra arguments, this one with
  // one, and the next with two. Visibility beats the shorter command of the first. The aa- and zz-
  // prefixes make sure that choosing by file name would give the wrong answer.
  entry("system/applications/zz-visible.desktop", "Visible", run + " --profile=x");
  entry("system/applications/aa-extra.desktop", "More Options", run + " --a --b");
  const auto chosen = index().entryForExecutable(run);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->name, "Visible") << "visible first, then the fewest extra arguments";
}

TEST_F(DesktopEntryIndexTests, RebuildsOnlyWhenAFolderChanged) {
  const std::string first = program("opt/first");
  const std::string second = program("opt/second");
  entry("user/applications/first.desktop", "First", first);
  const DesktopEntryIndex entries = index();
  EXPECT_TRUE(entries.entryForExecutable(first));
  // A miss is answered from the existing index too; if it caused a new build, the count below
  // would be 2.
  EXPECT_FALSE(entries.entryForExecutable(second));
  EXPECT_EQ(entries.buildCount(), 1u) << "lookups reuse the index";

  // The system folder comes into being with this file, after the index was built without it, so a
  // missing folder has to be remembered and checked as well.
  entry("system/applications/second.desktop", "Second", second);
  EXPECT_TRUE(entries.entryForExecutable(second)) << "a folder that did not exist appeared";
  EXPECT_EQ(entries.buildCount(), 2u);

  // Third starts the same program with one more argument, so Second remains the answer, and only
  // the build count shows that the index was renewed.
  entry("system/applications/nested/third.desktop", "Third", second + " --third");
  // Two changes within one clock tick can leave a folder's time alone; make it differ for sure.
  const timespec times[2] = {{1000, 0}, {1000, 0}};
  // Has to follow the write above, which would itself set a new time on the folder.
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "system/applications").c_str(), times, 0), 0);
  EXPECT_EQ(entries.entryForExecutable(second)->name, "Second");
  EXPECT_EQ(entries.buildCount(), 3u) << "a new subfolder changes its parent";
  // Nothing has changed since the last build, so this lookup leaves the count at 3.
  EXPECT_TRUE(entries.entryForExecutable(first));
  EXPECT_EQ(entries.buildCount(), 3u);
}

// The applications a menu shows: visible entries of type Application, one per id, launchers too.
TEST_F(DesktopEntryIndexTests, ListsTheVisibleApplicationsOncePerIdWithTheirPrograms) {
  // Of the five entries below, three drop out: the system copy for its repeated id, Quiet for
  // NoDisplay, and Site for its type. The fixture's `bin` has no `browser`, yet Web App is listed.
  const std::string run = program("opt/run");
  entry("user/applications/same.desktop", "User Copy", run);
  entry("system/applications/same.desktop", "System Copy", run);
  entry("system/applications/web.desktop", "Web App", "browser --app=https://example.org x");
  entry("system/applications/quiet.desktop", "Quiet", run, "NoDisplay=true\n");
  folder.writeFile("system/applications/site.desktop",
                   "[Desktop Entry]\nType=Link\nName=Site\nURL=https://example.org\n");
  const DesktopEntryIndex entries = index();
  const std::vector<DesktopEntryIndex::Application> listed = entries.applications();
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0].entry.name, "User Copy");
  EXPECT_EQ(listed[0].program, run);
  EXPECT_EQ(listed[1].entry.id, "web");
  EXPECT_FALSE(listed[1].program) << "a launcher that runs something else names no program";

  // Writing into an existing file does not by itself change its folder's time, hence the explicit
  // time below. The broken file still occupies the id `same`, so System Copy does not come back
  // and only Web App is left; otherwise the size would be 2.
  folder.writeFile("user/applications/same.desktop", "not an entry any more");
  const timespec times[2] = {{1000, 0}, {1000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (folder / "user/applications").c_str(), times, 0), 0);
  ASSERT_EQ(entries.applications().size(), 1U) << "the list follows the folders' changes";
}

TEST(DesktopEntryIndexFolderTests, UsesTheDataFolderThenTheDataDirsUnderTheSystemRoot) {
  PlatformContext context = PlatformContext::forHome("/home/u", "/root-fixture");
  context.dataHome = "/home/u/.local/share";
  // Without a value for the data dirs, the two usual folders below /usr are taken. They get the
  // root prefix, while the user's own data folder does not.
  EXPECT_EQ(DesktopEntryIndex::applicationFolders(context, std::nullopt),
            (std::vector<std::string>{"/home/u/.local/share/applications",
                                      "/root-fixture/usr/local/share/applications",
                                      "/root-fixture/usr/share/applications"}));
  // Relative and empty pieces are dropped, and a trailing slash does not end up doubled before
  // "applications".
  EXPECT_EQ(DesktopEntryIndex::applicationFolders(context, "/opt/share/:relative::/usr/share"),
            (std::vector<std::string>{"/home/u/.local/share/applications",
                                      "/root-fixture/opt/share/applications",
                                      "/root-fixture/usr/share/applications"}));
  EXPECT_EQ(
      DesktopEntryIndex::applicationFolders(
          context, "/home/u/.local/share/flatpak/exports/share:/var/lib/flatpak/exports/share"),
      (std::vector<std::string>{"/home/u/.local/share/applications",
                                "/home/u/.local/share/flatpak/exports/share/applications",
                                "/root-fixture/var/lib/flatpak/exports/share/applications"}))
      << "the user's own exports lie in the home, not under the system root";
  // The same rules hold for the program search path. An empty piece, which shells read as the
  // current folder, is ignored here.
  EXPECT_EQ(DesktopEntryIndex::searchFolders("/usr/bin:bin::/opt/x/"),
            (std::vector<std::string>{"/usr/bin", "/opt/x"}));
}

}  // namespace
}  // namespace corvane
