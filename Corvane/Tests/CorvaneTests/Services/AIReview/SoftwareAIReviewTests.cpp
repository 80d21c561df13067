// The assistant's review of the installed applications over a real software service and a fake
// model that records each request: the prompts against golden files in both languages, the
// judging of replies, the preview actions that come only from installed applications and only
// when the disk is tight, the fallback after a failed exchange, the chat footer, the chat's
// software module and the free-space label.
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Services/AIReview/SoftwareAIReview.hpp"
#include "Tests/CorvaneTests/Views/Pogwell/AIChatFixture.hpp"
#include "Tests/CorvaneTests/Views/Software/SoftwarePageFixture.hpp"

namespace corvane {
namespace {

using testing::listedApp;

// A system volume of 500 GB in which just the free space varies. In these tests 10 GB free counts
// as tight and 200 GB does not.
DiskVolume systemVolume(double free) {
  DiskVolume volume;
  volume.name = "System";
  volume.path = "/";
  volume.total = 500e9;
  volume.free = free;
  volume.kind = DiskVolumeKind::system;
  return volume;
}

// The path starts at the source directory compiled into the tests, so it does not depend on where
// they run. A file that cannot be opened gives an empty string, which the caller has to check, or
// the comparison would blame the prompt.
std::string golden(const std::string& name) {
  std::ifstream file(std::string(CORVANE_SOURCE_DIR) +
                     "/Tests/CorvaneTests/Services/AIReview/Golden/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// An uninstall action as the model might propose it. Each of path, identifier and name may be
// absent, so a test can show which one is enough to find an installed application.
TovikAction proposal(std::optional<std::string> path, std::optional<std::string> bundleID,
                     std::optional<std::string> name, std::string title = "Remove it") {
  TovikAction action;
  action.kind = TovikAction::Kind::uninstall;
  action.title = std::move(title);
  action.detail = "frees room";
  action.appPath = std::move(path);
  action.bundleID = std::move(bundleID);
  action.appName = std::move(name);
  return action;
}

// Long enough and free of placeholder phrases, so it is stored word for word and can be compared
// with the narrative directly.
constexpr std::string_view usefulReply =
    "Overview: three apps, the disk is tight, the large one is a game you installed.";

// Couples the software service of the base fixture to a model answered by hand. Tests publish an
// inventory, start a review, and settle the recorded request by its index; the two members for
// configuration and volumes steer which path the review takes.
class SoftwareAIReviewTest : public testing::SoftwarePageFixture {
 protected:
  // The functions capture the fixture and read its members when called, so volumes and the
  // configured flag must be changed before a review starts. The cloud settings are the same in
  // every test; whether the assistant counts as configured is answered separately by the flag.
  SoftwareAIReview::Environment environment() {
    return {.mainQueue = &queue,
            .aiConfigured = [this] { return configured; },
            .loadSettings =
                [] {
                  AISettings settings;
                  settings.mode = AISettings::Mode::cloud;
                  settings.baseURL = "https://api.example.com/v1";
                  settings.apiKey = "key";
                  settings.cloudModel = "M";
                  settings.cloudPrivacyAcknowledged = true;
                  return settings;
                },
            .chat =
                [this](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                       CancellationToken token) {
                  // Records the exchange without answering it, so the review stays open until the
                  // test replies or fails it.
                  client.calls.push_back({std::move(request), std::move(completion), token});
                },
            .volumes = [this] { return volumes; }};
  }

  // Reviews the published inventory and answers the one request with `reply`.
  void review(const std::string& reply, std::vector<TovikAction> actions = {}) {
    // The completion writes to this local flag, so the helper waits for it before returning.
    bool done = false;
    SoftwareAIReview::enrichIfNeeded(
        service(), true, [&done] { done = true; }, environment());
    // Expects exactly one recorded request, so a test that calls this helper twice must clear the
    // recorded calls in between.
    ASSERT_EQ(client.calls.size(), 1U);
    client.reply(0, reply, std::move(actions));
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_FALSE(service().isAIEnriching());
  }

  // Three sizes far apart, 300 MB, 20 GB and 5 MB, and not in order of size. The game is the
  // obvious candidate on a tight disk.
  std::vector<InstalledApp> apps() {
    return {listedApp("Editor", 300'000'000), listedApp("Game", 20'000'000'000),
            listedApp("Notes", 5'000'000)};
  }

  bool configured = true;
  // 10 GB free of 500 GB, or 2 percent, so the disk is tight unless a test says otherwise.
  std::vector<DiskVolume> volumes = {systemVolume(10e9)};
  testing::FakeChatClient client;
};

TEST_F(SoftwareAIReviewTest, PromptsMatchTheGoldenFiles) {
  for (const auto& [language, file] : {std::pair{AppLanguage::english, "software-review-en.txt"},
                                       std::pair{AppLanguage::chinese, "software-review-zh.txt"}}) {
    const std::string expected = golden(file);
    // Stops on a missing or empty golden file with its name, before a long and misleading text
    // difference.
    ASSERT_FALSE(expected.empty()) << file;
    // One golden file holds both prompts, with a marker line between them. The inventory is a
    // fixed placeholder, so the files change with the wording of the prompts and not with the
    // table's format.
    EXPECT_EQ(SoftwareAIReview::systemText(language) + "\n<<<USER>>>\n" +
                  SoftwareAIReview::userText(language, true, "CONTEXT name|bundle|bytes"),
              expected)
        << file;
  }
  // The golden files cover the tight disk; these two checks cover the other wording, with an empty
  // inventory to show that the line does not depend on it.
  EXPECT_NE(SoftwareAIReview::userText(AppLanguage::english, false, "").find("Disk tight = no."),
            std::string::npos);
  EXPECT_NE(SoftwareAIReview::userText(AppLanguage::chinese, false, "").find("Disk tight = 否."),
            std::string::npos);
}

TEST_F(SoftwareAIReviewTest, OneRequestCarriesThePromptsAndTheInventory) {
  publish(apps());
  bool done = false;
  SoftwareAIReview::enrichIfNeeded(
      service(), true, [&done] { done = true; }, environment());
  ASSERT_EQ(client.calls.size(), 1U);
  const AIClient::ChatRequest& request = client.calls[0].request;
  EXPECT_EQ(request.intensity, AIIntensity::standard);
  EXPECT_EQ(request.systemExtra, SoftwareAIReview::systemText(AppLanguage::english));
  ASSERT_EQ(request.messages.size(), 1U);
  // The flag and the label both follow from the fixture's volume: 10e9 bytes free is tight and
  // reads "10 GB". The label goes into the inventory text as well, so the two must come from the
  // same volume.
  EXPECT_EQ(request.messages[0].content,
            SoftwareAIReview::userText(AppLanguage::english, true,
                                       service().contextTextForAI(true, "10 GB")));
  EXPECT_TRUE(service().isAIEnriching());
  // The request is answered so that the completion, which refers to a local variable, has run
  // before the test returns.
  client.reply(0, std::string(usefulReply));
  ASSERT_TRUE(pumpUntil([&] { return done; }));
}

TEST_F(SoftwareAIReviewTest, UselessTexts) {
  struct Case {
    std::string text;
    bool useless;
  };
  // Two code points and three bytes that count as one character. Fifteen of them take 45 bytes and
  // are still too short, which a count of bytes or code points would get wrong.
  const std::string e = "e\xCC\x81";  // e and a combining acute: one character
  std::string fifteenCombining;
  std::string sixteenCombining;
  for (int index = 0; index < 15; ++index) {
    fifteenCombining += e;
  }
  sixteenCombining = fifteenCombining + e;
  // The limit falls between 15 characters, useless, and 16, usable. The longer texts further down
  // pass that limit and are rejected for a phrase of an empty or thinking reply, wherever it
  // stands and, for the English one in capitals, regardless of case.
  for (const Case& each : std::vector<Case>{
           {"", true},
           {"  \n ", true},
           {"123456789012345", true},
           {"1234567890123456", false},
           {"应用很多磁盘空间尚可不必卸载任", true},     // 15
           {"应用很多磁盘空间尚可不必卸载任何", false},  // 16
           {fifteenCombining, true},
           {sixteenCombining, false},
           {"A long enough reply but 已思考完毕 here", true},
           {"A long enough reply, see 见下方可展开 here", true},
           {"没读到有效正文 and more words here", true},
           {"Sorry: NO USABLE REPLY from the model", true},
           {"The model returned no text. Try again or pick another model.", true},
           {"A long enough reply 换个问法或点强度 here", true},
       }) {
    SCOPED_TRACE(each.text);
    EXPECT_EQ(SoftwareAIReview::isUseless(each.text), each.useless);
  }
}

TEST_F(SoftwareAIReviewTest, SanitizeRemovesTheFenceWordAndPlaceholders) {
  // The placeholder goes together with its brackets, and trimming comes after the removals, since
  // they leave spaces at both ends.
  EXPECT_EQ(SoftwareAIReview::sanitize(" tovik-json Body（已思考完毕，见下方可展开的过程）\n"),
            "Body");
  // Just the outer spaces are trimmed: the two that surrounded the removed placeholder stay, hence
  // the double space between the letters.
  EXPECT_EQ(SoftwareAIReview::sanitize("A 已思考完毕，见下方可展开的过程 B 已思考完毕"), "A  B");
}

// Proposals become previews only for one installed application, always with its own path and
// identifier, and only when the disk is tight.
TEST_F(SoftwareAIReviewTest, PreviewActionsComeFromInstalledApps) {
  publish(apps());
  // Four proposals give three previews. The first has a path that is not installed, but its
  // identifier finds the game; the second matches nothing and is dropped; the third is found by
  // its title alone; the fourth has an empty title and gets a default one.
  review(std::string(usefulReply),
         {proposal("/tmp/Evil.app", "com.example.Game", {}),
          proposal({}, "com.example.missing", "Missing"), proposal({}, {}, {}, "Notes"),
          proposal({}, "com.example.Editor", {}, "")});
  const std::vector<SoftwareAIPreviewAction>& previews = service().aiPreviewActions();
  ASSERT_EQ(previews.size(), 3U);
  // The path is the installed application's own and not the one the model sent, so a later
  // uninstall preview opens what is really there.
  EXPECT_EQ(previews[0].path, "/Applications/Game.app");
  EXPECT_EQ(previews[0].bundleID, "com.example.Game");
  EXPECT_EQ(previews[0].title, "Remove it");
  EXPECT_EQ(previews[0].reason, "frees room");
  EXPECT_EQ(previews[1].path, "/Applications/Notes.app");
  EXPECT_EQ(previews[2].title, "Open uninstall preview");
  EXPECT_EQ(service().aiNarrative(), std::string(usefulReply));
  EXPECT_FALSE(service().lastAIError());
}

TEST_F(SoftwareAIReviewTest, NoPreviewsWhenTheDiskIsNotTight) {
  volumes = {systemVolume(200e9)};
  publish(apps());
  // The proposal names an installed application and would become a preview on a tight disk, so the
  // free space alone decides here. The narrative is kept.
  review(std::string(usefulReply), {proposal({}, "com.example.Game", {})});
  EXPECT_TRUE(service().aiPreviewActions().empty());
  EXPECT_EQ(service().aiNarrative(), std::string(usefulReply));
}

// A reply whose prose is empty takes the action block's summary; a useless one the rule text,
// keeping its previews.
TEST_F(SoftwareAIReviewTest, NarrativeFromSummaryOrRules) {
  publish(apps());
  // The whole reply is one fenced block, and no actions are handed over beside it, so both the
  // narrative and the preview must come out of its JSON.
  review(
      "```tovik-json\n{\"summary\": \"The game takes most of the room on this disk.\", "
      "\"actions\": [{\"type\": \"uninstall\", \"title\": \"Game\", \"bundleID\": "
      "\"com.example.Game\"}]}\n```");
  EXPECT_EQ(service().aiNarrative(), "The game takes most of the room on this disk.");
  ASSERT_EQ(service().aiPreviewActions().size(), 1U);

  // Both resets are needed: a stored narrative would stop the second review, and the helper
  // expects to find a single recorded request.
  service().setAINarrative(std::nullopt);
  client.calls.clear();
  // Ten characters are too few for a narrative, but the proposal that came with them is still
  // matched against the inventory.
  review("Too short.", {proposal({}, "com.example.Notes", {})});
  EXPECT_EQ(service().aiNarrative(),
            "3 applications are installed. The system disk is tight: large applications you no "
            "longer use are the first place to free space.");
  ASSERT_EQ(service().aiPreviewActions().size(), 1U);
  EXPECT_EQ(service().aiPreviewActions()[0].path, "/Applications/Notes.app");
}

TEST_F(SoftwareAIReviewTest, AFailedRequestLeavesTheRuleTextAndNoError) {
  // With 200 GB free the fallback takes its other wording, the one for a disk with room.
  volumes = {systemVolume(200e9)};
  publish(apps());
  bool done = false;
  SoftwareAIReview::enrichIfNeeded(
      service(), true, [&done] { done = true; }, environment());
  ASSERT_EQ(client.calls.size(), 1U);
  // The message spans two lines; neither reaches the narrative, which is the plain rule text.
  client.fail(0, AIClientError::network("connection refused\n[SoftwareAIScan] forged"));
  ASSERT_TRUE(pumpUntil([&] { return done; }));
  EXPECT_EQ(service().aiNarrative(),
            "3 applications are installed. The system disk has room: nothing needs to be "
            "uninstalled.");
  // The failure is not reported as an error: the review ends as finished, with a narrative and
  // without previews.
  EXPECT_FALSE(service().lastAIError());
  EXPECT_TRUE(service().aiPreviewActions().empty());
  EXPECT_FALSE(service().isAIEnriching());
}

TEST_F(SoftwareAIReviewTest, NothingStartsWithoutTheAssistantOrForAFreshNarrative) {
  publish(apps());
  configured = false;
  bool done = false;
  SoftwareAIReview::enrichIfNeeded(
      service(), true, [&done] { done = true; }, environment());
  // Checked without pumping, so an unconfigured assistant must end the review within the call.
  // Unlike after a failed request, no rule text is stored.
  EXPECT_TRUE(done);
  EXPECT_TRUE(client.calls.empty());
  EXPECT_FALSE(service().aiNarrative());

  configured = true;
  service().setAINarrative("Already reviewed this inventory.");
  // The completion may be empty; the review must not call it unconditionally when it stops early.
  SoftwareAIReview::enrichIfNeeded(service(), true, {}, environment());
  EXPECT_TRUE(client.calls.empty());
}

TEST_F(SoftwareAIReviewTest, ChatSummaryFooter) {
  publish(apps());
  // Without a stored narrative the chat gets a rule text of its own, which points to the Software
  // page and says nothing of the disk. It takes no footer.
  EXPECT_EQ(SoftwareAIReview::chatSummary(service()),
            "3 applications are installed. Open the Software page to see them by size.");
  service().setAINarrative("  Keep the editor; the game is large.  ");
  // The narrative is trimmed first, then the footer follows after a blank line.
  EXPECT_EQ(SoftwareAIReview::chatSummary(service()),
            "Keep the editor; the game is large.\n\nNothing was uninstalled. Open the Software "
            "page to review.");
  // The narrative already says that nothing was uninstalled, in capitals here, so the footer would
  // repeat it and is left out.
  service().setAINarrative("Large apps listed; NOT UNINSTALLED anything.");
  EXPECT_EQ(SoftwareAIReview::chatSummary(service()),
            "Large apps listed; NOT UNINSTALLED anything.");
}

TEST_F(SoftwareAIReviewTest, ChatModuleListsAtMostFourPreviewsThenOpensTheSoftwarePage) {
  std::vector<InstalledApp> many;
  for (const char* name : {"A", "B", "C", "D", "E", "F"}) {
    many.push_back(listedApp(name, 2'000'000'000));
  }
  publish(many);
  std::vector<SoftwareAIPreviewAction> previews;
  // Six previews, more than the chat shows, all with empty titles so that the action's own wording
  // has to appear.
  for (const InstalledApp& app : many) {
    previews.push_back(
        {.title = "", .path = app.path, .bundleID = app.bundleIdentifier, .reason = ""});
  }
  service().setAIPreviewActions(previews);
  // An existing usable narrative keeps the module from sending a request, so the answer must be
  // built from the stored previews.
  service().setAINarrative("A narrative that already fits the fresh inventory.");
  std::optional<ModuleChatResult> answer;
  SoftwareAIReview::runForChat(
      &service(), true, [&answer](ModuleChatResult result) { answer = std::move(result); },
      environment());
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
  EXPECT_TRUE(client.calls.empty());
  // Four uninstall actions plus the one that opens the Software page; the fifth and sixth previews
  // are left out.
  ASSERT_EQ(answer->actions.size(), 5U);
  for (std::size_t index = 0; index < 4; ++index) {
    const TovikAction& action = answer->actions[index];
    EXPECT_EQ(action.kind, TovikAction::Kind::uninstall);
    EXPECT_EQ(action.title, "Preview uninstall");
    // The stored preview has no name field set, so the action's name has to come from the
    // installed application it refers to.
    EXPECT_EQ(action.appName, many[index].name);
    EXPECT_EQ(action.appPath, many[index].path);
    EXPECT_EQ(action.bundleID, many[index].bundleIdentifier);
  }
  EXPECT_EQ(answer->actions[4].kind, TovikAction::Kind::openSoftware);
  EXPECT_EQ(answer->actions[4].title, "Open Software");
  // Actions made from similar previews still need identifiers of their own.
  EXPECT_NE(answer->actions[0].id, answer->actions[1].id);
  EXPECT_FALSE(answer->wasBusy);
  EXPECT_EQ(answer->summary,
            "A narrative that already fits the fresh inventory.\n\nNothing was uninstalled. Open "
            "the Software page to review.");
}

TEST_F(SoftwareAIReviewTest, ChatModuleWithoutApps) {
  std::optional<ModuleChatResult> answer;
  configured = false;
  // Nothing has been published, so the inventory is empty. The module must still complete, and it
  // keeps the action that opens the Software page.
  SoftwareAIReview::runForChat(
      &service(), true, [&answer](ModuleChatResult result) { answer = std::move(result); },
      environment());
  ASSERT_TRUE(pumpUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(answer->summary, "No applications were found.");
  ASSERT_EQ(answer->actions.size(), 1U);
  EXPECT_EQ(answer->actions[0].kind, TovikAction::Kind::openSoftware);
}

TEST_F(SoftwareAIReviewTest, FreeSpaceLabel) {
  EXPECT_EQ(SoftwareAIReview::freeSpaceLabel({}), "—");
  EXPECT_EQ(SoftwareAIReview::freeSpaceLabel({systemVolume(12e9)}), "12 GB");
  // The last two are finite but lie outside the signed 64-bit range of about ±9.22e18, where
  // converting a double to such an integer is undefined. All four must give the dash instead of a
  // number.
  for (const double bad : {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(), 1e19, -1e19}) {
    EXPECT_EQ(SoftwareAIReview::freeSpaceLabel({systemVolume(bad)}), "—") << bad;
  }
  // With no system volume in the list, the label falls back to the one volume there is, even a
  // disk image mounted elsewhere.
  DiskVolume image = systemVolume(3e9);
  image.kind = DiskVolumeKind::diskImage;
  image.path = "/mnt/image";
  EXPECT_EQ(SoftwareAIReview::freeSpaceLabel({image}), "3 GB");
}

}  // namespace
}  // namespace corvane
