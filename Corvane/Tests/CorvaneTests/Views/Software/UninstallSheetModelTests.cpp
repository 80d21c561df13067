// The application uninstall sheet's model over scripted services: the search and its preview, the
// run with the force-quit retry, Close while working, the dialog texts as keys and arguments, the
// helper panel's reading, and results that arrive after the sheet went.
#include <QVariantMap>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Uninstall/UninstallExecutor.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/Software/UninstallSheetModel.hpp"

namespace corvane {
namespace {

using State = UninstallHelperAccess::State;

// Flattens one argument to text so that a test can compare a whole argument list with plain
// strings. Text passes unchanged and any other alternative goes through std::to_string, so a count
// of 2 becomes "2".
std::string argumentText(const FormatArgument& argument) {
  return std::visit(
      [](const auto& value) -> std::string {
        // The test has to be if constexpr: std::to_string has no overload for std::string, so the
        // unused branch must be dropped at compile time. The decay strips the const reference from
        // the deduced type; without it a string would not match.
        if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>) {
          return value;
        } else {
          return std::to_string(value);
        }
      },
      argument.value());
}

// Keeps the order of the arguments, so an expected list checks both their values and their
// positions.
std::vector<std::string> arguments(const KeyedText& text) {
  std::vector<std::string> out;
  for (const FormatArgument& argument : text.arguments) {
    out.push_back(argumentText(argument));
  }
  return out;
}

// A desktop application whose source removes it, with the rows of its entry and its cache.
struct ManagedCase {
  // Labels the case in failure traces and also names its desktop file and cache folder, so it must
  // be unique among the cases and valid as part of a path.
  std::string what;
  AppSource source;
  // The scripted plan service returns this plan when the sheet asks for it.
  RemovalPlan plan;
  // The sentence expected as the first argument of the confirmation message, before the run.
  std::string confirmed;
  // The route line expected once the result lists the application among its succeeded paths.
  std::string removed;
  // The route line expected when the application's own route failed.
  std::string failed;
  // The error code alone. The test appends a colon and the application's path, the form in which a
  // result carries its errors.
  std::string failure;
  // What the tool said when it failed.
  std::string detail;
};

// One case for each of three routes. The snap case has an empty detail on purpose, to cover a
// failure without a details line. The package case must stay first, because another test takes
// front() and relies on its package names.
std::vector<ManagedCase> managedCases() {
  return {
      {"package", AppSource{AppSourceKind::debianPackage, "notes", {}, {}, {}},
       RemovalPlan{.route = RemovalRoute::packageManager,
                   .package = "notes",
                   .packages = {"notes", "notes-plugins"},
                   .packageBytes = 2048},
       "The package manager removes 2 packages (2 KB): notes, notes-plugins.",
       "The package manager removed 2 packages: notes, notes-plugins.",
       "The package manager did not remove notes, so its leftovers stay.",
       "uninstall_package_failed", "Failed to obtain authentication."},
      {"flatpak",
       AppSource{AppSourceKind::flatpak,
                 "app/org.example.Maps/x86_64/stable",
                 "org.example.Maps",
                 FlatpakScope::system,
                 {}},
       RemovalPlan{.route = RemovalRoute::flatpak,
                   .command = {"/usr/bin/flatpak", "uninstall", "--system", "--noninteractive",
                               "app/org.example.Maps/x86_64/stable"}},
       "Flatpak uninstalls org.example.Maps from the system installation.",
       "Flatpak uninstalled org.example.Maps.",
       "Flatpak did not uninstall org.example.Maps, so its leftovers stay.", "command_failed",
       "error: Failed to uninstall org.example.Maps: app is running"},
      {"snap", AppSource{AppSourceKind::snap, "hello", {}, {}, {}},
       RemovalPlan{.route = RemovalRoute::snap, .command = {"/usr/bin/snap", "remove", "hello"}},
       "Snap removes the snap hello.", "Snap removed the snap hello.",
       "Snap did not remove the snap hello, so its leftovers stay.", "cancelled", ""},
  };
}

// A run that moved the one item at `path` to the Trash.
CleanupResult movedToTrash(const std::string& path, std::uint64_t bytes) {
  CleanupResult moved;
  moved.cleanedCount = 1;
  moved.movedToTrashBytes = bytes;
  // The path goes into both lists because they differ elsewhere: an application removed by its own
  // route is listed as succeeded but not as trashed.
  moved.trashedPaths = {path};
  moved.succeededPaths = {path};
  return moved;
}

// Scripts the sheet's services from plain fields and records what the sheet asks of them. A run
// does not finish by itself: its completion waits in `pending` until the test calls it with a
// result of its choice. Sheets are locals of the tests, so they go before the queue and the fields
// that their callbacks capture.
class UninstallSheetModelTests : public ::testing::Test {
 protected:
  UninstallSheetModelTests() {
    // The expected texts are English literals, so the language is fixed before a sheet exists.
    // EXPECT is used because the ASSERT macros return from the function and do not compile in a
    // constructor.
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
    app.name = "Foo";
    app.bundleIdentifier = "com.example.foo";
    // The folder really exists on disk, under the test's own temporary root, and belongs to the
    // user who runs the tests. The helper panel test depends on that owner.
    app.path = root.makeFolder("Applications/Foo.app");
    app.bytes = 1000;
    app.canTrashAppBundle = true;
  }
  // The setting lives in the shared defaults and would reach later tests. Removing it here also
  // covers a test that stopped at a failed ASSERT while the language was Chinese.
  ~UninstallSheetModelTests() override { (void)UserDefaults::standard().remove("app.language"); }

  // The callbacks capture the fixture and read its fields when called, so a test may change
  // `found`, `uid`, `helperState` or `userMayMove` after the sheet is made. Whether there is a
  // plan service at all is decided here, once: `plan` must be set before makeSheet(), or the sheet
  // gets a null function.
  UninstallSheetModel::Services services() {
    return {
        .residuals = [this](const InstalledApp&, const std::function<bool()>&) { return found; },
        .uninstall =
            [this](const InstalledApp&, const std::vector<ResidualItem>& items, bool force,
                   std::function<void(CleanupResult)> completion) {
              handed.push_back(items);
              forced.push_back(force);
              // Holding the completion back keeps the sheet in its Working phase for as long as
              // the test needs. A later run replaces it, so `pending` belongs to the latest run.
              pending = std::move(completion);
            },
        .reveal = [this](const std::string& path) { revealed.push_back(path); },
        .openFolder = [this](const std::string& path) { opened.push_back(path); },
        .plan = plan ? std::function([this](const InstalledApp&, const std::function<bool()>&) {
          // Reads the optional at call time, so `plan` must not be reset while a sheet made with
          // it can still ask for its plan.
          return *plan;
        })
                     : nullptr,
        .uninstallManaged =
            [this](const InstalledApp&, const std::vector<ResidualItem>& items, const RemovalPlan&,
                   bool force, std::function<void(CleanupResult)> completion) {
              // Managed runs go into the same two lists as plain ones, so an index counts the runs
              // of both kinds. Only `managedRuns` tells them apart.
              handed.push_back(items);
              forced.push_back(force);
              ++managedRuns;
              pending = std::move(completion);
            },
        .applicationsFolder = root / "Applications/",
        .optFolder = root / "opt/",
        .userMayMove = [this](const std::string&) { return userMayMove; },
        .trashFolder = root / "Trash",
        .realUid = [this] { return uid; },
        .helper = {.synchronize = [] {},
                   .state = [this] { return helperState; },
                   .enable = [] { return std::optional<std::string>(); },
                   .disable = [] { return std::optional<std::string>(); }},
    };
  }

  // Makes the sheet without starting its search, so a test can look at the Loading phase first.
  // Each report to the owner is appended to `closed`, an empty optional standing for a sheet left
  // without a result.
  std::unique_ptr<UninstallSheetModel> makeSheet() {
    auto sheet = std::make_unique<UninstallSheetModel>(
        app, services(), queue,
        [this](const std::optional<CleanupResult>& result) { closed.push_back(result); });
    return sheet;
  }

  // Drains the queue before each check, because results reach the sheet as work on that queue.
  // Without the drain the condition would be polled while the work that makes it true never ran.
  bool pumpUntil(const std::function<bool()>& condition) {
    return testing::eventually([&] {
      queue.drain();
      return condition();
    });
  }

  // Makes `each` the application, listed with the rows of its entry and of its cache folder,
  // whose path it returns.
  std::string useManagedApp(const ManagedCase& each) {
    // The desktop file and the cache folder are created anew on each call, so a loop may delete
    // them and call this again.
    app.path = root.writeFile("share/applications/" + each.what + ".desktop");
    app.source = each.source;
    // This has to come before makeSheet(), which looks at whether a plan is set.
    plan = each.plan;
    const std::string cache = root.makeFolder("cache/" + each.what);
    // Tests select these rows by their ids: "b" is the application with 1000 bytes and "c" its
    // cache with 500. The confirmation of a managed removal therefore speaks of one leftover of
    // 500 bytes, not of 1500.
    found = {ResidualItem("b", app.path, ResidualKind::appBundle, 1000, true, ""),
             ResidualItem("c", cache, ResidualKind::cache, 500, true, "")};
    return cache;
  }

  // Starts the search and waits for its end. A failed ASSERT here leaves only this helper and the
  // calling test goes on, so callers that index into the rows check their number first.
  void showPreview(UninstallSheetModel& sheet) {
    sheet.start();
    ASSERT_TRUE(pumpUntil([&] { return sheet.phase() == UninstallSheetModel::Preview; }));
  }

  // Declared first and so destroyed last, after the members that hold paths below it.
  testing::TemporaryDirectory root;
  MainQueue queue{std::make_shared<SystemClock>()};
  InstalledApp app;
  std::vector<ResidualItem> found;
  // One entry for each run, with the rows handed over. The entry of the same index in `forced`
  // tells whether that run was forced.
  std::vector<std::vector<ResidualItem>> handed;
  std::vector<bool> forced;
  std::function<void(CleanupResult)> pending;
  std::vector<std::string> revealed;
  std::vector<std::string> opened;
  // What the sheet passed to its owner, in order. It stays empty as long as the sheet has not
  // closed.
  std::vector<std::optional<CleanupResult>> closed;
  // Starts as the real user, who owns the files the tests create. Another value makes those same
  // files look like another user's.
  uid_t uid = ::getuid();
  State helperState = State::notRegistered;
  // Empty for a bundle with no route of its own; the sheet then gets no plan service.
  std::optional<RemovalPlan> plan;
  int managedRuns = 0;
  bool userMayMove = true;
};

// The sheet sets the selection itself and does not follow the fifth argument of the found rows:
// the support row comes with false and ends selected, the kept container comes with true and ends
// deselected.
TEST_F(UninstallSheetModelTests, TheSearchFillsThePreviewWithTheDefaultSelection) {
  found = {
      ResidualItem("b", app.path, ResidualKind::appBundle, 1000, true, ""),
      ResidualItem("s", root / "support", ResidualKind::support, 10, false, ""),
      ResidualItem("k", root / "kept", ResidualKind::containers, 20, true, "", "container_shared")};
  auto sheet = makeSheet();
  EXPECT_EQ(sheet->phase(), UninstallSheetModel::Loading);
  showPreview(*sheet);
  ASSERT_EQ(sheet->items().size(), 3u);
  EXPECT_TRUE(sheet->items()[0].isSelected);
  EXPECT_TRUE(sheet->items()[1].isSelected);
  EXPECT_FALSE(sheet->items()[2].isSelected);
  // The two selected rows are 1000 + 10 = 1010 bytes, which reads as 1 KB. The kept 20 bytes are
  // not counted.
  EXPECT_EQ(sheet->selectedLine().toStdString(), "2 selected · 1 KB");
  EXPECT_EQ(sheet->summaryTitle().toStdString(), "App and selected data");
  // The summary lines in each interface language, the kept container named by its path.
  const std::string keptPath = root / "kept";
  EXPECT_EQ(sheet->summaryAmounts().toStdString(),
            "Moves 1 KB to the Trash; keeps 20 bytes of data.");
  EXPECT_EQ(sheet->summaryLargest().toStdString(),
            "Kept: " + keptPath + " (" + localizedTitle(ResidualKind::containers) +
                ", 20 bytes). It may hold game assets, settings or saves.");
  // The language changes under the living sheet, and its next texts must follow. This holds only
  // if they are built at each call and not stored when the search ends.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  EXPECT_EQ(sheet->summaryAmounts().toStdString(),
            "本次将移入废纸篓 1 KB；将继续保留 " + Format::bytes(20) + " 数据。");
  EXPECT_EQ(sheet->title().toStdString(), L10n::string("uninstall.verb") + " " + app.name);
  EXPECT_EQ(sheet->rows()[1].size.toStdString(), "10 字节");
  EXPECT_NE(sheet->summaryLargest().toStdString().find("，20 字节）"), std::string::npos)
      << sheet->summaryLargest().toStdString();
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  const UninstallResidualRowValue kept = sheet->rows()[2];
  // The code "container_shared" on the found row is what locks it, and the same code picks the
  // hint.
  EXPECT_TRUE(kept.locked);
  EXPECT_EQ(kept.hint.toStdString(), L10n::string("uninstall.error.container_shared"));
  // The last row has no separator below it, while the first has one.
  EXPECT_FALSE(kept.showSeparator);
  EXPECT_TRUE(sheet->rows()[0].showSeparator);

  // Switching to keep user data takes the selection from the support row, which had it by default.
  sheet->setKeepUserData(true);
  EXPECT_FALSE(sheet->items()[1].isSelected);
}

// Nothing found still leaves the application itself to remove, so the sheet makes up a single row
// for its bundle. When the bundle may not go to the Trash, its row is left out even though the
// search found it, and the empty list becomes a load error.
TEST_F(UninstallSheetModelTests, AnEmptySearchOffersTheBundleOrSaysSo) {
  auto sheet = makeSheet();
  showPreview(*sheet);
  ASSERT_EQ(sheet->items().size(), 1u);
  EXPECT_EQ(sheet->items()[0].kind, ResidualKind::appBundle);
  EXPECT_EQ(sheet->items()[0].path, app.path);
  EXPECT_TRUE(sheet->items()[0].isSelected);
  EXPECT_EQ(sheet->items()[0].note, L10n::string("uninstall.main_bundle"));

  app.canTrashAppBundle = false;
  found = {ResidualItem("b", app.path, ResidualKind::appBundle, 1000, true, "")};
  auto fixed = makeSheet();
  showPreview(*fixed);
  EXPECT_TRUE(fixed->items().empty());
  EXPECT_EQ(fixed->loadError().toStdString(), L10n::string("uninstall.no_residual"));
  EXPECT_FALSE(fixed->canConfirm());
  // Asking to confirm with nothing to move must not open the dialog.
  fixed->requestConfirm();
  EXPECT_FALSE(fixed->confirm());
}

TEST_F(UninstallSheetModelTests, DialogTextsAreKeysWithTheirArguments) {
  found = {ResidualItem("b", app.path, ResidualKind::appBundle, 1000, true, ""),
           ResidualItem("c", root / "cache", ResidualKind::cache, 500, true, "")};
  auto sheet = makeSheet();
  showPreview(*sheet);
  EXPECT_EQ(sheet->confirmTitleText().key, "uninstall.confirm_title");
  EXPECT_EQ(arguments(sheet->confirmTitleText()), (std::vector<std::string>{"Uninstall"}));
  EXPECT_EQ(sheet->confirmMessageText().key, "uninstall.confirm_msg");
  // Both rows make 1000 + 500 = 1500 bytes, shown rounded as "2 KB". The last argument is a
  // sentence that depends on whether the application is among the selected rows.
  EXPECT_EQ(arguments(sheet->confirmMessageText()),
            (std::vector<std::string>{"2", "2 KB", L10n::string("uninstall.confirm_with_main")}));
  EXPECT_EQ(arguments(sheet->confirmActionText()), (std::vector<std::string>{"2"}));
  EXPECT_EQ(sheet->forceQuitTitleText().key, "uninstall.force_quit_title");
  EXPECT_EQ(arguments(sheet->forceQuitTitleText()), (std::vector<std::string>{"Foo"}));

  // With the bundle barred from the Trash, the same search leaves only the cache row: one item,
  // 500 bytes, and a title that speaks of related data.
  app.canTrashAppBundle = false;
  auto fixed = makeSheet();
  showPreview(*fixed);
  EXPECT_EQ(arguments(fixed->confirmTitleText()),
            (std::vector<std::string>{"Remove Related Data"}));
  EXPECT_EQ(
      arguments(fixed->confirmMessageText()),
      (std::vector<std::string>{"1", "500 bytes", L10n::string("uninstall.confirm_no_main")}));
  EXPECT_EQ(fixed->title().toStdString(), "Remove Related Data Foo");
}

// A refusal because the application runs leads back to the preview with a question, and only the
// answer to that question forces the next run. Three runs are expected: two unforced and one
// forced.
TEST_F(UninstallSheetModelTests, ARunningApplicationAsksToForceQuitAndRunsAgain) {
  found = {
      ResidualItem("b", app.path, ResidualKind::appBundle, 1000, true, ""),
      ResidualItem("c", root / "cache", ResidualKind::cache, 5, true, ""),
      ResidualItem("k", root / "kept", ResidualKind::containers, 5, false, "", "container_in_use")};
  auto sheet = makeSheet();
  showPreview(*sheet);
  sheet->requestConfirm();
  ASSERT_TRUE(sheet->confirm());
  // Confirming both closes the dialog and starts the run. The checks below see the Working phase
  // because the completion is still held in `pending`.
  sheet->confirmMove();
  EXPECT_FALSE(sheet->confirm());
  EXPECT_EQ(sheet->phase(), UninstallSheetModel::Working);
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].size(), 2u) << "the retained row is not handed over";
  EXPECT_EQ(forced, std::vector<bool>{false});

  // Close and Escape do nothing while it works; a second run does not start.
  sheet->close();
  sheet->cancel();
  EXPECT_TRUE(closed.empty());
  // Called directly, past the dialog, to show that the run itself refuses to start twice and not
  // merely the button.
  sheet->runUninstall(false);
  EXPECT_EQ(handed.size(), 1u);

  CleanupResult stillRunning;
  // This result names no succeeded path, so nothing is gone yet and the sheet returns to Preview
  // without keeping a result. A managed removal that already took the application goes to Done
  // instead.
  stillRunning.requiresForceQuit = true;
  stillRunning.errors = {"still running"};
  pending(stillRunning);
  // Checked without draining the queue, so this answer has to be handled inside the completion
  // call. The move to Done further down is waited for.
  EXPECT_EQ(sheet->phase(), UninstallSheetModel::Preview);
  EXPECT_TRUE(sheet->confirmForceQuit());
  EXPECT_FALSE(sheet->result().has_value());
  EXPECT_TRUE(sheet->items()[1].isSelected) << "the selection stays";

  // Cancel, then confirm the move again: no force, and the question comes back.
  sheet->dismissDialogs();
  sheet->requestConfirm();
  sheet->confirmMove();
  // `pending` now holds the completion of the second run. Dismissing the question must not count
  // as consent, so that run was unforced too.
  pending(stillRunning);
  EXPECT_TRUE(sheet->confirmForceQuit());
  sheet->confirmForceQuitAction();
  EXPECT_EQ(forced, (std::vector<bool>{false, false, true}));

  CleanupResult moved;
  moved.cleanedCount = 2;
  moved.movedToTrashBytes = 1005;
  moved.trashedPaths = {app.path, root / "cache"};
  // The code before the colon picks the message key, here "uninstall.error.locked", and the rest
  // is the path the error can reveal.
  moved.errors = {"uninstall_locked:" + app.path};
  pending(moved);
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Done; }));
  ASSERT_EQ(sheet->errors().size(), 1u);
  EXPECT_EQ(sheet->errors()[0].messageKey, "uninstall.error.locked");
  EXPECT_EQ(sheet->errors()[0].revealPath, app.path);
  // The result counts two moved items but also carries an error for the bundle, whose folder this
  // test leaves on disk. The outcome may then not read as complete.
  EXPECT_EQ(sheet->outcome(), UninstallSheetModel::Partial) << "the bundle is still there";
  EXPECT_EQ(sheet->bundleTone(), CVTone::Tone::Warning);
  EXPECT_TRUE(sheet->showsMain());
  EXPECT_EQ(sheet->processedLine().toStdString(), "2 items moved to the Trash (1 KB)");

  sheet->openTrash();
  EXPECT_EQ(opened, std::vector<std::string>{root / "Trash"});
  // Finishing from the done view hands the stored result to the owner, unlike closing before a
  // run.
  sheet->finish();
  ASSERT_EQ(closed.size(), 1u);
  ASSERT_TRUE(closed[0].has_value());
  EXPECT_EQ(closed[0]->cleanedCount, 2);
}

// Both ways out report an empty optional when no run took place. The sheet does not suppress the
// second report, so two calls give two entries.
TEST_F(UninstallSheetModelTests, CloseBeforeARunAndCancelPassNothing) {
  auto sheet = makeSheet();
  showPreview(*sheet);
  sheet->cancel();
  sheet->close();
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_FALSE(closed[0].has_value());
  EXPECT_FALSE(closed[1].has_value());
}

TEST_F(UninstallSheetModelTests, TheHelperPanelShowsForAnotherUsersBundleUntilEnabled) {
  // The folder belongs to the real user, so a different user id makes it another user's bundle
  // without any change to the file's owner.
  uid = ::getuid() + 1;
  auto sheet = makeSheet();
  showPreview(*sheet);
  EXPECT_TRUE(sheet->showsHelperPanel());
  helperState = State::enabled;
  // The panel keeps the state it last read. Changing `helperState` alone is not enough; the
  // refresh picks it up and its effect is waited for.
  sheet->helperPanel()->refresh();
  ASSERT_TRUE(pumpUntil([&] { return !sheet->showsHelperPanel(); }));
  uid = ::getuid();
  // The helper is off again, so the panel can be hidden here only because the bundle is the user's
  // own.
  helperState = State::notRegistered;
  auto own = makeSheet();
  showPreview(*own);
  EXPECT_FALSE(own->showsHelperPanel());
}

TEST_F(UninstallSheetModelTests, ResultsAfterTheSheetWentAreDropped) {
  found = {ResidualItem("c", root / "cache", ResidualKind::cache, 5, true, "")};
  auto sheet = makeSheet();
  showPreview(*sheet);
  sheet->requestConfirm();
  sheet->confirmMove();
  // A reading still under way and the run's completion both land after the sheet went.
  sheet->start();
  // The sheet goes while `pending` still holds its completion. Calling that completion afterwards
  // must not touch the destroyed model or report to the owner.
  sheet.reset();
  CleanupResult moved;
  moved.cleanedCount = 1;
  pending(moved);
  // Counts the work that really ran on the queue. Without waiting for at least one piece, the
  // check on `closed` would pass merely because nothing had arrived yet.
  int ran = 0;
  EXPECT_TRUE(testing::eventually([&] {
    ran += static_cast<int>(queue.drain());
    return ran > 0;
  }));
  EXPECT_TRUE(closed.empty());
}

// Before the run the confirmation says what the application's own route does and what moves to
// the Trash after it; after the run the done view reports the route's step and then the
// leftovers, never the removed application as an item of the Trash.
TEST_F(UninstallSheetModelTests, AManagedRemovalSaysWhatEachStepDoesAndDid) {
  for (const ManagedCase& each : managedCases()) {
    SCOPED_TRACE(each.what);
    // Success comes first and deletes the files. The setup is inside this loop so that the failing
    // pass finds them again.
    for (const bool succeeds : {true, false}) {
      const std::string cache = useManagedApp(each);
      auto sheet = makeSheet();
      showPreview(*sheet);
      EXPECT_EQ(sheet->confirmMessageText().key, "uninstall.confirm_msg_managed");
      EXPECT_EQ(arguments(sheet->confirmMessageText()),
                (std::vector<std::string>{each.confirmed,
                                          "Then 1 leftover items (500 bytes) move to the Trash."}));
      EXPECT_EQ(sheet->confirmActionText().key, "uninstall.confirm_remove_and_move");
      // The button counts what moves to the Trash, so the cache alone makes 1 and the application
      // is left out.
      EXPECT_EQ(arguments(sheet->confirmActionText()), std::vector<std::string>{"1"});
      sheet->requestConfirm();
      sheet->confirmMove();
      // Read before the completion is called, while the sheet is still working.
      EXPECT_EQ(sheet->workingHint().toStdString(), L10n::string("uninstall.working_managed_hint"));
      CleanupResult result;
      if (succeeds) {
        // The disk is brought in line with the result before the result is delivered. The cache
        // folder is empty, which remove() needs in order to delete a directory.
        std::filesystem::remove(app.path);
        std::filesystem::remove(cache);
        // Two items were cleaned but only the cache is in the trashed paths, so the line below
        // must say 1 leftover and not 2.
        result.cleanedCount = 2;
        result.movedToTrashBytes = 500;
        result.succeededPaths = {app.path, cache};
        result.trashedPaths = {cache};
      } else {
        // When the route fails, the leftover is reported too, as preserved data, and both paths
        // count as failed. Nothing succeeded, so the outcome is Failed and not Partial.
        result.errors = {each.failure + ":" + app.path, "uninstall_data_preserved:" + cache};
        result.failedPaths = {app.path, cache};
        result.failures = {
            CleanupFailure{app.path, app.name, CleanupFailureKind::unknown, each.detail}};
      }
      pending(result);
      ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Done; }));
      EXPECT_EQ(sheet->routeLine().toStdString(), succeeds ? each.removed : each.failed);
      EXPECT_EQ(sheet->routeTone(), succeeds ? CVTone::Tone::Success : CVTone::Tone::Warning);
      // What the tool said, when it failed and said something.
      EXPECT_EQ(sheet->routeFailureDetail().toStdString(),
                succeeds || each.detail.empty() ? "" : "Details: " + each.detail);
      EXPECT_EQ(sheet->processedLine().toStdString(),
                succeeds ? "1 leftover items moved to the Trash (500 bytes)"
                         : "0 leftover items moved to the Trash (Zero KB)");
      EXPECT_TRUE(sheet->bundleLine().isEmpty()) << "the route line says where it went";
      EXPECT_FALSE(sheet->showsMain());
      EXPECT_EQ(sheet->outcome(),
                succeeds ? UninstallSheetModel::Complete : UninstallSheetModel::Failed);
      if (!succeeds) {
        EXPECT_EQ(sheet->outcomeTitle().toStdString(), "Nothing was removed");
      }
      // The same report in Chinese.
      ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
      // The Flatpak line names the application id, not the full reference
      // "app/org.example.Maps/x86_64/stable". The other two routes name their reference.
      EXPECT_NE(sheet->routeLine().toStdString().find(each.source.kind == AppSourceKind::flatpak
                                                          ? "org.example.Maps"
                                                          : each.source.reference),
                std::string::npos);
      EXPECT_EQ(sheet->processedLine().toStdString(),
                succeeds ? "已将 1 个残留项目移入废纸篓（500 字节）"
                         : "已将 0 个残留项目移入废纸篓（零 KB）");
      EXPECT_EQ(sheet->routeFailureDetail().toStdString(),
                succeeds || each.detail.empty() ? "" : "详情：" + each.detail);
      ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
    }
  }
  // Three cases with two endings each make six runs, which shows that none of them took the plain
  // uninstall service.
  EXPECT_EQ(managedRuns, 6);
}

// A managed route that removed the application while it still ran leaves only the leftovers to
// force-quit for: the done view reports the removal with the leftovers waiting, and every later
// run, a refused force quit included, hands over the leftovers alone, never the application.
TEST_F(UninstallSheetModelTests, AManagedRemovalThatStillRunsGoesOnWithTheLeftoversOnly) {
  for (const ManagedCase& each : managedCases()) {
    SCOPED_TRACE(each.what);
    // The fixture lives through all the cases, so the lists are emptied for the indices below to
    // count from this case's first run.
    handed.clear();
    forced.clear();
    closed.clear();
    const std::string cache = useManagedApp(each);
    auto sheet = makeSheet();
    showPreview(*sheet);
    sheet->requestConfirm();
    sheet->confirmMove();
    CleanupResult stillRunning;
    stillRunning.requiresForceQuit = true;
    stillRunning.errors = {std::string(UninstallExecutor::stillRunningError)};
    stillRunning.failedPaths = {cache};
    // The first answer is the plain refusal plus the application as already removed. That one
    // succeeded path makes the sheet show Done, with the question on top of it.
    CleanupResult removedThenRunning = stillRunning;
    removedThenRunning.cleanedCount = 1;
    removedThenRunning.succeededPaths = {app.path};
    pending(removedThenRunning);
    ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Done; }));
    EXPECT_TRUE(sheet->confirmForceQuit());
    EXPECT_EQ(sheet->forceQuitMessage().toStdString(),
              L10n::string("uninstall.force_quit_leftovers_message"));
    EXPECT_EQ(sheet->routeLine().toStdString(), each.removed);
    EXPECT_EQ(sheet->processedLine().toStdString(),
              "0 leftover items moved to the Trash (Zero KB)");
    ASSERT_EQ(sheet->errors().size(), 1u) << "only the leftover waits";
    EXPECT_EQ(sheet->errors()[0].messageKey, "uninstall.error.still_running");
    EXPECT_EQ(sheet->errors()[0].path, cache);
    EXPECT_EQ(sheet->outcome(), UninstallSheetModel::Partial);
    EXPECT_FALSE(sheet->canConfirm()) << "no second removal is offered";

    // The forced run takes the leftover alone; still running, it asks again for it alone.
    sheet->confirmForceQuitAction();
    ASSERT_EQ(handed.size(), 2u);
    ASSERT_EQ(handed[1].size(), 1u);
    EXPECT_EQ(handed[1][0].path, cache);
    // This answer lists no success at all. The route line must still report the removal, so the
    // sheet has to keep what the first run achieved.
    pending(stillRunning);
    ASSERT_TRUE(pumpUntil([&] { return sheet->confirmForceQuit(); }));
    EXPECT_EQ(sheet->phase(), UninstallSheetModel::Done);
    EXPECT_EQ(sheet->routeLine().toStdString(), each.removed);
    // Cancelling the question keeps the done view; the next forced run moves the leftover.
    sheet->dismissDialogs();
    EXPECT_EQ(sheet->phase(), UninstallSheetModel::Done);
    // The question was dismissed just before, and the forced run still starts from the done view.
    sheet->confirmForceQuitAction();
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[2].size(), 1u);
    EXPECT_EQ(forced, (std::vector<bool>{false, true, true}));
    std::filesystem::remove(cache);
    pending(movedToTrash(cache, 500));
    ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Done; }));
    EXPECT_FALSE(sheet->confirmForceQuit());
    EXPECT_EQ(sheet->routeLine().toStdString(), each.removed);
    EXPECT_EQ(sheet->routeTone(), CVTone::Tone::Success);
    EXPECT_EQ(sheet->processedLine().toStdString(),
              "1 leftover items moved to the Trash (500 bytes)");
    EXPECT_TRUE(sheet->errors().empty());
    EXPECT_EQ(sheet->outcome(), UninstallSheetModel::Complete);
    sheet->finish();
    ASSERT_EQ(closed.size(), 1u);
    ASSERT_TRUE(closed[0].has_value());
    // The owner gets the runs joined together: 1 from the removal and 1 from the last forced run
    // make 2, with the paths in the order they went.
    EXPECT_EQ(closed[0]->cleanedCount, 2);
    EXPECT_EQ(closed[0]->succeededPaths, (std::vector<std::string>{app.path, cache}));
  }
}

// The application alone says that nothing else moves; a run that now takes other packages names
// them; the application deselected leaves it installed and says so.
TEST_F(UninstallSheetModelTests, AManagedRemovalReportsItsOtherEndings) {
  // A copy, not a reference: the vector that managedCases() returns is gone at the end of this
  // statement.
  const ManagedCase package = managedCases().front();
  const std::string cache = useManagedApp(package);
  auto sheet = makeSheet();
  showPreview(*sheet);
  // With the cache deselected, only the route's own step is left. The button then uses a key that
  // mentions no move.
  sheet->setRowSelected("c", false);
  EXPECT_EQ(arguments(sheet->confirmMessageText()),
            (std::vector<std::string>{package.confirmed, "No leftovers are moved."}));
  EXPECT_EQ(sheet->confirmActionText().key, "uninstall.remove_managed");
  sheet->setRowSelected("c", true);
  sheet->requestConfirm();
  sheet->confirmMove();
  CleanupResult changed;
  changed.errors = {"uninstall_package_set_changed:" + app.path,
                    "uninstall_data_preserved:" + cache};
  // The detail of this failure is the new set of packages, not something a tool said. It goes into
  // the route line, so the details line stays empty.
  changed.failures = {CleanupFailure{app.path, "Notes", CleanupFailureKind::unknown,
                                     "notes, notes-plugins, notes-sync"}};
  pending(changed);
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Done; }));
  EXPECT_EQ(sheet->routeLine().toStdString(),
            "The removal would now take other packages: notes, notes-plugins, notes-sync. Nothing "
            "was removed; open the sheet again to review them.");
  EXPECT_TRUE(sheet->routeFailureDetail().isEmpty()) << "the route line names the set";
  ASSERT_EQ(sheet->errors().size(), 2u);
  EXPECT_EQ(sheet->errors()[0].messageKey, "uninstall.error.package_set_changed");

  // The same application and plan, but now without the application's row. The texts fall back to
  // the plain move to the Trash, although the plan still has a route.
  auto dataOnly = makeSheet();
  showPreview(*dataOnly);
  dataOnly->setRowSelected("b", false);
  EXPECT_EQ(dataOnly->confirmMessageText().key, "uninstall.confirm_msg");
  EXPECT_EQ(
      arguments(dataOnly->confirmMessageText()),
      (std::vector<std::string>{"1", "500 bytes", L10n::string("uninstall.confirm_no_main")}));
  EXPECT_EQ(dataOnly->confirmActionText().key, "uninstall.confirm_move");
  dataOnly->requestConfirm();
  dataOnly->confirmMove();
  EXPECT_EQ(dataOnly->workingHint().toStdString(), L10n::string("uninstall.working_safety_hint"));
  pending(movedToTrash(cache, 500));
  ASSERT_TRUE(pumpUntil([&] { return dataOnly->phase() == UninstallSheetModel::Done; }));
  EXPECT_EQ(dataOnly->routeLine().toStdString(), "The application itself stays installed.");
  EXPECT_EQ(dataOnly->routeTone(), CVTone::Tone::Neutral);
  EXPECT_EQ(dataOnly->processedLine().toStdString(),
            "1 leftover items moved to the Trash (500 bytes)");
  // All that was selected did move, yet the outcome stays Partial because the application was not
  // removed.
  EXPECT_EQ(dataOnly->outcome(), UninstallSheetModel::Partial) << "the application stays";
}

// A desktop application its source cannot remove here offers its data but selects none of it,
// whatever the keep-user-data switch says; the user may still pick rows by hand.
TEST_F(UninstallSheetModelTests, DataOfAnApplicationThatStaysIsNeverPreselected) {
  app.path = root.writeFile("share/applications/notes.desktop");
  app.source = AppSource{AppSourceKind::debianPackage, "notes", {}, {}, {}};
  // The refusal is what marks the application as one that stays. Its row is then dropped from the
  // three found, leaving two.
  plan = RemovalPlan{.route = RemovalRoute::packageManager,
                     .package = "notes",
                     .command = {"sudo", "apt", "remove", "notes"},
                     .refusal = "package_manager_missing"};
  found = {ResidualItem("b", app.path, ResidualKind::appBundle, 1000, true, ""),
           ResidualItem("c", root / "cache", ResidualKind::cache, 500, true, ""),
           ResidualItem("s", root / "support", ResidualKind::support, 70, true, "")};
  auto sheet = makeSheet();
  showPreview(*sheet);
  ASSERT_EQ(sheet->items().size(), 2u) << "the application itself is not offered";
  EXPECT_EQ(sheet->selectedCountValue(), 0);
  EXPECT_FALSE(sheet->canConfirm());
  sheet->requestConfirm();
  // No dialog is open, as the request before it had nothing selected. Confirming must then start
  // no run.
  sheet->confirmMove();
  EXPECT_TRUE(handed.empty()) << "nothing runs by default";
  // Switching on and off again makes the sheet select its defaults anew. For an application that
  // stays, those defaults must be empty, or its data would be selected by a switch that was merely
  // touched.
  sheet->setKeepUserData(true);
  sheet->setKeepUserData(false);
  EXPECT_EQ(sheet->selectedCountValue(), 0);
  EXPECT_EQ(sheet->systemNote().toStdString(), L10n::string("uninstall.program_stays_note"));
  EXPECT_EQ(sheet->systemLoadingNote().toStdString(),
            L10n::string("uninstall.program_stays_loading_note"));
  sheet->setRowSelected("c", true);
  EXPECT_EQ(sheet->summaryTitle().toStdString(), "Selected app data only");
  EXPECT_EQ(
      arguments(sheet->confirmMessageText()),
      (std::vector<std::string>{"1", "500 bytes", L10n::string("uninstall.confirm_no_main")}));
  sheet->requestConfirm();
  sheet->confirmMove();
  ASSERT_EQ(handed.size(), 1u);
  CleanupResult moved;
  // This result gives a count and an amount but no paths, and the line below still has to report
  // one item.
  moved.cleanedCount = 1;
  moved.movedToTrashBytes = 500;
  pending(moved);
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == UninstallSheetModel::Done; }));
  EXPECT_EQ(sheet->routeLine().toStdString(), "The application itself stays installed.");
  EXPECT_EQ(sheet->processedLine().toStdString(),
            "1 leftover items moved to the Trash (500 bytes)");

  // A bundle of the system keeps the sheet's own default table.
  app = InstalledApp();
  app.name = "Foo";
  app.path = root.makeFolder("System/Foo.app");
  app.canTrashAppBundle = false;
  // Without a plan, the next sheet gets no plan service and takes the default selection for a
  // bundle.
  plan.reset();
  auto system = makeSheet();
  showPreview(*system);
  // `found` still holds the three rows from above. The application's row goes because the bundle
  // cannot be trashed, and the other two are selected by default, unlike under the refused plan.
  EXPECT_EQ(system->selectedCountValue(), 2);
  EXPECT_EQ(system->systemNote().toStdString(), L10n::string("uninstall.system_note"));
}

// An application folder in /opt that no package owns shows the helper panel before the user
// confirms, as another user's bundle does, while this user may not move it.
TEST_F(UninstallSheetModelTests, TheHelperPanelShowsForAnOptFolderTheUserMayNotMove) {
  // The path lies below the folder that services() names as the opt folder. The folder itself
  // belongs to this user, so only the answer of `userMayMove` can bring up the panel here.
  app.path = root.makeFolder("opt/toolbox");
  app.source = AppSource{AppSourceKind::systemFolder, {}, {}, {}, {}};
  plan = RemovalPlan{.route = RemovalRoute::privilegedTrash};
  userMayMove = false;
  auto sheet = makeSheet();
  showPreview(*sheet);
  EXPECT_TRUE(sheet->showsHelperPanel());
  userMayMove = true;
  // Checked without a refresh or a drain: the permission is asked again on each call, while the
  // helper's state changes only through a refresh.
  EXPECT_FALSE(sheet->showsHelperPanel());
  userMayMove = false;
  helperState = State::enabled;
  sheet->helperPanel()->refresh();
  ASSERT_TRUE(pumpUntil([&] { return !sheet->showsHelperPanel(); }));
}

// A plan cut short (the sheet went while the simulation ran) names itself, not an unknown failure.
TEST_F(UninstallSheetModelTests, ACancelledPlanSaysSo) {
  app.path = root.writeFile("share/applications/notes.desktop");
  app.source = AppSource{AppSourceKind::debianPackage, "notes", {}, {}, {}};
  // The refusal code of a plan is looked up among the uninstall errors, so "cancelled" reads as
  // "uninstall.error.cancelled".
  plan = RemovalPlan{
      .route = RemovalRoute::packageManager, .package = "notes", .refusal = "cancelled"};
  auto sheet = makeSheet();
  showPreview(*sheet);
  EXPECT_EQ(sheet->routeDetail().toStdString(), L10n::string("uninstall.error.cancelled"));
  // Shows that the two texts really differ. Otherwise the check above would also pass if the sheet
  // fell back to the unknown failure.
  EXPECT_NE(sheet->routeDetail().toStdString(), L10n::string("uninstall.error.unknown"));
}

}  // namespace
}  // namespace corvane
