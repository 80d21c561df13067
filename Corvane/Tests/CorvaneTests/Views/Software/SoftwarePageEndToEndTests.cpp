// The software page over the real inventories of a fixture machine: application bundles under its
// system root, measured on disk, and command-line tools found through fake `npm` and `brew`
// commands. Both lists fill, search and order apply, leaving the page stops sizing while a sheet
// does not, a left uninstall request reaches the right bundle, and a cleaned application is shown
// gone only once its bundle is.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <CleanupTestSupport/AppFixture.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>

#include "SoftwarePageFixture.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

class SoftwarePageEndToEndTest : public testing::SoftwarePageFixture {
 protected:
  SoftwarePageEndToEndTest() {
    context = machine.environment.context;
    context.dataHome = machine.root / "data";
    context.clock = clock;

    editor = bundle("Editor", "com.example.editor", 3 << 20);
    game = bundle("Game", "com.example.game", 6 << 20);
    notes = bundle("Notes", "com.example.notes", 1 << 20);

    const std::string npmRoot = machine.root.makeFolder("npm-global/lib/node_modules");
    machine.root.writeFile("npm-global/lib/node_modules/left-pad/package.json",
                           R"({"name":"left-pad","bin":{"left-pad":"cli.js"}})");
    machine.script("npm", "[ \"$1 $2\" = \"root -g\" ] && echo '" + npmRoot + "'\n");
    const std::string ripgrepCellar = machine.root.makeFolder("brew/Cellar/ripgrep/14.1.0");
    machine.script("brew",
                   "case \"$1\" in\n"
                   "  list) [ \"$2\" = --formula ] && echo ripgrep ;;\n"
                   "  --prefix) [ \"$2\" = ripgrep ] && echo '" +
                       ripgrepCellar +
                       "' ;;\n"
                       "esac\n");
  }

  SoftwareService::Inventory makeInventory() override {
    return SoftwareService::Inventory::live(context, machine.environment);
  }

  // A bundle in the system application folder whose executable takes `bytes` on disk.
  std::string bundle(const std::string& name, const std::string& identifier, off_t bytes) {
    const std::string path = apps.makeApp(apps.applications(), name + ".app", identifier);
    testing::AppFixture::allocatedFile(path + "/Contents/MacOS/" + name, bytes);
    return path;
  }

  std::vector<std::string> rowsOfKind(const SoftwareListRowModel& rows,
                                      SoftwareListRow::Kind kind) {
    std::vector<std::string> found;
    for (const SoftwareListRow& row : rows.rows()) {
      if (row.kind == kind) {
        found.push_back(row.name.toStdString());
      }
    }
    return found;
  }
  const SoftwareListRow* appRow(const std::string& path) {
    const int index = model().appRows()->indexOf(QString::fromStdString(path));
    return index < 0 ? nullptr : &model().appRows()->rows().at(static_cast<std::size_t>(index));
  }
  bool settled() {
    return model().hasInventory() && !service().isLoading() && !service().isSizingApps();
  }

  CliFakeMachine machine;
  testing::AppFixture apps{machine.root};
  std::string editor, game, notes;
};

TEST_F(SoftwarePageEndToEndTest, BothListsFillAndSearchAndOrderApply) {
  model().pageOpened();
  model().startCurrentScan();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }));

  EXPECT_EQ(rowsOfKind(*model().appRows(), SoftwareListRow::Kind::App),
            (std::vector<std::string>{"Game", "Editor", "Notes"}))
      << "largest first";
  model().setSort(SoftwareListChoice::ByName);
  pumpIdle();
  EXPECT_THAT(rowsOfKind(*model().appRows(), SoftwareListRow::Kind::App),
              ElementsAre("Editor", "Game", "Notes"));
  // Search looks at paths too, and the test folder's name is random: a query of a few letters
  // could be in it, so every query here is long enough that it never is.
  model().setQuery("note");
  pumpIdle();
  EXPECT_THAT(rowsOfKind(*model().appRows(), SoftwareListRow::Kind::App), ElementsAre("Notes"));
  model().setQuery("");

  model().setListKind(SoftwareListChoice::Tools);
  pumpIdle();
  ASSERT_TRUE(model().showsEntry()) << "no tool inventory yet: the entry card offers the scan";
  model().startCurrentScan();
  ASSERT_TRUE(
      pumpUntil([&] { return !service().cliTools().empty() && !service().isCLILoading(); }));
  pumpIdle();
  EXPECT_THAT(rowsOfKind(*model().cliRows(), SoftwareListRow::Kind::Tool),
              IsSupersetOf({"Left Pad", "Ripgrep"}));
  model().setQuery("ripg");
  pumpIdle();
  EXPECT_THAT(rowsOfKind(*model().cliRows(), SoftwareListRow::Kind::Tool), ElementsAre("Ripgrep"));
}

TEST_F(SoftwarePageEndToEndTest, LeavingThePageStopsSizingWhileASheetDoesNot) {
  model().pageOpened();
  model().startCurrentScan();
  // Sizing pauses on the main queue's clock after each bundle, so it is caught between two.
  ASSERT_TRUE(pumpUntil([&] { return service().isSizingApps(); }));
  model().openPreview(QString::fromStdString(editor));
  ASSERT_TRUE(model().targetApp());
  EXPECT_EQ(model().targetApp()->path, editor);
  pumpIdle();
  EXPECT_TRUE(service().isSizingApps());
  model().pageClosed();
  EXPECT_FALSE(service().isSizingApps());
}

TEST_F(SoftwarePageEndToEndTest, ALeftUninstallRequestTargetsTheListedBundle) {
  TovikAction request;
  request.kind = TovikAction::Kind::uninstall;
  request.title = "Uninstall";
  request.bundleID = "com.example.notes";
  navigator.handle(request);
  model().pageOpened();
  ASSERT_TRUE(pumpUntil([&] { return model().targetApp().has_value(); }));
  EXPECT_EQ(model().targetApp()->path, notes);
  EXPECT_EQ(model().targetApp()->bundleIdentifier, "com.example.notes");
  EXPECT_FALSE(navigator.pendingUninstallBundleID());
}

TEST_F(SoftwarePageEndToEndTest, ACleanedApplicationIsGoneOnlyOnceItsBundleIs) {
  model().pageOpened();
  model().startCurrentScan();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }));

  model().openPreview(QString::fromStdString(game));
  CleanupResult leftovers;
  leftovers.succeededPaths = {game};
  leftovers.cleanedCount = 1;
  model().closeAppSheet(leftovers);
  pumpIdle();
  const SoftwareListRow* kept = appRow(game);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->tag, "software.cleaned_badge");
  EXPECT_FALSE(kept->gone) << "the bundle is still on disk";
  EXPECT_EQ(kept->actionKey, "software.uninstall");

  // The row is rebuilt with the bundle gone; the next inventory would no longer list it.
  std::filesystem::remove_all(game);
  model().setSort(SoftwareListChoice::ByName);
  pumpIdle();
  const SoftwareListRow* gone = appRow(game);
  ASSERT_NE(gone, nullptr);
  EXPECT_TRUE(gone->gone);
  EXPECT_EQ(gone->actionKey, "software.cleaned_badge");
}

}  // namespace
}  // namespace corvane
