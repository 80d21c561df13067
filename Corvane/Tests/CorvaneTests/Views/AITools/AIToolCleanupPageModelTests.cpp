// The AI tool cleanup page's model over the service with scripted inventories and executor: the
// card and selection bar of each service state, the result header and result card, groups and
// their rows (summaries, paging, routing of issues), the confirmation's enable rule, the tool
// uninstall sheet's close, and stopping the scan when the page is left.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Foundation/Localization/L10n.hpp"
#include "Tests/CorvaneTests/Services/AI/AIToolCleanupServiceFixture.hpp"
#include "Views/AITools/AIToolCleanupCopy.hpp"
#include "Views/AITools/AIToolCleanupPageModel.hpp"

namespace corvane {
namespace {

using namespace testing;
using Phase = AIToolCleanupService::Phase;
using Model = AIToolCleanupPageModel;

// Drives the page model over a service with scripted inventories, executor and clock, and compares
// the values the model offers the page. A test sets inventories, scans to the preview or holds the
// scan at its models stage, and then acts mostly through the model. Results arrive through the
// queue, so it has to be drained before a later state can be seen. The hooks stand in for the
// software page and record what the model tells it.
class AIToolCleanupPageModelTest : public AIToolCleanupServiceTest {
 protected:
  // Tool ids that the software service is to report as cleaned; a test adds to it to change the
  // hook's answer.
  std::set<std::string> softwareCleaned;
  // Ids of the tools passed to the marking hook, in call order.
  std::vector<std::string> marked;
  int cliListOpened = 0;
  std::unique_ptr<Model> model;

  void SetUp() override {
    // The base has to run first, because the model is built on the service and queue it prepares.
    AIToolCleanupServiceTest::SetUp();
    Model::Hooks hooks;
    hooks.isCLIToolCleaned = [this](const CliTool& tool) {
      return softwareCleaned.contains(tool.id);
    };
    hooks.markCLIToolCleaned = [this](const CliTool& tool, const CliUninstallResult&) {
      marked.push_back(tool.id);
    };
    hooks.openCliList = [this] { ++cliListOpened; };
    // This run callback does nothing and reports no result, so the tests hand a result to
    // closeCliSheet() themselves.
    hooks.cliSheet =
        CliUninstallSheetModel::Services{.run = [](const CliTool&, const CliUninstallOptions&,
                                                   std::function<void(CliUninstallResult)>) {},
                                         .reveal = {}};
    model = std::make_unique<Model>(*service, std::move(hooks), queue);
  }

  void TearDown() override {
    // The model was built on a reference to the service, so it goes before the base takes the
    // service down.
    model.reset();
    AIToolCleanupServiceTest::TearDown();
  }

  // Gives each candidate its own id, path and size: caches(2) yields "cache100" with 1000 bytes
  // and "cache101" with 1001. Starting at 100 keeps the ids equally long, so text order matches
  // number order for the counts used here.
  static std::vector<AICleanupCandidate> caches(int count, AITool tool = AITool::cursor) {
    std::vector<AICleanupCandidate> result;
    for (int index = 0; index < count; ++index) {
      const std::string id = "cache" + std::to_string(100 + index);
      result.push_back(candidateOf(id, AIDataKind::cache, tool,
                                   {resourceAt(".config/Cursor/" + id, 1000 + index)}));
    }
    return result;
  }

  // Returns a copy of the group as it is now, so call it again after an action. At least one
  // section with a group must exist, since front() on an empty list is undefined.
  [[nodiscard]] AIToolCleanupGroupValue firstGroup() const {
    return model->sections().front().groups.front();
  }
};

// The rows are one story on one service: each step starts from the state the previous one left, so
// they cannot be reordered or run alone.
TEST_F(AIToolCleanupPageModelTest, EachServiceStateShowsItsCardAndBar) {
  const QString start = QString::fromStdString(L10n::string("scan.card.start"));
  const QString resume = QString::fromStdString(L10n::string("scan.card.resume"));
  const QString rescan = QString::fromStdString(L10n::string("scan.card.rescan"));
  const QString saved = QString::fromStdString(L10n::string("scan.card.saved"));
  struct Row {
    const char* state;
    std::function<void()> reach;
    int card;
    QString title;
    QString detail;
    bool compact;
    bool footer;
  };
  const std::vector<Row> rows = {
      {"never scanned", [] {}, Model::StartCard, start,
       QString::fromStdString(L10n::string("scan.card.ai_detail")), false, false},
      {"stopped with content",
       [this] {
         setInventory("appData", caches(1));
         // Set before the scan starts, so that the scan is sure to find the hold and stop in its
         // models stage.
         world->holdModels = true;
         service->startScan(false);
         EXPECT_EQ(model->cardTitle(), QString::fromStdString(L10n::string("scan.waiting")));
         // The hint moves to a stage before its worker holds the permit; the card names the
         // stage once the journey has entered it.
         drainUntil([&] {
           return service->scanJourney().activeID() ==
                  std::optional<std::string>("scan.stage.models");
         });
         EXPECT_EQ(service->scanHint(), "scan.stage.models");
         EXPECT_EQ(model->card(), Model::RunningCard);
         EXPECT_EQ(model->cardTitle(), QString::fromStdString(L10n::string("scan.stage.models")));
         // Stop first, release second: if the hold were lifted before the page is left, the scan
         // could run on to a preview and there would be nothing to resume.
         model->pageLeft();
         std::lock_guard lock(world->mutex);
         world->holdModels = false;
       },
       Model::ResumeCard, resume, saved, true, false},
      {"preview",
       [this] {
         model->resumeScan();
         drainUntil([&] { return service->phase() == Phase::preview; });
       },
       Model::NoCard, QString(), QString(), false, false},
      {"preview with a selection", [this] { model->selectAll(); }, Model::NoCard, QString(),
       QString(), false, true},
      {"expired",
       [this] {
         // Moving the clock 301 seconds on makes the preview expire; draining the queue lets the
         // service and model take notice.
         clock->advance(301s);
         queue.drain();
       },
       Model::RescanCard, rescan, saved, true, false},
  };
  for (const Row& row : rows) {
    row.reach();
    EXPECT_EQ(model->card(), row.card) << row.state;
    EXPECT_EQ(model->cardTitle(), row.title) << row.state;
    EXPECT_EQ(model->cardDetail(), row.detail) << row.state;
    EXPECT_EQ(model->cardCompact(), row.compact) << row.state;
    EXPECT_EQ(model->showsFooter(), row.footer) << row.state;
  }
  // A rescan card offers its own scan: the header hides its rescan action.
  EXPECT_TRUE(model->showsScanActivity());
  // Everything was selected before the preview expired, yet neither choosing nor cleaning is
  // possible until a new scan.
  EXPECT_FALSE(model->canChoose());
  EXPECT_FALSE(model->canClean());
}

TEST_F(AIToolCleanupPageModelTest, CleaningKeepsTheBarWithProgressAndHidesTheCard) {
  setInventory("appData", caches(2));
  scanToPreview();
  model->selectAll();
  model->requestConfirmation();
  ASSERT_TRUE(model->confirmEnabled());
  // The checks that follow run before the queue is drained again, so they see the state between
  // the start and the end of the cleaning.
  model->confirm();
  EXPECT_FALSE(model->confirming());
  EXPECT_EQ(service->phase(), Phase::cleaning);
  EXPECT_EQ(model->card(), Model::NoCard);
  EXPECT_TRUE(model->showsFooter());
  EXPECT_TRUE(model->progress().isValid());
  // The refresh command changes nothing while cleaning.
  const std::int64_t generation = service->generation();
  // A refresh that took effect would start a new generation, so an unchanged number shows that it
  // was ignored.
  model->refresh();
  EXPECT_EQ(service->generation(), generation);
  drainUntil([&] { return service->phase() == Phase::preview; });
  EXPECT_FALSE(model->progress().isValid());
  EXPECT_TRUE(model->hasResult());
  EXPECT_FALSE(model->resultHasErrors());
  // What went to the Trash says so, never that a tool was uninstalled.
  model->toggleExpanded(firstGroup().id);
  // Rows are built only for an open group, which is why it was expanded first.
  for (const AIToolCleanupRow& row : firstGroup().rows) {
    ASSERT_TRUE(row.cleaned);
    EXPECT_EQ(row.cleanedText.toStdString(), L10n::string("aitools.cleaned_badge"));
    EXPECT_NE(row.cleanedText.toStdString(), L10n::string("software.cleaned_badge"));
    EXPECT_TRUE(row.statusLine.endsWith(row.cleanedText));
  }
}

TEST_F(AIToolCleanupPageModelTest, AResultWithTwentyFiveFailuresListsTheFirstTwenty) {
  std::vector<AICleanupCandidate> many = caches(25);
  setInventory("appData", many);
  {
    // The workers share `world`, so its set of failing paths is changed under the lock. Listing
    // the path of each candidate's one resource makes all 25 fail.
    std::lock_guard lock(world->mutex);
    for (const AICleanupCandidate& candidate : many) {
      world->failing.insert(candidate.resources.front().path);
    }
  }
  scanToPreview();
  model->selectAll();
  model->requestConfirmation();
  model->confirm();
  drainUntil([&] { return service->phase() == Phase::preview; });
  ASSERT_TRUE(model->resultHasErrors());
  // The cut to twenty is made by the model alone: the service keeps all 25 errors, and the title
  // counts 25 while the list below holds 20.
  EXPECT_EQ(service->lastResult()->errors.size(), 25U);
  EXPECT_EQ(model->failuresTitle(), QString::fromStdString(L10n::format("aitools.failures", {25})));
  const QStringList failures = model->failures();
  ASSERT_EQ(failures.size(), 20);
  EXPECT_EQ(failures.front().toStdString(),
            AIToolCleanupCopy::reason(service->lastResult()->errors.front()));
}

// With 95 candidates and pages of 40, the first page leaves 95 - 40 = 55, the second shows 80 and
// leaves 15, and the third shows the remaining 15 rather than a full page.
TEST_F(AIToolCleanupPageModelTest, GroupsPageFortyRowsAtATime) {
  setInventory("appData", caches(95));
  scanToPreview();
  const QString id = firstGroup().id;
  EXPECT_TRUE(firstGroup().rows.isEmpty()) << "a closed group builds no rows";
  model->toggleExpanded(id);
  const struct {
    int rows;
    int more;
  } steps[] = {{40, 55}, {80, 15}, {95, 0}};
  for (const auto& step : steps) {
    const AIToolCleanupGroupValue group = firstGroup();
    ASSERT_EQ(group.rows.size(), step.rows);
    EXPECT_EQ(group.moreCount, step.more);
    // The last shown row of a cut list keeps its divider; the last of all has none.
    EXPECT_EQ(group.rows.back().divider, step.more > 0);
    // Pressed after the checks, so each table row describes the list before this press.
    model->showMore(id);
  }
}

// Each group of values announces itself only when one of its values changed: opening a group
// redraws the preview alone, a tick redraws the selection bar and the ticked row, and a request
// that changes nothing shown announces nothing.
TEST_F(AIToolCleanupPageModelTest, EachGroupAnnouncesOnlyItsOwnChanges) {
  setInventory("appData", caches(3));
  scanToPreview();
  // Starts watching when it is built, so a new one for each step leaves out the signals of earlier
  // steps.
  struct Spies {
    explicit Spies(Model& model)
        : phase(&model, &Model::phaseChanged),
          result(&model, &Model::resultChanged),
          preview(&model, &Model::previewChanged),
          selection(&model, &Model::selectionChanged),
          confirmation(&model, &Model::confirmationChanged),
          sheet(&model, &Model::cliSheetChanged),
          quickLook(&model, &Model::quickLookChanged) {}
    QSignalSpy phase, result, preview, selection, confirmation, sheet, quickLook;
    // Which groups spoke, in the order of the members.
    [[nodiscard]] std::string spoken() const {
      std::string made;
      // One letter per signal, in member order: "--xx---" means that the preview and the selection
      // spoke and the other five stayed silent.
      for (const QSignalSpy* spy :
           {&phase, &result, &preview, &selection, &confirmation, &sheet, &quickLook}) {
        made += spy->isEmpty() ? '-' : 'x';
      }
      return made;
    }
  };
  // The steps build on each other: the row ticked in the third is what allows the confirmation in
  // the fourth to open. The group is looked up when a step runs, because its rows exist only after
  // the first step.
  const struct {
    const char* step;
    std::function<void()> act;
    std::string spoken;
  } steps[] = {
      {"open a group", [&] { model->toggleExpanded(firstGroup().id); }, "--x----"},
      {"the same language again", [&] { model->languageChanged(); }, "-------"},
      {"tick a row", [&] { model->toggleCandidate(firstGroup().rows.front().id); }, "--xx---"},
      {"ask to confirm", [&] { model->requestConfirmation(); }, "----x--"},
      {"cancel", [&] { model->cancelConfirmation(); }, "----x--"},
      {"preview a file", [&] { model->showQuickLook(firstGroup().rows.front().path); }, "------x"},
  };
  for (const auto& step : steps) {
    // Built before the action, since a spy records only what is emitted after it connects.
    const Spies spies(*model);
    step.act();
    EXPECT_EQ(spies.spoken(), step.spoken) << step.step;
  }
  // The end state shows that the actions took hold, not merely that signals were sent.
  EXPECT_TRUE(firstGroup().rows.front().selected);
  EXPECT_EQ(model->selectedCount(), 1);
  EXPECT_FALSE(model->confirming());
  EXPECT_FALSE(model->quickLookPath().isEmpty());
}

// The edge of the paging rule: 40 rows fill the first page exactly, so 40 - 40 = 0 remain and no
// further page is offered.
TEST_F(AIToolCleanupPageModelTest, ExactlyFortyRowsShowNoMoreButton) {
  setInventory("appData", caches(40));
  scanToPreview();
  model->toggleExpanded(firstGroup().id);
  EXPECT_EQ(firstGroup().rows.size(), 40);
  EXPECT_EQ(firstGroup().moreCount, 0);
  // A new scan closes every group and forgets the limits.
  model->showMore(firstGroup().id);
  model->startNewScan();
  EXPECT_TRUE(model->expanded().empty());
  EXPECT_TRUE(model->limits().empty());
}

TEST_F(AIToolCleanupPageModelTest, IssuesGoToTheirSectionsOrTheirOwnLines) {
  // The codes all arrive with the worktree inventory, so their sections must follow from the code
  // and not from the inventory that reported them.
  setInventory(
      "worktrees", {},
      {"modelRootUnverified", "conversation_scan_partial", "ai_cleanup_conversation_scan_partial",
       "worktree_scan_inaccessible", "ai_cleanup_in_use"});
  scanToPreview();
  std::map<QString, int> counts;
  for (const AIToolCleanupSectionValue& section : model->sections()) {
    counts[section.id] = static_cast<int>(section.issues.size());
    EXPECT_TRUE(section.groups.isEmpty());
  }
  // The conversation code counts twice because it arrives with and without the "ai_cleanup_"
  // marker, and both forms go to the same section. Comparing the whole map also rules out further
  // sections.
  EXPECT_EQ(counts,
            (std::map<QString, int>{{"models", 1}, {"conversations", 2}, {"worktrees", 1}}));
  const QList<AIToolCleanupIssue> page = model->pageIssues();
  // The in-use code belongs to none of the three sections, so it is left for the page itself.
  ASSERT_EQ(page.size(), 1);
  EXPECT_EQ(page.front().code, "ai_cleanup_in_use");
  // Issues are no data to clean: with no groups the finished scan still says it found none.
  EXPECT_TRUE(model->showsNoResults());
}

TEST_F(AIToolCleanupPageModelTest, TheSummaryAndInUseLineFollowTheScan) {
  // Three candidates share two owners, and the cursor ones come first, so the owner line has to
  // drop the repeat and put the names in order.
  setInventory("appData", {candidateOf("a", AIDataKind::cache, AITool::cursor,
                                       {resourceAt("a", 10)}, AICandidateState::inUse),
                           candidateOf("b", AIDataKind::database, AITool::cursor,
                                       {resourceAt("b", 10)}, AICandidateState::inUse),
                           candidateOf("c", AIDataKind::cache, AITool::claude,
                                       {resourceAt("c", 10)}, AICandidateState::inUse)});
  scanToPreview();
  const QStringList owners = model->inUseOwners();
  EXPECT_EQ(owners, (QStringList{QString::fromStdString(std::string(name(AITool::claude))),
                                 QString::fromStdString(std::string(name(AITool::cursor)))}));
  // The three candidates are counted, but their 10 bytes each are not: what is in use cannot be
  // cleaned, so the size stays at 0 B.
  EXPECT_EQ(model->summaryTitle(),
            QString::fromStdString(L10n::format("aitools.summary", {3, std::string("0 B")})));
  // An expired preview keeps its scan date, so it is still a preview with its counted summary.
  clock->advance(301s);
  queue.drain();
  EXPECT_TRUE(model->hasPreview());
  EXPECT_EQ(model->summaryTitle(),
            QString::fromStdString(L10n::format("aitools.summary", {3, std::string("0 B")})));
}

TEST_F(AIToolCleanupPageModelTest, AStoppedScanWithOnlyIssuesShowsThePlainResultsTitle) {
  // An issue without a candidate gives the stopped scan something to report but nothing to clean.
  setInventory("appData", {}, {"invalid_catalog"});
  world->holdModels = true;
  service->startScan(false);
  // Waits until the scan has entered the held stage, so that it is stopped midway and not before
  // it got going.
  drainUntil([&] {
    return service->scanJourney().activeID() == std::optional<std::string>("scan.stage.models");
  });
  model->pageLeft();
  {
    std::lock_guard lock(world->mutex);
    world->holdModels = false;
  }
  // The scan was stopped before its first preview, so there is no counted summary and the title
  // falls back to the plain one.
  ASSERT_FALSE(model->hasPreview());
  EXPECT_TRUE(model->showsResultHeader());
  EXPECT_EQ(model->summaryTitle(), QString::fromStdString(L10n::string("scan.card.results")));
  EXPECT_FALSE(model->showsNoResults()) << "a stopped scan does not say nothing was found";
}

TEST_F(AIToolCleanupPageModelTest, TheConfirmationStaysLiveOnlyWhileItMatchesTheService) {
  // Belongs to both "a" and "b", to show that the confirmation counts a resource once however many
  // candidates name it.
  AIResource shared = resourceAt("shared", 7);
  setInventory("appData",
               {candidateOf("a", AIDataKind::cache, AITool::cursor, {resourceAt("a", 10), shared}),
                candidateOf("b", AIDataKind::cache, AITool::cursor, {resourceAt("b", 20), shared}),
                candidateOf("c", AIDataKind::cache, AITool::cursor, {resourceAt("c", 30)})});
  scanToPreview();
  // Nothing selected: nothing opens.
  model->requestConfirmation();
  EXPECT_FALSE(model->confirming());
  model->toggleCandidate("a");
  model->toggleCandidate("b");
  model->requestConfirmation();
  ASSERT_TRUE(model->confirming());
  // The shared resource is listed and counted once.
  EXPECT_EQ(model->confirmResources().size(), 3);
  // Two candidates with 10 + 20 + 7 = 37 bytes. Adding up each candidate's own total would count
  // the shared 7 twice and give 17 + 27 = 44.
  EXPECT_EQ(model->confirmBody().toStdString(),
            L10n::format("aitools.confirm_body", {2, AIToolCleanupCopy::bytes(37)}));
  // The confirmation compares the current selection with the one it was opened for. It turns off
  // when a candidate is added or removed and comes back when the selection is the same again, but
  // expiry turns it off whatever is selected.
  const struct {
    const char* change;
    std::function<void()> apply;
    bool enabled;
  } steps[] = {
      {"as made", [] {}, true},
      {"one more", [this] { model->toggleCandidate("c"); }, false},
      {"back", [this] { model->toggleCandidate("c"); }, true},
      {"one fewer", [this] { model->toggleCandidate("b"); }, false},
      {"back again", [this] { model->toggleCandidate("b"); }, true},
      {"expired",
       [this] {
         clock->advance(301s);
         queue.drain();
       },
       false},
  };
  for (const auto& step : steps) {
    step.apply();
    EXPECT_EQ(model->confirmEnabled(), step.enabled) << step.change;
  }
  // Called while disabled, to show that confirm() checks the rule itself and does not rely on the
  // button: the dialog stays open and the executor receives nothing.
  model->confirm();
  EXPECT_TRUE(model->confirming()) << "a disabled confirmation cleans nothing";
  EXPECT_TRUE(world->executed.empty());
  model->cancelConfirmation();
  EXPECT_FALSE(model->confirming());
}

TEST_F(AIToolCleanupPageModelTest, ANewGenerationDisablesTheConfirmationForGood) {
  setInventory("appData", caches(2));
  scanToPreview();
  model->selectAll();
  model->requestConfirmation();
  EXPECT_TRUE(model->confirmEnabled());
  // A refresh from the preview starts a new scan, and with it a new generation.
  model->refresh();
  drainUntil([&] { return service->phase() == Phase::preview; });
  // The same two candidates are selected again, so the selection matches the one confirmed; the
  // generation alone keeps the confirmation disabled.
  model->selectAll();
  EXPECT_FALSE(model->confirmEnabled());
}

TEST_F(AIToolCleanupPageModelTest, ClosingTheToolSheetMarksOnlyWhatTheSoftwareServiceCleaned) {
  CliTool tool;
  tool.id = "npm:opencode";
  tool.displayName = "opencode";
  // The candidate's id is the tool's id with "cli:" in front. The service records cleaned
  // candidates by the long form, while the hooks use the short one.
  AICleanupCandidate candidate = candidateOf("cli:npm:opencode", AIDataKind::tool, AITool::opencode,
                                             {resourceAt("bin/opencode", 5)});
  candidate.cliTool = tool;
  setInventory("cliData", {candidate});
  scanToPreview();
  model->manage("cli:npm:opencode");
  ASSERT_NE(model->cliSheet(), nullptr);
  // A result the software service does not record as cleaned leaves the candidate alone.
  model->closeCliSheet(CliUninstallResult{});
  // The marking hook runs for any result. Whether the candidate then counts as cleaned depends on
  // what isCLIToolCleaned answers, and here the set is still empty.
  EXPECT_EQ(marked, (std::vector<std::string>{"npm:opencode"}));
  EXPECT_FALSE(service->cleanedIDs().contains("cli:npm:opencode"));
  EXPECT_EQ(model->cliSheet(), nullptr);
  model->manage("cli:npm:opencode");
  // Filled before the sheet closes, because closing is when the model asks the hook.
  softwareCleaned.insert("npm:opencode");
  model->closeCliSheet(CliUninstallResult{});
  EXPECT_TRUE(service->cleanedIDs().contains("cli:npm:opencode"));
  // An uninstalled tool says so.
  model->toggleExpanded(firstGroup().id);
  const AIToolCleanupRow row = firstGroup().rows.front();
  EXPECT_EQ(row.cleanedText.toStdString(), L10n::string("software.cleaned_badge"));
  EXPECT_TRUE(row.statusLine.endsWith(row.cleanedText));
  // A cancel only closes.
  marked.clear();
  model->closeCliSheet(std::nullopt);
  EXPECT_TRUE(marked.empty());
}

TEST_F(AIToolCleanupPageModelTest, LeavingThePageStopsTheScanButTheRefreshCommandWaits) {
  setInventory("appData", caches(1));
  world->holdModels = true;
  model->startNewScan();
  drainUntil([&] { return service->scanHint() == "scan.stage.models"; });
  // Taken while the scan is held in its stage, so the refresh below meets a scan that is surely
  // still running.
  const std::int64_t generation = service->generation();
  model->refresh();
  EXPECT_EQ(service->generation(), generation) << "the refresh command waits for the scan";
  model->pageLeft();
  // The stop shows at once, although the held stage has not been released yet.
  EXPECT_EQ(service->scanJourney().status(), ScanJourney::Status::stopped);
  {
    std::lock_guard lock(world->mutex);
    world->holdModels = false;
  }
  EXPECT_EQ(model->card(), Model::ResumeCard);
}

TEST_F(AIToolCleanupPageModelTest, ChoosingAnAgeOpensTheConversationGroup) {
  AICleanupCandidate old = candidateOf("chat", AIDataKind::conversation, AITool::claude,
                                       {resourceAt(".claude/projects/p/chat.jsonl", 40)});
  // Last active 400 days ago, so the thirty-day choice below includes it.
  old.lastActivity = clock->now() - 400 * 24h;
  setInventory("conversations", {old});
  scanToPreview();
  const QString id = firstGroup().id;
  model->setAge(id, "days30");
  EXPECT_TRUE(firstGroup().expanded);
  EXPECT_EQ(firstGroup().rows.size(), 1);
  EXPECT_FALSE(firstGroup().rows.front().modifiedLine.isEmpty());
  model->setAge(id, "dontList");
  EXPECT_TRUE(firstGroup().expanded) << "don't-list keeps the group open";
  // With nothing listed, the open group asks for an age instead of showing rows, while its summary
  // still counts the one session and its 40 bytes.
  EXPECT_EQ(firstGroup().emptyText, QString::fromStdString(L10n::string("aitools.pick_age")));
  EXPECT_EQ(firstGroup().summary.toStdString(),
            L10n::formatCounted("aitools.sessions_total", 1, {1, AIToolCleanupCopy::bytes(40)}));
}

TEST_F(AIToolCleanupPageModelTest, TheSummaryCountsOnlyTheConversationsTheAgeLists) {
  AICleanupCandidate chat = candidateOf("chat", AIDataKind::conversation, AITool::claude,
                                        {resourceAt(".claude/projects/p/chat.jsonl", 40)});
  chat.lastActivity = clock->now() - 400 * 24h;
  setInventory("appData", caches(1));
  // Inventories are kept by name, so this one joins the cache above and the scan reports both.
  setInventory("conversations", {chat});
  scanToPreview();
  // The expected count is 2 in both checks; just the size changes, from 1000 + 40 = 1040 bytes to
  // 1000 once the conversation is hidden.
  const auto summary = [](std::uint64_t bytes) {
    return QString::fromStdString(
        L10n::format("aitools.summary", {2, AIToolCleanupCopy::bytes(static_cast<double>(bytes))}));
  };
  EXPECT_EQ(model->summaryTitle(), summary(1000 + 40));
  // The cache's section comes first and the conversations second, hence index 1.
  const QString conversations = model->sections()[1].groups[0].id;
  model->setAge(conversations, "dontList");
  EXPECT_EQ(model->summaryTitle(), summary(1000)) << "a hidden conversation cannot be cleaned";
  // Selecting all skips the hidden conversation, so the cache is the one candidate selected.
  model->selectAll();
  EXPECT_EQ(model->selectedCount(), 1);
}

}  // namespace
}  // namespace corvane
