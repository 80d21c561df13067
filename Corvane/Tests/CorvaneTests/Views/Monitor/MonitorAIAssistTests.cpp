// The monitor's status line: the rule line at its boundaries, the change keys, the cleaning of a
// reply, and the polish on virtual time with a fake model (and once with a chat server on
// loopback, which must receive the prompt texts exactly).
#include <chrono>
#include <cmath>
#include <httplib.h>
#include <limits>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "MonitorAssistFeed.hpp"
#include "MonitorSample.hpp"
#include "Tests/CorvaneTests/Views/Pogwell/AIChatFixture.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"

namespace corvane {
namespace {

using testing::FakeFeed;
using testing::LanguageScope;
using testing::monitorSample;
using testing::monitorSampleTime;

using testing::englishDirective;
// The loopback test looks for this text inside the system message and at the very start of the
// user message. It is a literal copy, so a changed wording in the prompts fails that test until
// both agree.
constexpr std::string_view chineseDirective =
    "【语言 · "
    "强制】所有用户可见文案必须用简体中文（正文、summary、title、detail）。禁止英文整段回复。";

// Starts from the shared sample, whose memory, disk and address stay fresh and normal, so the load
// and the one top process decide the outcome. The process list is emptied first because the sample
// brings its own processes. A usage without a name still adds an entry, which gives the case of an
// unnamed process at 50 %.
MonitorSnapshot withLoad(double load, std::string top = "", double usage = 0) {
  MonitorSnapshot snapshot = monitorSample();
  snapshot.cpu->totalUsage = load;
  snapshot.topCPU.clear();
  if (!top.empty() || usage > 0) {
    snapshot.topCPU.emplace_back(7, top, usage);
  }
  return snapshot;
}

// Each snapshot sits on or just beside one threshold, so a moved boundary or a reordered rule
// fails a named case. The expected lines are built with the same L10n keys the rules use, which
// ties the test to the chosen rule and its arguments, not to the English wording.
TEST(MonitorAIAssistRuleTests, TheFirstMatchingRuleGivesTheLine) {
  const LanguageScope language("en");
  const auto line = [](const MonitorSnapshot& snapshot) {
    return MonitorAIAssist::ruleDashLine(snapshot, monitorSampleTime);
  };
  // Busy and short of space at once: 95 % load with rustc at 80 would match the busy rule, so
  // getting the disk line proves that the disk is checked earlier.
  MonitorSnapshot tight = withLoad(0.95, "rustc", 80);
  tight.disks.front().free = 8e9;
  MonitorSnapshot stale = withLoad(0.95, "rustc", 80);
  // Only the processor reading is aged. The 0.95 load must then not be reported, although rustc is
  // still listed at 80.
  stale.cpu->sampledAt = monitorSampleTime - std::chrono::seconds(60);
  MonitorSnapshot staleDisk = withLoad(0.2);
  staleDisk.disksSampledAt = monitorSampleTime - std::chrono::seconds(60);
  MonitorSnapshot pressure = withLoad(0.3);
  pressure.ram->pressure = MemoryPressureInfo::forLevel(2);
  // Copied after the pressure level was set, so it differs from the case above only in its largest
  // process, at 9 and thus just under the 10 needed to be named.
  MonitorSnapshot pressureSmall = pressure;
  pressureSmall.topRAM.front().usage = 9;
  MonitorSnapshot loadMemory = withLoad(0.55, "rustc", 7.9);

  // Busy begins at 0.85 and names a process from 15 %; the milder load line begins at 0.55 and
  // names one from 8 %. The 0.849 case prints "85%" through rounding yet takes the milder line, so
  // the comparison must use the raw load and not the rounded one. The 75% in the load lines is the
  // sample's memory use.
  const struct {
    MonitorSnapshot snapshot;
    std::string expected;
    const char* why;
  } cases[] = {
      {withLoad(0.85, "rustc", 15), L10n::format("monitor.rule.cpu_busy_top", {"85%", "rustc"}),
       "0.85 and 15 % are busy with a named top process"},
      {withLoad(0.9, "rustc", 14.9), L10n::format("monitor.rule.cpu_busy", {"90%"}), "14.9 %"},
      {withLoad(0.9), L10n::format("monitor.rule.cpu_busy", {"90%"}), "no process"},
      {withLoad(0.9, "", 50), L10n::format("monitor.rule.cpu_busy", {"90%"}), "no name"},
      {withLoad(0.849, "rustc", 30), L10n::format("monitor.rule.load_top", {"rustc", "85%", "75%"}),
       "just below busy"},
      {tight, L10n::format("monitor.rule.disk_full", {Format::bytes(8e9)}), "a tight disk wins"},
      {stale, L10n::string("diag.find.metrics_unknown"), "a stale load counts as 0"},
      {staleDisk, L10n::string("diag.find.storage_unknown"), "stale volumes"},
      {pressure,
       L10n::format("monitor.rule.ram_pressure_top",
                    {L10n::string("memory.pressure.warning"), "firefox"}),
       "pressure with a large process"},
      {pressureSmall,
       L10n::format("monitor.rule.ram_pressure", {L10n::string("memory.pressure.warning")}),
       "the largest process below 10"},
      {withLoad(0.55, "rustc", 8), L10n::format("monitor.rule.load_top", {"rustc", "55%", "75%"}),
       "0.55 with a top process at 8"},
      {loadMemory, L10n::format("monitor.rule.load", {"55%", "75%"}), "a top process at 7.9"},
      {withLoad(0.549, "rustc", 8), L10n::string("monitor.rule.ok"), "0.549 is calm"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(line(test.snapshot), test.expected) << test.why;
  }
  // Guards the comparisons above: if a lookup merely handed back its key, expected and actual text
  // would still agree and the table would prove little.
  EXPECT_NE(L10n::string("monitor.rule.ok"), "monitor.rule.ok");
}

// The keys decide whether a new reading counts as a change, so small jitter must fall into the
// same bucket. Load and memory go in steps of 5 % (0.42 gives 8, 0.75 gives 15), free disk space
// in units of 1e9 bytes (400e9 gives 400), and process usage to the nearest 5.
TEST(MonitorAIAssistRuleTests, TheChangeKeysBucketTheReadingsAndSurviveNonFiniteOnes) {
  MonitorSnapshot snapshot = withLoad(0.42, "rustc", 37.4);
  // The tick key ends with the id of the first history entry, so the test pins that id to a known
  // value.
  snapshot.networkOverview.ipHistory.front().id =
      *UUID::fromString("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(MonitorAIAssist::tickKey(snapshot),
            "8|15|400|rustc:35|E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(MonitorAIAssist::dashFingerprint(snapshot, monitorSampleTime),
            "8|15|400|rustc:35|normal|true");
  // 37.4 / 5 is 7.48 and rounds to 7, giving 35; 37.5 / 5 is 7.5 and rounds up to 8, giving 40. A
  // tenth of a percent is enough to cross the bucket edge.
  snapshot.topCPU.front().usage = 37.5;
  EXPECT_EQ(MonitorAIAssist::dashFingerprint(snapshot, monitorSampleTime),
            "8|15|400|rustc:40|normal|true");
  EXPECT_EQ(MonitorAIAssist::dashFingerprint(snapshot, monitorSampleTime + std::chrono::hours(1)),
            "8|15|400|rustc:40|normal|false")
      << "the freshness part follows the clock";

  // Without a system volume the tick key takes the first physical one; the fingerprint takes 0.
  snapshot.disks.front().kind = DiskVolumeKind::external;
  snapshot.disks.front().path = "/media/usb";
  EXPECT_EQ(MonitorAIAssist::tickKey(snapshot).substr(0, 9), "8|15|400|");
  // The last part turns false although the clock is back at the sample time: without a system
  // volume the readings do not count as fresh.
  EXPECT_EQ(MonitorAIAssist::dashFingerprint(snapshot, monitorSampleTime),
            "8|15|0|rustc:40|normal|false");

  // A snapshot with no readings still yields complete keys, with 0 for numbers, "-" for a missing
  // process or address entry, and "unknown" for the pressure.
  MonitorSnapshot empty = MonitorSnapshot::empty(monitorSampleTime);
  EXPECT_EQ(MonitorAIAssist::tickKey(empty), "0|0|0|-|-");
  EXPECT_EQ(MonitorAIAssist::dashFingerprint(empty, monitorSampleTime), "0|0|0|-|unknown|false");

  // Converting a double that is not finite or does not fit to an integer is undefined in C++, so
  // the bucketing has to deal with such values first. 1e300 is finite but far beyond any integer
  // type; for it the test asks only that text comes back.
  for (const double odd :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), 1e300}) {
    MonitorSnapshot broken = withLoad(odd, "rustc", odd);
    broken.ram->free = odd;
    broken.disks.front().free = odd;
    const std::string key = MonitorAIAssist::tickKey(broken);
    const std::string fingerprint = MonitorAIAssist::dashFingerprint(broken, monitorSampleTime);
    // The 14 characters cover load, memory, disk and process, up to the separator before the
    // address id. Each non-finite reading has to end up as 0.
    if (!std::isfinite(odd)) {
      EXPECT_EQ(key.substr(0, 14), "0|0|0|rustc:0|") << odd;
    }
    EXPECT_FALSE(fingerprint.empty());
    EXPECT_FALSE(MonitorAIAssist::ruleDashLine(broken, monitorSampleTime).empty());
    EXPECT_FALSE(MonitorAIAssist::contextBrief(broken, monitorSampleTime).empty());
  }
}

// This text goes into the prompt as context, so its exact form matters. Every part is left out
// when its reading is old or missing, and no empty label remains.
TEST(MonitorAIAssistRuleTests, TheBriefListsWhatIsFreshAndKnown) {
  const MonitorSnapshot snapshot = monitorSample();
  EXPECT_EQ(MonitorAIAssist::contextBrief(snapshot, monitorSampleTime),
            "CPU=42%\nRAM=75% used=" + Format::memoryBytes(9 * 1024.0 * 1024 * 1024) +
                "\nMemory pressure=normal; RAM used% alone does not show memory pressure.\nDisk "
                "free=" +
                Format::bytes(400e9) +
                " usage=60%\nGPU=Iris Xe util=12%\nTopCPU: firefox 40%, code 36%, Xorg 32%, "
                "pipewire 28%, gnome-shell 24%\nPublicIP=203.0.113.7 place=" +
                CountryFlag::placeLabel("Lisbon", "Portugal", "PT").value());
  // Five minutes on, the load, memory, pressure and disk lines drop out by age alone. Processes
  // and address are removed by hand, which leaves the graphics line: it stays despite its age and
  // shows "n/a" for the missing utilization.
  MonitorSnapshot stale = snapshot;
  stale.gpus.front().utilization.reset();
  stale.topCPU.clear();
  stale.networkOverview.details.publicIP.reset();
  EXPECT_EQ(MonitorAIAssist::contextBrief(stale, monitorSampleTime + std::chrono::minutes(5)),
            "GPU=Iris Xe util=n/a");
}

// The limit counts characters as a reader sees them, not bytes or code points. Exactly 80 pass
// unchanged; 81 are cut to the first 78 plus an ellipsis, so a shortened line has 79.
TEST(MonitorAIAssistRuleTests, AReplyBecomesOneLineOfAtMost80Characters) {
  std::string chinese;
  for (int index = 0; index < 80; ++index) {
    chinese += "好";
  }
  // Each of these is a thumb plus a skin tone: two code points, eight bytes, one visible
  // character. Counting code points would cut after 39 of them, and counting bytes could split one
  // in the middle.
  std::string emoji;
  for (int index = 0; index < 81; ++index) {
    emoji += "👍🏽";
  }
  std::string emoji78;
  for (int index = 0; index < 78; ++index) {
    emoji78 += "👍🏽";
  }
  // Leading blank lines are skipped and the first line with text wins. The notice about finished
  // thinking is removed with or without its brackets, and when nothing else is left the result is
  // empty. For the Chinese text, 78 characters are 78 * 3 = 234 bytes, hence the byte count in
  // substr.
  const struct {
    std::string reply;
    std::string expected;
  } cases[] = {
      {"\r\n\r\n  First line.  \r\nSecond line.", "First line."},
      {"\n\n \t \nAll good here.\n", "All good here."},
      {"（已思考完毕，见下方可展开的过程）\n机器很安静。", "机器很安静。"},
      {"已思考完毕，见下方可展开的过程 Fine.", "Fine."},
      {"已思考完毕", ""},
      {"   ", ""},
      {chinese, chinese},
      {chinese + "好", std::string(chinese).substr(0, 78 * 3) + "…"},
      {emoji, emoji78 + "…"},
      {std::string(80, 'a'), std::string(80, 'a')},
      {std::string(81, 'a'), std::string(78, 'a') + "…"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(MonitorAIAssist::sanitizeOneLine(test.reply), test.expected) << test.reply;
  }
}

// The assistant on a manual queue and clock with a fake model.
class MonitorAIAssistTests : public testing::MonitorAssistFixture {
 protected:
  // The sample's address change counts as announced, so only the status line asks the model.
  MonitorAIAssistTests() {
    // Must be in place before start(). The id equals that of the sample's own address change;
    // otherwise that change could cause a model call of its own and upset the call counts below.
    EXPECT_TRUE(defaults
                    .set(MonitorAIAssist::announcedChangeIDKey,
                         PropertyValue(testing::sampleChangeID.uuidString()))
                    .hasValue());
  }

  // The drain runs whatever start() put on the queue, so a test sees the finished first line
  // straight afterwards.
  void start() {
    assist.start(feed);
    queue.drain();
  }
  // A forced polish answered with `reply`.
  void polished(const std::string& reply) {
    // The loading check comes before the reply because it guards the index: without a recorded
    // call, size() - 1 would wrap around. A failed ASSERT leaves only this helper, not the calling
    // test.
    assist.refreshDashboard(true, true);
    ASSERT_TRUE(assist.isDashLoading());
    model.reply(model.calls.size() - 1, reply);
    queue.drain();
    ASSERT_TRUE(assist.dashUsedAI());
  }

  // Declared in the derived class, so it is built after the queue, defaults and feed of the
  // fixture and destroyed before them. Its environment holds plain pointers to the first two.
  MonitorAIAssist assist{environment()};
};

TEST_F(MonitorAIAssistTests, NothingHappensBeforeStartAndASecondStartChangesNothing) {
  assist.refreshDashboard(true, true);
  EXPECT_TRUE(assist.dashLine().empty());
  EXPECT_TRUE(model.calls.empty());
  start();
  EXPECT_EQ(assist.dashLine(), L10n::string("monitor.rule.ok"));
  auto other = std::make_shared<FakeFeed>();
  // A load of 0.95 would give the busy line, so any reading taken from the second feed would show
  // up in the checks below.
  other->current = withLoad(0.95);
  assist.start(other);
  EXPECT_EQ(assist.dashLine(), L10n::string("monitor.rule.ok"));
  // Published on the second feed directly, since the fixture's publish() goes to the first one.
  other->publish(withLoad(0.96));
  queue.drain();
  EXPECT_EQ(assist.dashLine(), L10n::string("monitor.rule.ok")) << "never subscribed to it";
  publish(withLoad(0.9));
  EXPECT_EQ(assist.dashLine(), L10n::format("monitor.rule.cpu_busy", {"90%"}));
  // The fake counts every request for its signal, so one here and none on the other feed show that
  // the second start() returned without subscribing.
  EXPECT_EQ(feed->subscriptions, 1);
  EXPECT_EQ(other->subscriptions, 0);
}

TEST_F(MonitorAIAssistTests, ThePolishSendsThePromptsAndRespectsTheCooldown) {
  start();
  polished("  The machine is calm.\nSecond line");
  EXPECT_EQ(assist.dashLine(), "The machine is calm.");
  const AIClient::ChatRequest& request = model.calls.at(0).request;
  EXPECT_EQ(request.intensity, AIIntensity::light);
  ASSERT_EQ(request.messages.size(), 1U);
  // Spelled out in full so that any drift in the prompt shows. The directive comes first, then the
  // task, the rule line as the draft, and the context brief; the clock has not moved, so the brief
  // is the one for the sample time.
  EXPECT_EQ(request.messages[0].content,
            std::string(englishDirective) +
                "\nTask: polish the draft into one natural sentence (≤55 Chinese chars or ≤20 "
                "English words).\nKeep facts (numbers, process names); soft tone like a "
                "friend.\nForbidden: scare, virus, formalese, multi-sentence lists.\nDraft: " +
                L10n::string("monitor.rule.ok") + "\nContext (optional, do not dump metrics):\n" +
                MonitorAIAssist::contextBrief(feed->current, monitorSampleTime));
  EXPECT_EQ(request.systemExtra,
            std::string(englishDirective) +
                "\nYou polish Corvane monitor status. Output one readable line only.\nHigh load ≠ "
                "failure. No scare. Do not explain the polish.");

  // The readings get new timestamps because 89 seconds would make them stale, and stale readings
  // alone would prevent a polish. Writing to the feed's snapshot without publishing avoids a tick,
  // so the cooldown is the only thing tested.
  clock->advance(std::chrono::seconds(89));
  feed->current.cpu->sampledAt = clock->now();
  feed->current.ram->sampledAt = clock->now();
  feed->current.disksSampledAt = clock->now();
  assist.refreshDashboard(true, false);
  EXPECT_EQ(model.calls.size(), 1U) << "89 seconds after the last polish";
  EXPECT_TRUE(assist.dashUsedAI()) << "the polished line stays";
  // The wait ends at exactly 90 seconds. The readings are now one second old and still count as
  // fresh.
  clock->advance(std::chrono::seconds(1));
  assist.refreshDashboard(true, false);
  EXPECT_EQ(model.calls.size(), 2U) << "90 seconds";
  EXPECT_TRUE(assist.isDashLoading());
}

TEST_F(MonitorAIAssistTests, AChangedFingerprintTurnsAPolishIntoTheRuleLineWithTheStaleNote) {
  start();
  polished("Calm.");
  // A tick key change that keeps the fingerprint: a new public-address history entry.
  MonitorSnapshot moved = feed->current;
  // Placed at the front because the tick key looks at the first entry only. The fingerprint has no
  // address part, so the polished sentence still fits the readings.
  moved.networkOverview.ipHistory.insert(moved.networkOverview.ipHistory.begin(), IPHistoryEntry{});
  publish(moved);
  EXPECT_EQ(assist.dashLine(), "Calm.");
  // The load bucket goes from 8 to 18, so the fingerprint differs and the sentence no longer
  // describes the machine. The note tells the user why the wording changed.
  publish(withLoad(0.9));
  EXPECT_FALSE(assist.dashUsedAI());
  EXPECT_EQ(assist.dashStaleNote(), L10n::string("monitor.ai.stale_note"));
  EXPECT_EQ(assist.dashLine(), L10n::format("monitor.rule.cpu_busy", {"90%"}));
  // A forced refresh without a configuration clears the note and shows the rule line.
  settings.mode = AISettings::Mode::off;
  // The call count stays at the one made by polished(): with the mode off, even a forced refresh
  // ends at the rule line.
  assist.refreshDashboard(true, true);
  EXPECT_FALSE(assist.dashStaleNote().has_value());
  EXPECT_EQ(model.calls.size(), 1U);
}

// A language change shows the rule line in the new language, a polish (in the old one) included.
TEST_F(MonitorAIAssistTests, ALanguageChangeTurnsTheLineIntoTheNewLanguage) {
  assist.languageChanged();
  EXPECT_TRUE(assist.dashLine().empty()) << "nothing before start";
  start();
  const std::string english = L10n::string("monitor.rule.ok");
  polished("Calm.");
  // L10n follows this default, so the lookup on the next line is already Chinese. The fixture's
  // LanguageScope removes the key again when the test ends.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  const std::string chinese = L10n::string("monitor.rule.ok");
  // If both languages had the same text, the check after the switch would pass even for a line
  // that was never rebuilt.
  ASSERT_NE(chinese, english);
  assist.languageChanged();
  EXPECT_FALSE(assist.dashUsedAI());
  // Unlike a changed fingerprint, a new language drops the polish without a note, since the
  // readings behind it are the same.
  EXPECT_FALSE(assist.dashStaleNote().has_value());
  EXPECT_EQ(assist.dashLine(), chinese);
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  assist.languageChanged();
  EXPECT_EQ(assist.dashLine(), english);
}

TEST_F(MonitorAIAssistTests, ATickDuringAPolishIsOnlyRecorded) {
  start();
  assist.refreshDashboard(true, true);
  // Arrives between request and reply. Replacing the line now would make it flicker, and the reply
  // is checked against the new readings anyway.
  publish(withLoad(0.9));
  EXPECT_EQ(assist.dashLine(), L10n::string("monitor.rule.ok")) << "the line is left alone";
  // The reply's basis changed meanwhile: dropped for the fresh rule line.
  model.reply(0, "Calm.");
  // The request was made at load bucket 8 and the reply meets bucket 18, so the sentence is
  // discarded and the line is built from the current snapshot.
  queue.drain();
  EXPECT_FALSE(assist.isDashLoading());
  EXPECT_FALSE(assist.dashUsedAI());
  EXPECT_EQ(assist.dashLine(), L10n::format("monitor.rule.cpu_busy", {"90%"}));
  // A dropped polish keeps no cooldown.
  assist.refreshDashboard(true, false);
  EXPECT_EQ(model.calls.size(), 2U);
}

TEST_F(MonitorAIAssistTests, CancelledFailedAndEmptyPolishes) {
  start();
  assist.refreshDashboard(true, true);
  // A second request replaces the first one, whose token is asked to stop.
  assist.refreshDashboard(true, true);
  ASSERT_EQ(model.calls.size(), 2U);
  EXPECT_TRUE(model.calls[0].token.stop_requested());
  // The fake answers even though its token is stopped, as a real reply already on its way might.
  // The assistant itself has to throw the text away.
  model.reply(0, "Old reply.");
  queue.drain();
  EXPECT_FALSE(assist.isDashLoading()) << "the cancelled one only clears the flag";
  EXPECT_FALSE(assist.dashUsedAI());

  model.fail(1, AIClientError::http(500, "down"));
  queue.drain();
  EXPECT_EQ(assist.dashLine(), L10n::string("monitor.rule.ok"));
  EXPECT_FALSE(assist.dashUsedAI());
  EXPECT_FALSE(assist.isDashLoading());

  // Not forced, and the clock has not moved, so a cooldown left behind by the failure would block
  // this call.
  assist.refreshDashboard(true, false);
  ASSERT_EQ(model.calls.size(), 3U) << "a failed polish keeps no cooldown";
  // The cleaning leaves nothing of this reply, so the draft is shown in its place. The model did
  // answer, and the cooldown starts as after any other polish.
  model.reply(2, "已思考完毕");
  queue.drain();
  EXPECT_EQ(assist.dashLine(), L10n::string("monitor.rule.ok")) << "the draft";
  EXPECT_TRUE(assist.dashUsedAI()) << "an empty reply still counts as a polish";
  assist.refreshDashboard(true, false);
  EXPECT_EQ(model.calls.size(), 3U) << "the cooldown restarted";
}

// Three separate obstacles, none of which may reach the model: a caller that does not ask for a
// polish, the mode switched off, and readings that are 30 seconds old.
TEST_F(MonitorAIAssistTests, NoPolishWithoutFreshReadingsOrAConfiguration) {
  start();
  assist.refreshDashboard(false, true);
  settings.mode = AISettings::Mode::off;
  assist.refreshDashboard(true, true);
  settings.mode = AISettings::Mode::localOnly;
  clock->advance(std::chrono::seconds(30));
  assist.refreshDashboard(true, true);
  EXPECT_TRUE(model.calls.empty());
  EXPECT_EQ(assist.dashLine(), L10n::string("diag.find.metrics_unknown"));
}

TEST_F(MonitorAIAssistTests, AChatServerOnLoopbackReceivesThePromptTexts) {
  const LanguageScope chinese("zh-Hans");
  // The server answers on its own thread, so the mutex guards the recorded bodies. Both are
  // declared before the server and therefore outlive it, which the handler needs because it
  // captures them by reference.
  std::mutex lock;
  std::vector<nlohmann::json> bodies;
  ::corvane::testing::LoopbackHttpServer server;
  server.server().Post(
      "/v1/chat/completions", [&](const httplib::Request& request, httplib::Response& reply) {
        {
          const std::lock_guard guard(lock);
          bodies.push_back(nlohmann::json::parse(request.body));
        }
        reply.set_content(R"({"choices":[{"message":{"content":"机器很安静。"}}]})",
                          "application/json");
      });
  server.start();
  settings.localEndpoint = server.url("/v1");
  MonitorAIAssist::Environment real = environment();
  // Swaps the fake for the real client, so the request passes through JSON and HTTP. The client
  // adds "/chat/completions" to the endpoint, which is why that one ends at "/v1".
  real.chat = [](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                 CancellationToken token) {
    AIClient::chat(std::move(request), std::move(completion), std::move(token));
  };
  MonitorAIAssist live(real);
  live.start(feed);
  queue.drain();
  live.refreshDashboard(true, true);
  // The reply takes real time here, while the manual clock stands still. Up to 500 rounds of 10 ms
  // give it about five seconds, and every round drains the queue because the result is delivered
  // there.
  for (int round = 0; round < 500 && live.isDashLoading(); ++round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    queue.drain();
  }
  ASSERT_FALSE(live.isDashLoading());
  EXPECT_EQ(live.dashLine(), "机器很安静。");
  EXPECT_TRUE(live.dashUsedAI());
  const std::lock_guard guard(lock);
  ASSERT_EQ(bodies.size(), 1U);
  const nlohmann::json& messages = bodies[0]["messages"];
  ASSERT_GE(messages.size(), 2U);
  const std::string system = messages.front()["content"];
  // Searched for and not compared whole, as the system message may hold more than the text this
  // feature adds.
  EXPECT_NE(system.find(std::string(chineseDirective) +
                        "\nYou polish Corvane monitor status. Output one readable line "
                        "only.\nHigh load ≠ failure. No scare. Do not explain the polish."),
            std::string::npos);
  EXPECT_EQ(messages.back()["content"],
            MonitorAIAssist::polishPrompt(
                L10n::string("monitor.rule.ok"),
                MonitorAIAssist::contextBrief(feed->current, monitorSampleTime)));
  // Both sizes are in bytes, so the cut falls exactly at the end of the directive and splits no
  // character.
  EXPECT_EQ(std::string(messages.back()["content"]).substr(0, chineseDirective.size()),
            chineseDirective);
}

}  // namespace
}  // namespace corvane
