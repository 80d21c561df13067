// The command-line tool uninstall sheet's model over a scripted removal: the options when shown,
// the controls' enabling, the command preview by channel, the assistant-sensitive names, the
// outcome, and Close while the removal runs.
#include <QVariantMap>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/Software/CliUninstallSheetModel.hpp"

namespace corvane {
namespace {

// Runs the uninstall sheet's model over a removal that does nothing by itself. The run service
// records the options and keeps the completion callback in pending, so a test ends the removal
// when it likes, with the result it likes. That result reaches the sheet through queue, which
// moves only when drained, so pumpUntil or drain() has to follow. What the sheet passes on closing
// is recorded in closed. The usual order is sheetFor, shown, the choices, run, pending and then
// pumping.
class CliUninstallSheetModelTests : public ::testing::Test {
 protected:
  // The checks compare English texts, so the language is fixed first. EXPECT is used because
  // GoogleTest's fatal assertions cannot be used in a constructor.
  CliUninstallSheetModelTests() {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
  // Clears the key from the process-wide defaults even when a test has ended in another language.
  ~CliUninstallSheetModelTests() override { (void)UserDefaults::standard().remove("app.language"); }

  std::unique_ptr<CliUninstallSheetModel> sheetFor(const CliTool& tool) {
    CliUninstallSheetModel::Services services{
        .run =
            [this](const CliTool&, const CliUninstallOptions& options,
                   std::function<void(CliUninstallResult)> done) {
              ran.push_back(options);
              // Holds one callback only: a second run replaces the first, so a test finishes one
              // removal before starting the next.
              pending = std::move(done);
            },
        .reveal = [](const std::string&) {},
    };
    return std::make_unique<CliUninstallSheetModel>(
        tool, services, queue,
        [this](const std::optional<CliUninstallResult>& result) { closed.push_back(result); });
  }

  // The sizes are chosen so that sums tell the parts apart: 1000 for the program and 10 and 20 for
  // the data folders. The agent has no size.
  CliTool fullTool() {
    return CliTool{.id = "npm:claude",
                   .displayName = "claude",
                   .channel = CliToolChannel::npm,
                   .packageId = "@example/claude",
                   .programBytes = 1000,
                   .dataDirs = {{.path = "/home/u/.claude", .bytes = 10},
                                {.path = "/home/u/.cache/claude", .bytes = 20}},
                   .agents = {{.label = "claude-sync", .plistPath = "/u/sync.service"}}};
  }

  // Drains the queue before each look at the condition, since the awaited change is itself queued
  // work. Gives false if the condition never comes true in time.
  bool pumpUntil(const std::function<bool()>& condition) {
    return testing::eventually([&] {
      queue.drain();
      return condition();
    });
  }

  testing::TemporaryDirectory root;
  MainQueue queue{std::make_shared<SystemClock>()};
  std::vector<CliUninstallOptions> ran;
  std::function<void(CliUninstallResult)> pending;
  std::vector<std::optional<CliUninstallResult>> closed;
};

TEST_F(CliUninstallSheetModelTests, OptionsWhenShownAndTheControlsEnabling) {
  auto sheet = sheetFor(fullTool());
  sheet->shown();
  EXPECT_TRUE(sheet->stopAgents());
  EXPECT_TRUE(sheet->uninstallProgram());
  EXPECT_TRUE(sheet->selectedData().empty());
  // Data folders start unselected, so only the program's 1000 bytes count.
  EXPECT_EQ(sheet->selectedBytes(), 1000u);
  EXPECT_TRUE(sheet->canSelectAll());
  EXPECT_TRUE(sheet->canUninstall());

  sheet->selectAllOptions();
  EXPECT_TRUE(sheet->allOptionsSelected());
  EXPECT_FALSE(sheet->canSelectAll());
  // 1000 for the program plus 10 and 20 for the two data folders.
  EXPECT_EQ(sheet->selectedBytes(), 1030u);
  sheet->setStopAgents(false);
  EXPECT_EQ(sheet->selectedBytes(), 1030u) << "services add nothing";
  sheet->deselectAll();
  EXPECT_FALSE(sheet->anythingOn());
  EXPECT_FALSE(sheet->canUninstall());
  // With nothing switched on the request is ignored and the confirmation does not open.
  sheet->requestConfirm();
  EXPECT_FALSE(sheet->confirm());

  // A protected tool starts with everything off and nothing can change that.
  CliTool locked = fullTool();
  locked.isProtected = true;
  auto guarded = sheetFor(locked);
  guarded->shown();
  EXPECT_FALSE(guarded->stopAgents());
  EXPECT_FALSE(guarded->uninstallProgram());
  guarded->selectAllOptions();
  guarded->setDataSelected("/home/u/.claude", true);
  guarded->setUninstallProgram(true);
  EXPECT_FALSE(guarded->anythingOn());
  EXPECT_FALSE(guarded->canSelectAll());
  EXPECT_FALSE(guarded->canUninstall());

  // Nothing to choose: both selection buttons and the uninstall are off.
  auto bare = sheetFor(CliTool{.id = "manual:gone",
                               .displayName = "gone",
                               .channel = CliToolChannel::manual,
                               .programPaths = {root / "missing"}});
  bare->shown();
  // The only program path does not exist on disk and the tool has no package, so there is no
  // program to remove.
  EXPECT_FALSE(bare->hasProgram());
  EXPECT_FALSE(bare->canSelectAll());
  EXPECT_FALSE(bare->anythingOn());
  bare->setUninstallProgram(true);
  EXPECT_FALSE(bare->options().uninstallProgram) << "a gone program is left out of the run";
  EXPECT_EQ(bare->selectedBytes(), 0u);
}

// The program's size and each data folder's are written in the interface language.
TEST_F(CliUninstallSheetModelTests, SizesAreInTheInterfaceLanguage) {
  CliTool tool = fullTool();
  // Zero is written as a word in both languages, which a plain number format would not show.
  tool.programBytes = 0;
  auto sheet = sheetFor(tool);
  sheet->shown();
  struct Case {
    std::string language, program, folder;
  };
  for (const Case& each : std::vector<Case>{{"en", "Program size Zero KB", "10 bytes"},
                                            {"zh-Hans", "程序大小 零 KB", "10 字节"}}) {
    // The same sheet is asked again after the change, so its texts must be made when read and not
    // kept from shown().
    ASSERT_TRUE(UserDefaults::standard().set("app.language", each.language).hasValue());
    EXPECT_EQ(sheet->programSize().toStdString(), each.program);
    EXPECT_EQ(sheet->dataRows()[0].size.toStdString(), each.folder);
  }
}

// The program row names how the program goes: its package manager, or the Trash for a program
// installed by hand or of unknown origin (whose channel title names no method).
TEST_F(CliUninstallSheetModelTests, CommandPreviewAndMethodByChannel) {
  // The preview names programs by the last part of their path: bin/tool and /opt/x/lib/helper
  // become "tool, helper".
  const std::string program = root.writeFile("bin/tool", "x");
  struct Case {
    CliTool tool;
    std::string preview;
    std::string method;
  };
  const std::string trash = "Move to Trash";
  // Package channels preview their own command. The agents' preview uses launchctl for the .plist
  // case and systemctl for the .service case, and a tool with no package, program or agent gives a
  // dash.
  const std::vector<Case> cases = {
      {{.channel = CliToolChannel::npm, .packageId = "@a/b"},
       "npm uninstall -g @a/b",
       "Uninstall with npm"},
      {{.channel = CliToolChannel::brew, .packageId = "ripgrep"},
       "brew uninstall ripgrep",
       "Uninstall with Homebrew"},
      {{.channel = CliToolChannel::uv, .packageId = "ruff"},
       "uv tool uninstall ruff",
       "Uninstall with uv"},
      {{.channel = CliToolChannel::manual, .programPaths = {program, "/opt/x/lib/helper"}},
       "trash tool, helper",
       trash},
      {{.channel = CliToolChannel::unknown,
        .agents = {{.label = "a", .plistPath = "/u/Library/LaunchAgents/a.plist"}}},
       "launchctl bootout + trash plist",
       trash},
      {{.channel = CliToolChannel::manual,
        .agents = {{.label = "a", .plistPath = "/u/.config/systemd/user/a.service"}}},
       "systemctl --user disable --now + trash unit",
       trash},
      {{.channel = CliToolChannel::manual}, "\u2014", trash},
  };
  for (const Case& each : cases) {
    // shown() is not called here, so both texts have to be right from the tool alone.
    const auto sheet = sheetFor(each.tool);
    EXPECT_EQ(sheet->commandPreview().toStdString(), each.preview);
    EXPECT_EQ(sheet->programRow().toStdString(), each.method) << each.preview;
  }
}

TEST_F(CliUninstallSheetModelTests, AssistantSensitiveNamesIgnoreCase) {
  struct Case {
    CliTool tool;
    bool sensitive;
  };
  // The name, package and detail are each searched for the word as a part of longer text, so
  // "thermestat" matches. They are not joined first: "herm" and "es" in two fields do not match.
  const std::vector<Case> cases = {
      {{.displayName = "Hermes"}, true},          {{.packageId = "@nous/HERMES-agent"}, true},
      {{.detail = "uses thermestat data"}, true}, {{.displayName = "herm", .detail = "es"}, false},
      {{.displayName = "claude"}, false},
  };
  for (const Case& each : cases) {
    auto sheet = sheetFor(each.tool);
    EXPECT_EQ(sheet->isHermesSensitive(), each.sensitive) << each.tool.displayName;
    // Compares the text's key and not its wording, so translations can change freely.
    EXPECT_EQ(sheet->confirmTitleText().key, each.sensitive ? "cli.uninstall.hermes_confirm_title"
                                                            : "cli.uninstall.confirm_title");
    EXPECT_EQ(sheet->confirmMessageText().key,
              each.sensitive ? "cli.uninstall.hermes_confirm_msg" : "cli.uninstall.confirm_msg");
  }
}

TEST_F(CliUninstallSheetModelTests, TheRunAndItsOutcome) {
  struct Case {
    CliUninstallResult result;
    CliUninstallSheetModel::Outcome outcome;
  };
  // Without errors the outcome is a success, even if the result is otherwise empty. With errors, a
  // stopped agent or one trashed path is enough for Partial; with nothing achieved it is Failed.
  const std::vector<Case> cases = {
      {{.programUninstalled = true}, CliUninstallSheetModel::Succeeded},
      {{}, CliUninstallSheetModel::Succeeded},
      {{.errors = {"npm_failed"}, .agentsStopped = 1}, CliUninstallSheetModel::Partial},
      {{.errors = {"npm_failed"}, .trashedPaths = {"/x"}}, CliUninstallSheetModel::Partial},
      {{.errors = {"npm_failed", "blocked:/home/u/.claude"}}, CliUninstallSheetModel::Failed},
  };
  for (const Case& each : cases) {
    auto sheet = sheetFor(fullTool());
    sheet->shown();
    sheet->setDataSelected("/home/u/.claude", true);
    sheet->requestConfirm();
    sheet->run();
    // Stops the test if the run did not start, because ran.back() and pending below depend on it.
    ASSERT_EQ(sheet->phase(), CliUninstallSheetModel::Working);
    const CliUninstallOptions& options = ran.back();
    EXPECT_TRUE(options.stopAgents);
    EXPECT_TRUE(options.uninstallProgram);
    // Choosing one folder turns this on, and the path list keeps the other folder out of the
    // removal.
    EXPECT_TRUE(options.trashDataDirs);
    EXPECT_EQ(options.selectedDataPaths, std::vector<std::string>{"/home/u/.claude"});
    pending(each.result);
    // Calling pending does not finish the sheet by itself; the phase becomes Done once the queue
    // has been drained.
    ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == CliUninstallSheetModel::Done; }));
    EXPECT_EQ(sheet->outcome(), each.outcome);
    EXPECT_EQ(sheet->errorValues().size(), static_cast<int>(each.result.errors.size()));
  }
  auto sheet = sheetFor(fullTool());
  sheet->shown();
  // run() starts here without requestConfirm(), so the confirmation is a step of the interface and
  // not a condition of the run.
  sheet->run();
  pending(CliUninstallResult{.programUninstalled = true, .agentsStopped = 1});
  ASSERT_TRUE(pumpUntil([&] { return sheet->phase() == CliUninstallSheetModel::Done; }));
  // Both sizes come from the result, where they were left unset, and not from the tool's 1000
  // bytes.
  EXPECT_EQ(sheet->summary().toStdString(),
            "Services stopped: 1 · Program removed: Yes · Freed: Zero KB · To the Trash: Zero KB");
  sheet->close();
  // Closing after the end hands over the result, unlike closing during the run.
  ASSERT_TRUE(closed.back().has_value());
  EXPECT_EQ(closed.back()->agentsStopped, 1);
}

TEST_F(CliUninstallSheetModelTests, CloseWhileWorkingPassesNothingAndTheRunEndsUnseen) {
  auto sheet = sheetFor(fullTool());
  sheet->shown();
  sheet->run();
  sheet->close();
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_FALSE(closed[0].has_value());
  // Destroys the sheet while its removal is still pending, so the callback called next must not
  // reach into it.
  sheet.reset();
  pending(CliUninstallResult{.programUninstalled = true});
  // Counts the queue's finished tasks and hides the fixture's member of the same name. Waiting for
  // at least one shows that the late result was really processed, so the unchanged size of closed
  // below means something.
  int ran = 0;
  EXPECT_TRUE(testing::eventually([&] {
    ran += static_cast<int>(queue.drain());
    return ran > 0;
  }));
  EXPECT_EQ(closed.size(), 1u);
}

}  // namespace
}  // namespace corvane
