// The assistant's review of a cleanup preview over a real cleanup service and a fake model that
// records each request: the prompts in both languages for a local and a cloud endpoint, the
// retry after an unusable reply, the fallback to the rule-based narrative, the stale and busy
// cases, the rule-based narrative itself and the chat's cleanup module.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Text.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/AIReview/CleanupAIScan.hpp"
#include "Tests/CorvaneTests/Views/Cleanup/CleanupPageFixture.hpp"
#include "Tests/CorvaneTests/Views/Pogwell/AIChatFixture.hpp"

namespace corvane {
namespace {

// The prompt texts, byte for byte.
constexpr std::string_view enRule =
    "【Language · REQUIRED — override any Chinese in this prompt】\nAll user-visible text MUST be "
    "natural English only (body, summary, title, detail, button labels, status lines). Do NOT "
    "reply in Chinese. Do NOT mix Chinese characters into the body. Keep JSON keys (type, summary, "
    "actions, title, detail, …) as specified; values in English.";
// The Chinese counterpart of the English rule. In both languages the same rule text stands in
// three places: inside the system prompt, after the length hint of the first request, and at the
// head of the retry.
constexpr std::string_view zhRule =
    "【语言 · "
    "强制】所有用户可见文案必须用简体中文（正文、summary、title、detail）。禁止英文整段回复。";
// The system prompt is this head, then the language rule, then the tail. The head ends with a line
// break because the rule has none of its own at its start.
constexpr std::string_view systemHead =
    "You are Corvane Cleanup advisor (not an auto-cleaner).\nThe app already scanned; you only "
    "analyze the table and advise what the user may tick.\nRules: speak only from the table; use "
    "path= fields to distinguish same titles; never invent paths/sizes;\nnever delete/move; never "
    "claim cleanup is done; never tick for the user.\nIf unsure whether an item is personal "
    "media/project vs regenerable cache, say so and tell user to open the path in the file "
    "manager.\n";
// Begins with a line break because the rule that precedes it ends without one.
constexpr std::string_view systemTail = "\nTone: short, plain; no scareware.";
constexpr std::string_view enStructure =
    "Structure (you decide content from the table only):\nOverview: one line.\nSafe to tick first: "
    "items you judge regenerable/low personal risk — cite path= when possible.\nLeave alone: "
    "personal files, projects, ambiguous same-name folders — cite path=.\nDon't: don't select for "
    "user; don't invent rows not in the table.\n";
// The length hint is the one part of the user prompt that differs between a local and a cloud
// endpoint; structure and bullet hint depend on the language alone.
constexpr std::string_view enLocal = "Keep under ~100 words.";
constexpr std::string_view enCloud = "About 80–160 words.";
// The leading space belongs to the text: the bullet hint is appended straight to the length hint,
// giving "Keep under ~100 words. Bullets with ...".
constexpr std::string_view enBullets = " Bullets with \"·\" ok.";
constexpr std::string_view zhStructure =
    "结构（内容由表自判，勿套固定应用名单）：\n【总览】一句。\n【可以先勾】你判断可再生/"
    "低个人风险的项——尽量写出 path=。\n【先别勾】个人文件、项目、同名难辨项——写出 "
    "path=；不确定就写需用户在文件管理器里看。\n【别做】不替用户勾选；不编表外路径。\n";
constexpr std::string_view zhLocal = "全文约 80～120 字。";
constexpr std::string_view zhCloud = "全文约 120～220 字。";
constexpr std::string_view zhBullets = " 分条用「·」。";
// This opening stays English in both languages, as do the system head and the retry head; the rule
// that follows is what turns the reply to the wanted language.
constexpr std::string_view userHead =
    "Scan list ready (nothing selected, nothing deleted). Advise only.\n\n";
// The heading above the table is Chinese in the English prompt as well, so an English request is
// expected to contain it.
constexpr std::string_view tableHeader = "\n\n【只能依据这张表】\n";
// Starts with a line break because the retry text is the rule, this head and then the table,
// joined without separators.
constexpr std::string_view retryHead =
    "\nFrom this cleanup table only, write 3–5 short bullets (no think tags):\nwhich paths look OK "
    "to tick first vs leave alone. Cite path= values. Do not invent rows.\nData:\n";

// The model's request of exchange `index`, as the chat fixture's fake client recorded it.
const std::string& userText(const testing::FakeChatClient& model, std::size_t index) {
  // The checked at() makes a missing exchange throw, which fails the test instead of reading past
  // the recorded calls.
  return model.calls.at(index).request.messages.at(0).content;
}

// The model name matters beyond the request: the status hint shown while the review runs is built
// from it, as in "Local · qwen3:8b".
AISettings localSettings() {
  AISettings settings;
  settings.mode = AISettings::Mode::localOnly;
  settings.localEndpoint = "http://127.0.0.1:11434/v1";
  settings.localModel = "qwen3:8b";
  return settings;
}

// A complete cloud configuration. The one-letter model name reappears in the expected hint "Cloud
// · M".
AISettings cloudSettings() {
  AISettings settings;
  settings.mode = AISettings::Mode::cloud;
  settings.baseURL = "https://api.example.com/v1";
  settings.apiKey = "key";
  settings.cloudModel = "M";
  settings.cloudPrivacyAcknowledged = true;
  return settings;
}

// Couples the cleanup service of the base fixture to a model whose answers each test gives by
// hand. A test scans a preview, starts a review, replies to or fails a recorded exchange by its
// index, and then drains the queue before looking at the service.
class CleanupAIScanTests : public testing::CleanupPageFixture {
 protected:
  // The expected English texts need a fixed language, so it is set before any test body runs;
  // tests that need Chinese switch it themselves.
  CleanupAIScanTests() { setLanguage("en"); }
  // The language lives in the standard defaults, which outlast the fixture, so the key is removed
  // to keep a test that ended in Chinese from changing the next one.
  ~CleanupAIScanTests() override { (void)UserDefaults::standard().remove("app.language"); }

  static void setLanguage(const std::string& language) {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", language).hasValue());
  }

  // Builds a fresh environment for each call. Its functions capture the fixture, so a change to
  // the settings member is seen by the next review without further wiring, and the environment
  // must not be used after the fixture is gone.
  CleanupAIScan::Environment environment() {
    return {
        .mainQueue = &queue,
        .loadSettings = [this] { return settings; },
        .chat =
            [this](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                   CancellationToken token) {
              // Recording does not answer: the review stays open until the test replies, fails the
              // exchange or drops it. The completion and the token are moved into the record, so
              // clearing the recorded calls releases them, which the test of an unanswered review
              // depends on.
              model.calls.push_back({std::move(request), std::move(completion), std::move(token)});
            }};
  }

  // A preview of caches and logs, scanned through the service.
  void preview(std::vector<CleanupCategoryGroup> groups) {
    // The scanner gets its result before the scan starts, since the scan is what picks it up.
    scanner.add(std::move(groups));
    (void)service().startScan({.force = true});
    // A fatal assertion inside a helper leaves the helper alone, so a test would run on after a
    // failed scan, with that failure already reported.
    ASSERT_TRUE(scanned());
  }
  // The default material for a review: two categories with one item each, 4000 and 3000 bytes, so
  // the table and the rule-based narrative both have something to show.
  void standardPreview() {
    preview({group(CleanupCategory::userCache,
                   {item("app", "Library/Caches/App", CleanupCategory::userCache, 4000)}),
             group(CleanupCategory::userLogs,
                   {item("log", "Library/Logs/Tool", CleanupCategory::userLogs, 3000)})});
  }

  // Starts a review and counts its completions.
  void enrich(bool useAI = true) {
    // The completion is counted instead of flagged, so that a review ending twice fails a test
    // just as one that does not end at all.
    CleanupAIScan::enrichIfNeeded(
        service(), useAI, [this] { ++completions; }, environment());
  }

  // Read through the environment when a review asks for its settings, so a test must change it
  // before it starts the review.
  AISettings settings = localSettings();
  testing::FakeChatClient model;
  int completions = 0;
};

}  // namespace

// Each case walks one review from start to end: first request, unusable reply, lighter retry,
// usable reply. Language and endpoint are crossed, which gives four cases that share one preview.
TEST_F(CleanupAIScanTests, ThePromptsFollowTheLanguageAndTheEndpointAndTheRetryIsLight) {
  // What a case expects. The endpoint decides the length hint and the intensity, light for local
  // and standard for cloud; the language decides rule, structure and bullets; the status hint
  // depends on both.
  struct Case {
    const char* language;
    bool local;
    std::string_view rule;
    std::string_view structure;
    std::string_view length;
    std::string_view bullets;
    AIIntensity intensity;
    const char* hint;
  };
  const Case cases[] = {
      {"en", true, enRule, enStructure, enLocal, enBullets, AIIntensity::light, "Local · qwen3:8b"},
      {"en", false, enRule, enStructure, enCloud, enBullets, AIIntensity::standard, "Cloud · M"},
      {"zh-Hans", true, zhRule, zhStructure, zhLocal, zhBullets, AIIntensity::light,
       "本地 · qwen3:8b"},
      {"zh-Hans", false, zhRule, zhStructure, zhCloud, zhBullets, AIIntensity::standard,
       "云端 · M"},
  };
  standardPreview();
  // Taken once, while the language is still English, and compared in the Chinese cases too, so the
  // table text must not follow the language.
  const std::string table = service().contextTextForAI();
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.language) + (test.local ? " local" : " cloud"));
    setLanguage(test.language);
    settings = test.local ? localSettings() : cloudSettings();
    // The review stored by the previous case would count as an existing narrative and keep this
    // case from sending a request.
    service().setAINarrative(std::nullopt);
    model.calls.clear();
    completions = 0;

    enrich();
    ASSERT_EQ(model.calls.size(), 1U);
    // Between request and answer the service reports the review as running, and its scan hint
    // names the endpoint kind and the model.
    EXPECT_TRUE(service().isAIEnriching());
    EXPECT_EQ(service().scanHint(), test.hint);
    // This refers into the recorded calls. It is not used after the reply below, because recording
    // the second exchange may move the elements.
    const AIClient::ChatRequest& first = model.calls[0].request;
    ASSERT_EQ(first.messages.size(), 1U);
    EXPECT_EQ(first.messages[0].role, AIMessage::Role::user);
    EXPECT_FALSE(first.messages[0].thinking);
    EXPECT_FALSE(first.messages[0].isSummary);
    // Kept for the retry as well: the second request must repeat the same system prompt, and just
    // its user text gets shorter.
    const std::string system =
        std::string(systemHead) + std::string(test.rule) + std::string(systemTail);
    EXPECT_EQ(first.systemExtra, system);
    EXPECT_FALSE(first.rollingSummary);
    EXPECT_EQ(first.intensity, test.intensity);
    EXPECT_EQ(first.settings, settings);
    // The exact order is opening, structure, length, bullets, a blank line, the rule once more,
    // the table heading and the table. The comparison is byte for byte, so a changed separator
    // fails here.
    EXPECT_EQ(userText(model, 0), std::string(userHead) + std::string(test.structure) +
                                      std::string(test.length) + std::string(test.bullets) +
                                      "\n\n" + std::string(test.rule) + std::string(tableHeader) +
                                      table);

    // A reply that is only the thinking placeholder cleans to nothing and asks again, lightly.
    model.reply(0, "（已思考完毕，见下方可展开的过程）");
    // The reply may leave follow-up work on the queue that the environment names as the main
    // queue, so it is drained before the second exchange is looked for.
    queue.drain();
    ASSERT_EQ(model.calls.size(), 2U);
    const AIClient::ChatRequest& retry = model.calls[1].request;
    // Light for both endpoints: the cloud case drops from standard to light, while the local case
    // was light already.
    EXPECT_EQ(retry.intensity, AIIntensity::light);
    EXPECT_EQ(retry.systemExtra, system);
    EXPECT_EQ(userText(model, 1), std::string(test.rule) + std::string(retryHead) + table);
    // The caller hears nothing between the two exchanges; its completion comes after the second
    // one has settled.
    EXPECT_EQ(completions, 0);

    model.reply(1, "  · Caches under ~/Library/Caches look safe to tick first.  ");
    queue.drain();
    // The stored narrative is the reply without its outer spaces; the bullet sign at its start is
    // text and stays.
    EXPECT_EQ(service().aiNarrative(), "· Caches under ~/Library/Caches look safe to tick first.");
    EXPECT_FALSE(service().lastAIError());
    EXPECT_FALSE(service().isAIEnriching());
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(CleanupAIScanTests, TheRetryCutsALongTableForALocalEndpointOnly) {
  // Long folder names make a table of more than 4,500 characters; a CJK name counts each
  // character once, whatever its bytes.
  std::vector<CleanupCategoryGroup> groups;
  for (const CleanupCategory category : {CleanupCategory::userCache, CleanupCategory::userLogs}) {
    std::vector<CleanableItem> items;
    for (int index = 0; index < 8; ++index) {
      // Past its category prefix a name has 2 + 1 + 160 = 163 characters but 167 bytes, because
      // each of the two Chinese characters takes three bytes in UTF-8. Sixteen such names bring
      // the table past the limit.
      const std::string name =
          std::string(rawValue(category)) + "缓存" + std::to_string(index) + std::string(160, 'x');
      items.push_back(item(name, "Library/" + name, category, 1000 + index));
    }
    groups.push_back(group(category, items));
  }
  preview(groups);
  const std::string table = service().contextTextForAI();
  // Below this size the local cut would have nothing to remove, and both endpoints would pass with
  // the whole table.
  ASSERT_GT(Text::characterCount(table), 4500U);
  ASSERT_LT(Text::characterCount(table), 8000U);
  // If characters and bytes were equal in number, a cut made by bytes could not be told from one
  // made by characters.
  ASSERT_NE(Text::characterCount(table), table.size()) << "the table holds multi-byte characters";

  for (const bool local : {true, false}) {
    SCOPED_TRACE(local ? "local" : "cloud");
    settings = local ? localSettings() : cloudSettings();
    // Drops the rule-based narrative that the local round left behind, which would otherwise stop
    // the cloud round from asking.
    service().setAINarrative(std::nullopt);
    model.calls.clear();
    enrich();
    // Two characters are too few for a usable review, so this reply brings on the retry whose
    // table is measured.
    model.reply(0, "ok");
    queue.drain();
    ASSERT_EQ(model.calls.size(), 2U);
    const std::string& retry = userText(model, 1);
    const std::string head = std::string(enRule) + std::string(retryHead);
    ASSERT_TRUE(retry.starts_with(head));
    // Everything after the rule and the retry head is table data, so the remainder can be compared
    // directly with the table or its prefix.
    const std::string data = retry.substr(head.size());
    // The cut is counted in characters and applies to the data alone; the rule and the head before
    // it come on top of the 4,500.
    EXPECT_EQ(data, local ? Text::characterPrefix(table, 4500) : table);
    EXPECT_EQ(Text::characterCount(data), local ? 4500U : Text::characterCount(table));
    // Failing the retry closes the review, so the next round starts from an idle service.
    model.fail(1, AIClientError::of(AIClientError::Kind::network));
    queue.drain();
  }
}

// A failed first exchange is not retried; an unusable one is, once.
TEST_F(CleanupAIScanTests, FailedOrUnusableExchangesGiveTheRuleNarrativeWithoutAnError) {
  standardPreview();
  const AIClientError failure = AIClientError::of(AIClientError::Kind::network);
  // An empty optional stands for a failed exchange, a text for a reply. The first reply is long
  // enough but holds the empty-reply phrase; "  short  " has five characters once trimmed; the
  // last text is a thinking placeholder.
  const struct {
    const char* what;
    std::optional<std::string> first;
    std::optional<std::string> retry;
    std::size_t exchanges;
  } cases[] = {
      {"the first fails", std::nullopt, std::nullopt, 1},
      {"unusable, then the retry fails", "No usable reply text, sorry about that.", std::nullopt,
       2},
      {"unusable twice", "  short  ", "见下方可展开的过程", 2},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    service().setAINarrative(std::nullopt);
    model.calls.clear();
    completions = 0;
    enrich();
    // Settles one exchange by its index and lets the queue run, so the caller can look at once for
    // a retry or for the end of the review.
    const auto answer = [&](std::size_t index, const std::optional<std::string>& content) {
      if (content) {
        model.reply(index, *content);
      } else {
        model.fail(index, failure);
      }
      queue.drain();
    };
    answer(0, test.first);
    if (test.exchanges == 2) {
      ASSERT_EQ(model.calls.size(), 2U);
      answer(1, test.retry);
    }
    // For the failed first exchange this expects a single call, which shows that a failure, unlike
    // an unusable reply, brings no second request.
    EXPECT_EQ(model.calls.size(), test.exchanges);
    EXPECT_EQ(service().aiNarrative(), CleanupAIScan::ruleBasedNarrative(service()));
    // Even a network failure leaves no error on the service: the user gets the rule-based text,
    // and the review counts as finished.
    EXPECT_FALSE(service().lastAIError());
    EXPECT_FALSE(service().isAIEnriching());
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(CleanupAIScanTests, AUsableFirstReplyIsStoredAndWrittenToTheScanDump) {
  standardPreview();
  enrich();
  // The prose is usable by itself. The fenced action block after it is cut off before the text is
  // stored, together with the blank line between them.
  model.reply(0, "Overview: caches and logs.\n\n```tovik-json\n{\"type\":\"x\"}\n```");
  queue.drain();
  ASSERT_EQ(model.calls.size(), 1U);
  EXPECT_EQ(service().aiNarrative(), "Overview: caches and logs.");
  EXPECT_EQ(completions, 1);
  // The store is made just to learn the path of the text file. Reading that file directly shows
  // that the narrative reached the disk, beyond being held in the service.
  const Expected<std::string, PlatformError> dump =
      FileSystem::readFile(CleanupScanStore(context).textURL());
  ASSERT_TRUE(dump.hasValue());
  EXPECT_NE(dump.value().find("Overview: caches and logs."), std::string::npos) << dump.value();
}

TEST_F(CleanupAIScanTests, NoRequestWhenTheReviewIsNotWantedPossibleOrNeeded) {
  standardPreview();
  // Runs a review that must end without a request. The completion is still expected once, because
  // callers wait for it whether or not the model was asked.
  const auto noReview = [&](const char* why) {
    SCOPED_TRACE(why);
    model.calls.clear();
    completions = 0;
    enrich();
    queue.drain();
    EXPECT_TRUE(model.calls.empty());
    EXPECT_FALSE(service().isAIEnriching());
    EXPECT_EQ(completions, 1);
  };
  // The outer spaces show that a skipped review leaves the stored narrative untouched, without
  // even trimming it.
  service().setAINarrative("  An earlier review.  ");
  noReview("a narrative exists");
  EXPECT_EQ(service().aiNarrative(), "  An earlier review.  ");

  // Replaces the earlier review, which would be reason enough to send nothing and would hide the
  // reasons tested next.
  service().setAINarrative("   ");
  settings.mode = AISettings::Mode::off;
  EXPECT_FALSE(CleanupAIScan::isConfigured(environment()));
  noReview("the assistant is off");
  settings = localSettings();
  // The enabled flag is separate from the mode: a complete local configuration sends nothing while
  // the flag is off.
  settings.enabled = false;
  noReview("the assistant is disabled");
  settings = localSettings();
  // The local address is still set; without a model name it does not make a usable endpoint.
  settings.localModel.clear();
  noReview("no endpoint resolves");

  settings = localSettings();
  EXPECT_TRUE(CleanupAIScan::isConfigured(environment()));
  model.calls.clear();
  // The configuration is complete again here, as the check above confirms, and the caller passes
  // false for the use of the assistant.
  CleanupAIScan::enrichIfNeeded(
      service(), false, [this] { ++completions; }, environment());
  EXPECT_TRUE(model.calls.empty()) << "the caller said not to use the assistant";

  // Comes last because the clock is not turned back: the preview stays stale from here on, which
  // would stop every later case whatever its own reason.
  clock->advance(std::chrono::seconds(601));
  noReview("the preview is no longer fresh");
}

TEST_F(CleanupAIScanTests, AServiceBusyWithATrashRunGetsNoRequest) {
  standardPreview();
  // The trash run needs a selection to work on.
  service().setAllSelected(true);
  service().confirmTrash();
  ASSERT_TRUE(service().isDestructiveBusy());
  enrich();
  EXPECT_TRUE(model.calls.empty());
  EXPECT_FALSE(service().isAIEnriching());
  // Checked without draining the queue, so a busy service must end the review within the call
  // itself.
  EXPECT_EQ(completions, 1);
  // Lets the trash run finish before the fixture that owns its service and files is torn down.
  ASSERT_TRUE(pumpUntil([&] { return !service().isDestructiveBusy(); }));
}

TEST_F(CleanupAIScanTests, ANewerScanDropsTheLateNarrative) {
  standardPreview();
  enrich();
  ASSERT_EQ(model.calls.size(), 1U);
  // The second scan replaces the preview while the first review is still waiting for its answer.
  standardPreview();
  // The text is long enough and free of placeholders, so the newer preview is the sole reason for
  // not storing it.
  model.reply(0, "A late review of the previous preview.");
  queue.drain();
  EXPECT_NE(service().aiNarrative(), "A late review of the previous preview.");
  EXPECT_EQ(completions, 1) << "the review still ends once";
}

TEST_F(CleanupAIScanTests, AnUnansweredReviewHandsItsTokenBackWithTheRuleNarrative) {
  standardPreview();
  enrich();
  ASSERT_TRUE(service().isAIEnriching());
  // Dropping the record destroys the completion and the token unanswered. The review must notice
  // this and close; otherwise the service would stay marked as enriching. The checks below follow
  // without a drain, so this happens during the clear.
  model.calls.clear();
  EXPECT_FALSE(service().isAIEnriching());
  EXPECT_EQ(service().aiNarrative(), CleanupAIScan::ruleBasedNarrative(service()));
  EXPECT_EQ(completions, 1);
}

TEST_F(CleanupAIScanTests, UselessRepliesAreShortEmptyPlaceholdersOrTheEmptyReplyText) {
  // One visible character made of three people and two joiners: five code points and 18 bytes in
  // UTF-8. Eleven of them fill 198 bytes and are still too short, so the length must be counted in
  // characters as the reader sees them.
  const std::string family = "👨‍👩‍👧";
  std::string elevenFamilies;
  for (int index = 0; index < 11; ++index) {
    elevenFamilies += family;
  }
  // The length limit falls between 11 characters, useless, and 12, usable, counted after trimming:
  // "  abcdefghijk \n" counts as 11. The eleven accented letters are 22 code points but 11
  // characters. Phrases of an empty or thinking reply make a text useless at any length and
  // wherever they stand, the English ones regardless of case.
  const struct {
    std::string text;
    bool useless;
  } cases[] = {
      {"", true},
      {" \n\t ", true},
      {"abcdefghijk", true},
      {"abcdefghijkl", false},
      {"  abcdefghijk \n", true},
      {"一二三四五六七八九十一", true},
      {"一二三四五六七八九十一二", false},
      {elevenFamilies, true},
      {elevenFamilies + family, false},
      {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301", true},
      {"The model said: no usable REPLY text at all", true},
      {"NO USABLE REPLY TEXT", true},
      {"这里没有可用的回复内容哦哦哦", true},
      {"我已思考完毕，下面是建议内容", true},
      {"请见下方可展开的内容与建议", true},
      {"Note: " + Text::uppercased(L10n::string("chat.empty_model")), true},
      {"Caches look safe to tick first.", false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(CleanupAIScan::isUselessAIText(test.text), test.useless) << test.text;
  }
}

TEST_F(CleanupAIScanTests, TheRuleNarrativeListsTheFourLargestCategoriesInTheServicesOrder) {
  // Six categories meet a limit of four: 9000, 5000, 2000 and 2000 bytes are listed, while 1000
  // and 0 fall away. The two equal ones keep the caches ahead of xcode.
  preview({group(CleanupCategory::userCache,
                 {item("a", "Library/Caches/A", CleanupCategory::userCache, 2000)}),
           group(CleanupCategory::userLogs,
                 {item("b", "Library/Logs/B", CleanupCategory::userLogs, 5000)}),
           group(CleanupCategory::node, {item("c", "node/C", CleanupCategory::node, 0)}),
           group(CleanupCategory::xcode, {item("d", "xcode/D", CleanupCategory::xcode, 2000)}),
           group(CleanupCategory::brew, {item("e", "brew/E", CleanupCategory::brew, 1000)}),
           group(CleanupCategory::temp, {item("f", "tmp/F", CleanupCategory::temp, 9000)})});
  // Builds one expected line from the category's localized name and its size; the argument is the
  // last part of the localization key.
  const auto line = [](const char* category, double bytes) {
    return L10n::format(
        "cleanup.chat.top_line",
        {L10n::string(std::string("cleanup.cat.") + category), Format::bytes(bytes)});
  };
  // The count and the size cover the whole preview, six items and 19,000 bytes, although just four
  // categories are listed below them.
  const std::string expected =
      L10n::string("cleanup.chat.looked") + "\n" +
      L10n::format("cleanup.chat.count_size",
                   {6, Format::bytes(static_cast<double>(service().totalBytes()))}) +
      "\n" + L10n::string("cleanup.chat.top_header") + "\n" + line("temp", 9000) + "\n" +
      line("userLogs", 5000) + "\n" + line("userCache", 2000) + "\n" + line("xcode", 2000) + "\n" +
      L10n::string("cleanup.chat.cta");
  EXPECT_EQ(CleanupAIScan::ruleBasedNarrative(service()), expected);
  // The expected text is built with the same localization calls as the narrative, so a missing
  // string would match itself. This literal ties the comparison to real wording.
  EXPECT_NE(expected.find("Temporary Files · 9 KB"), std::string::npos) << expected;
}

TEST_F(CleanupAIScanTests, TheRuleNarrativeWithoutItemsOrWithoutBytes) {
  // Asked before any scan, the narrative is the one line that says there is nothing, without
  // header, list or closing line.
  EXPECT_EQ(CleanupAIScan::ruleBasedNarrative(service()), L10n::string("cleanup.chat.none"));
  // One item of zero bytes still counts as a preview: the count line appears in its singular form,
  // and the list of largest categories is left out with its header.
  preview({group(CleanupCategory::userCache,
                 {item("a", "Library/Caches/A", CleanupCategory::userCache, 0)})});
  EXPECT_EQ(CleanupAIScan::ruleBasedNarrative(service()),
            L10n::string("cleanup.chat.looked") + "\n" +
                L10n::formatCounted("cleanup.chat.count_size", 1, {1, Format::bytes(0.0)}) + "\n" +
                L10n::string("cleanup.chat.cta"));
  // The same preview is read again without a new scan, so the narrative must be made at each call
  // in the language set at that time.
  setLanguage("zh-Hans");
  EXPECT_NE(CleanupAIScan::ruleBasedNarrative(service()).find("共 1 项"), std::string::npos);
}

TEST_F(CleanupAIScanTests, TheChatSummaryAddsTheFooterUnlessTheNarrativeSaysNothingWasDeleted) {
  standardPreview();
  const std::string footer = L10n::string("cleanup.chat.footer");
  // A usable narrative is trimmed and gets the footer, unless it already says that nothing was
  // deleted or sends the user to open cleanup; capitals make no difference. A short, blank or
  // absent narrative is replaced by the rule-based text, which comes without the footer.
  const struct {
    std::optional<std::string> narrative;
    std::string summary;
  } cases[] = {
      {"  Caches look safe to tick first.\n", "Caches look safe to tick first.\n\n" + footer},
      {"Caches look fine; NOTHING DELETED yet.", "Caches look fine; NOTHING DELETED yet."},
      {"Tick the caches, then open cleanup.", "Tick the caches, then open cleanup."},
      {"缓存可以先勾，目前什么都还没动。", "缓存可以先勾，目前什么都还没动。"},
      {"short", CleanupAIScan::ruleBasedNarrative(service())},
      {"   ", CleanupAIScan::ruleBasedNarrative(service())},
      {std::nullopt, CleanupAIScan::ruleBasedNarrative(service())},
  };
  for (const auto& test : cases) {
    service().setAINarrative(test.narrative);
    EXPECT_EQ(CleanupAIScan::chatSummary(service()), test.summary)
        << test.narrative.value_or("(none)");
  }
}

TEST_F(CleanupAIScanTests, TheChatModulePreparesAPreviewStoresANarrativeAndOffersThePage) {
  standardPreview();
  // Everything is ticked beforehand, so that a selection count of zero afterwards shows that the
  // module cleared it.
  service().setAllSelected(true);
  // With the assistant off the module must still answer, and it stores the rule-based narrative
  // instead of asking.
  settings.mode = AISettings::Mode::off;
  std::optional<ModuleChatResult> result;
  CleanupAIScan::runForChat(
      &service(), true, [&](ModuleChatResult made) { result = made; }, environment());
  ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(model.calls.empty());
  EXPECT_EQ(service().selectedCount(), 0) << "the chat's preview starts unselected";
  EXPECT_EQ(service().aiNarrative(), CleanupAIScan::ruleBasedNarrative(service()));
  EXPECT_EQ(result->summary, CleanupAIScan::chatSummary(service()));
  EXPECT_FALSE(result->wasBusy);
  EXPECT_FALSE(result->errorHint);
  ASSERT_EQ(result->actions.size(), 1U);
  const TovikAction& action = result->actions[0];
  EXPECT_EQ(action.kind, TovikAction::Kind::cleanup);
  EXPECT_EQ(action.title, L10n::string("cleanup.chat.open_title"));
  EXPECT_EQ(action.detail, L10n::string("cleanup.chat.open_detail"));
  EXPECT_EQ(action.metric, Format::bytes(static_cast<double>(service().totalBytes())));
  EXPECT_TRUE(UUID::fromString(action.id));
  // These fields describe an application or a process; an action that just opens the cleanup page
  // must leave them unset.
  EXPECT_FALSE(action.appName || action.bundleID || action.appPath || action.processPID ||
               action.processName);

  // With the assistant configured the module asks the model first.
  settings = localSettings();
  // The first run stored a rule-based narrative, which would count as an existing review and keep
  // the model from being asked.
  service().setAINarrative(std::nullopt);
  result.reset();
  CleanupAIScan::runForChat(
      &service(), true, [&](ModuleChatResult made) { result = made; }, environment());
  // The request may come some time after the call, so the test waits until it is recorded;
  // replying to exchange 0 any earlier would have no exchange to answer.
  ASSERT_TRUE(pumpUntil([&] { return !model.calls.empty(); }));
  model.reply(0, "Caches look safe to tick first; logs too.");
  ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
  EXPECT_EQ(result->summary,
            "Caches look safe to tick first; logs too.\n\n" + L10n::string("cleanup.chat.footer"));
}

TEST_F(CleanupAIScanTests, TheChatModuleAtZeroBytesAndDuringATrashRun) {
  preview({group(CleanupCategory::userCache,
                 {item("a", "Library/Caches/A", CleanupCategory::userCache, 0)})});
  std::optional<ModuleChatResult> result;
  CleanupAIScan::runForChat(
      &service(), false, [&](ModuleChatResult made) { result = made; }, environment());
  ASSERT_TRUE(pumpUntil([&] { return result.has_value(); }));
  ASSERT_EQ(result->actions.size(), 1U);
  // The action itself is still offered at a total of zero; just its size label is left out.
  EXPECT_FALSE(result->actions[0].metric) << "no metric at a zero total";
  EXPECT_FALSE(result->wasBusy);

  service().setAllSelected(true);
  // Puts the service into a trash run, so that the second chat call meets it busy.
  service().confirmTrash();
  ASSERT_TRUE(service().isDestructiveBusy());
  result.reset();
  CleanupAIScan::runForChat(
      &service(), true, [&](ModuleChatResult made) { result = made; }, environment());
  // There is no pumping before this check: the busy answer has to arrive within the call, with its
  // own summary and the page action still offered.
  ASSERT_TRUE(result.has_value()) << "a busy service answers at once";
  EXPECT_TRUE(result->wasBusy);
  EXPECT_EQ(result->summary, L10n::string("cleanup.chat.busy_cleaning"));
  ASSERT_EQ(result->actions.size(), 1U);
  EXPECT_FALSE(result->actions[0].metric);
  EXPECT_TRUE(model.calls.empty());
  ASSERT_TRUE(pumpUntil([&] { return !service().isDestructiveBusy(); }));
}

}  // namespace corvane
