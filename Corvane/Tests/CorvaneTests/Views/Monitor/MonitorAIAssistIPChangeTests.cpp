// The public address change notice: which change is announced, that it is announced once (also
// across a restart, through the user defaults in a temporary folder), the notifications in
// order, the assistant's rewrite with its prompts, and the refresh.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Network/CountryFlag.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "MonitorAssistFeed.hpp"
#include "MonitorSample.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"

namespace corvane {
namespace {

using testing::monitorSample;
using testing::monitorSampleTime;

using testing::englishDirective;

// Only the note and the missing `from` tell a first confirmation from a change. All entries share
// one date, so their place in the list is what sets newer apart from older.
IPHistoryEntry entry(std::optional<std::string> from, std::optional<std::string> to,
                     std::optional<std::string> note = std::nullopt) {
  IPHistoryEntry made;
  made.date = monitorSampleTime;
  made.from = std::move(from);
  made.to = std::move(to);
  made.note = std::move(note);
  return made;
}

// Replaces the sample's own address history, leaving its other readings alone. The newest entry
// goes first.
MonitorSnapshot withHistory(std::vector<IPHistoryEntry> history) {
  MonitorSnapshot snapshot = monitorSample();
  snapshot.networkOverview.ipHistory = std::move(history);
  return snapshot;
}

// The two values of one notification that the tests compare; the defaulted equality lets whole
// lists be checked, order included.
struct Post {
  std::string line;
  std::string to;
  bool operator==(const Post&) const = default;
};

// The assistant reads snapshots from `feed`, keeps what it announced in `defaults`, posts through
// `notifications` and sends rewrites to `model`, which holds each call until the test replies or
// fails it. Outcomes arrive through `queue`, so a test drains it before looking at the result.
class MonitorAIAssistIPChangeTests : public testing::MonitorAssistFixture {
 protected:
  // No assistant configuration; every address change notification recorded.
  MonitorAIAssistIPChangeTests() {
    // `assist` is already constructed when this runs, but not started, so a test can still call
    // `configure` before `start`.
    settings.mode = AISettings::Mode::off;
    spy_ = notifications.addObserver(
        std::string(MonitorAIAssist::ipExitChangedNotification),
        [this](const Notification& notification) {
          // A missing value is recorded as "?", so it shows up as a mismatch in the comparison and
          // the post is still counted.
          posts.push_back({notification.value<std::string>("line").value_or("?"),
                           notification.value<std::string>("to").value_or("?")});
        });
  }

  // Draining runs whatever the start put on the queue, so the first announcement is in `posts` on
  // return.
  void start(MonitorAIAssist& which) {
    which.start(feed);
    queue.drain();
  }
  void configure() { settings.mode = AISettings::Mode::localOnly; }
  // An absent key gives no value, which is how the tests see that nothing was announced.
  [[nodiscard]] std::optional<std::string> stored(std::string_view key) const {
    const auto value = defaults.string(key);
    return value ? std::optional<std::string>(*value) : std::nullopt;
  }
  // The rule notice for the change in `monitorSample`, made by the same function the assistant is
  // checked against. These tests thus check which notice is shown, while the wording is left to
  // the rule tests.
  [[nodiscard]] static std::string sampleRule() {
    return MonitorAIAssist::ruleIPLine("198.51.100.2", "203.0.113.7",
                                       CountryFlag::placeLabel("Lisbon", "Portugal", "PT"));
  }

  std::vector<Post> posts;
  Connection spy_;
  MonitorAIAssist assist{environment()};
};

// The two forms take their arguments in different orders: new, place, old with a place, but old,
// new without. An empty place must behave like none.
TEST(MonitorAIAssistIPRuleTests, ThePlaceFormNeedsANonEmptyPlace) {
  const testing::LanguageScope language("en");
  EXPECT_EQ(MonitorAIAssist::ruleIPLine("A", "B", std::string("Lisbon")),
            L10n::format("monitor.rule.ip_place", {"B", "Lisbon", "A"}));
  EXPECT_EQ(MonitorAIAssist::ruleIPLine("A", "B", std::string()),
            L10n::format("monitor.rule.ip", {"A", "B"}));
  EXPECT_EQ(MonitorAIAssist::ruleIPLine("A", "B", std::nullopt),
            L10n::format("monitor.rule.ip", {"A", "B"}));
  const std::string place = MonitorAIAssist::ruleIPLine("A", "B", std::string("Lisbon"));
  // Each search finds the first occurrence, so an English wording with a capital A ahead of the
  // place would break this check even with the addresses in the right order.
  EXPECT_LT(place.find('B'), place.find("Lisbon"));
  EXPECT_LT(place.find("Lisbon"), place.find('A')) << "new address, place, old address";
}

// With no earlier address there is nothing to compare, so no notice appears and neither key is
// written.
TEST_F(MonitorAIAssistIPChangeTests, AFirstConfirmationAloneIsNoChange) {
  feed->current = withHistory({entry(std::nullopt, "198.51.100.2", "first_confirm")});
  start(assist);
  assist.refreshIPTip(false);
  EXPECT_FALSE(assist.ipTip().has_value());
  EXPECT_TRUE(posts.empty());
  EXPECT_FALSE(stored(MonitorAIAssist::announcedChangeIDKey));
  EXPECT_FALSE(stored(MonitorAIAssist::announcedIPKey));
}

// The newest entry is passed over, and the change below it is taken. The announced and stored
// address is therefore that change's "B", not the newer "C".
TEST_F(MonitorAIAssistIPChangeTests, TheOlderChangeUnderANewerFirstConfirmationIsAnnounced) {
  IPHistoryEntry change = entry("A", "B");
  // One part is a space and the other empty; both must count as blank, or the notice would name an
  // empty place.
  change.city = " ";
  change.country = "";
  feed->current = withHistory({entry(std::nullopt, "C", "first_confirm"), change});
  start(assist);
  const std::string rule = L10n::format("monitor.rule.ip", {"A", "B"});
  EXPECT_EQ(assist.ipTip(), rule) << "blank place parts give the form without a place";
  EXPECT_EQ(posts, (std::vector<Post>{{rule, "B"}}));
  EXPECT_EQ(stored(MonitorAIAssist::announcedChangeIDKey), change.id.uuidString());
  EXPECT_EQ(stored(MonitorAIAssist::announcedIPKey), "B");
}

// The notice is complete as soon as the start is drained: shown, posted and stored, with no call
// to the model and no loading state.
TEST_F(MonitorAIAssistIPChangeTests, WithoutAnAssistantTheChangeIsAnnouncedOnceWithTheRuleNotice) {
  start(assist);
  EXPECT_EQ(assist.ipTip(), sampleRule());
  EXPECT_FALSE(assist.ipTipUsedAI());
  EXPECT_FALSE(assist.isIPLoading());
  EXPECT_EQ(posts, (std::vector<Post>{{sampleRule(), "203.0.113.7"}}));
  EXPECT_EQ(stored(MonitorAIAssist::announcedChangeIDKey), "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
  EXPECT_EQ(stored(MonitorAIAssist::announcedIPKey), "203.0.113.7");
  EXPECT_TRUE(model.calls.empty());

  // Later ticks, the pane's refresh and a second appearance announce nothing more.
  MonitorSnapshot busier = monitorSample();
  // Only the load differs, so this is a new snapshot carrying the change already announced, with
  // the same id.
  busier.cpu->totalUsage = 0.9;
  publish(busier);
  assist.refreshIPTip(false);
  assist.refreshIPTip(true);
  EXPECT_EQ(posts.size(), 1U);
  EXPECT_TRUE(model.calls.empty()) << "a rewrite needs a configuration";
  EXPECT_EQ(assist.ipTip(), sampleRule());
  EXPECT_FALSE(assist.ipTipUsedAI());
}

// The rule notice is posted without waiting for the model, and the rewrite follows as a second
// post for the same address. Subscribers can thus receive two lines for one change.
TEST_F(MonitorAIAssistIPChangeTests, WithAnAssistantTheRewriteIsPostedSecond) {
  configure();
  start(assist);
  ASSERT_EQ(model.calls.size(), 1U);
  EXPECT_TRUE(assist.isIPLoading());
  const AIClient::ChatRequest& request = model.calls[0].request;
  EXPECT_EQ(request.intensity, AIIntensity::light);
  ASSERT_EQ(request.messages.size(), 1U);
  EXPECT_EQ(request.messages[0].role, AIMessage::Role::user);
  // The prompt is compared word for word, so any edit to it must be made here too. It carries the
  // rule notice as the draft and repeats both addresses and the place.
  EXPECT_EQ(request.messages[0].content,
            std::string(englishDirective) +
                "\nTask: polish the draft into one natural sentence (≤50 words / ≤50 Chinese "
                "characters).\nKeep from→to; casual tone; VPN/network change is normal.\n"
                "Forbidden: hacked/virus/scare/officialese.\nDraft: " +
                sampleRule() + "\nExtra: from=198.51.100.2 to=203.0.113.7 place=" +
                CountryFlag::placeLabel("Lisbon", "Portugal", "PT").value());
  EXPECT_EQ(request.systemExtra,
            std::string(englishDirective) +
                " Monitor network polish. Output one readable line only. No scare.");
  EXPECT_FALSE(request.rollingSummary.has_value());

  // Of this reply only the first line with text is kept, without its leading spaces; "More text"
  // is dropped.
  model.reply(0, "\n  Your exit moved to Lisbon — a VPN, probably.\nMore text");
  queue.drain();
  const std::string polished = "Your exit moved to Lisbon — a VPN, probably.";
  EXPECT_EQ(assist.ipTip(), polished);
  EXPECT_TRUE(assist.ipTipUsedAI());
  EXPECT_FALSE(assist.isIPLoading());
  EXPECT_EQ(posts, (std::vector<Post>{{sampleRule(), "203.0.113.7"}, {polished, "203.0.113.7"}}));

  // Asked again: the rewrite stays shown until the new reply, which may come back empty.
  assist.refreshIPTip(true);
  ASSERT_EQ(model.calls.size(), 2U);
  EXPECT_EQ(assist.ipTip(), polished);
  EXPECT_TRUE(assist.isIPLoading());
  // This reply is treated as having no usable text, so the rule notice returns. It still sets the
  // rewrite flag and is posted a third time.
  model.reply(1, "已思考完毕");
  queue.drain();
  EXPECT_EQ(assist.ipTip(), sampleRule());
  EXPECT_TRUE(assist.ipTipUsedAI()) << "an empty reply counts as a rewrite of the rule notice";
  EXPECT_EQ(posts.size(), 3U);
  EXPECT_EQ(posts.back(), (Post{sampleRule(), "203.0.113.7"}));

  // Without a configuration the refresh shows the rule notice.
  settings.mode = AISettings::Mode::off;
  assist.refreshIPTip(true);
  EXPECT_EQ(assist.ipTip(), sampleRule());
  EXPECT_FALSE(assist.ipTipUsedAI());
  EXPECT_EQ(posts.size(), 3U);
}

// A failure ends the loading state and leaves the rule notice as it was, without a second post.
TEST_F(MonitorAIAssistIPChangeTests, AFailedOrCancelledRewriteKeepsTheNotice) {
  configure();
  start(assist);
  model.fail(0, AIClientError::http(500, "down"));
  queue.drain();
  EXPECT_EQ(assist.ipTip(), sampleRule());
  EXPECT_FALSE(assist.ipTipUsedAI());
  EXPECT_FALSE(assist.isIPLoading());
  EXPECT_EQ(posts.size(), 1U);

  // Call 0 has failed, so these are calls 1 and 2. The second refresh stops the first one's token,
  // and only call 2 may still change the notice.
  assist.refreshIPTip(true);
  assist.refreshIPTip(true);
  ASSERT_EQ(model.calls.size(), 3U);
  EXPECT_TRUE(model.calls[1].token.stop_requested());
  model.reply(1, "Old reply.");
  queue.drain();
  EXPECT_EQ(assist.ipTip(), sampleRule()) << "the cancelled reply is dropped";
  EXPECT_EQ(posts.size(), 1U);
  model.reply(2, "New reply.");
  queue.drain();
  EXPECT_EQ(assist.ipTip(), "New reply.");
  EXPECT_EQ(posts.size(), 2U);
}

// The stored id matches the sample's change, so the new assistant shows the notice but neither
// posts nor calls the model. It comes back as the rule notice, not as "Polished."
TEST_F(MonitorAIAssistIPChangeTests, ARestartRestoresTheNoticeQuietly) {
  configure();
  start(assist);
  model.reply(0, "Polished.");
  queue.drain();
  ASSERT_EQ(posts.size(), 2U);

  // The restart is a second assistant on the same defaults, feed and queue, while the first still
  // exists.
  MonitorAIAssist restarted(environment());
  start(restarted);
  EXPECT_EQ(restarted.ipTip(), sampleRule());
  EXPECT_FALSE(restarted.ipTipUsedAI());
  EXPECT_FALSE(restarted.isIPLoading());
  EXPECT_EQ(posts.size(), 2U) << "no notification";
  EXPECT_EQ(model.calls.size(), 1U) << "no rewrite";
}

TEST_F(MonitorAIAssistIPChangeTests, ADeletedKeyAndANewerChangeAreAnnouncedAgain) {
  start(assist);
  ASSERT_EQ(posts.size(), 1U);
  // Only the id is removed. The stored address still equals the change's new one, yet the change
  // is announced again, so the id is what decides.
  ASSERT_TRUE(defaults.remove(MonitorAIAssist::announcedChangeIDKey).hasValue());
  MonitorSnapshot busier = monitorSample();
  busier.cpu->totalUsage = 0.9;
  publish(busier);
  EXPECT_EQ(posts.size(), 2U) << "the next check announces the same change";
  EXPECT_EQ(posts.back(), (Post{sampleRule(), "203.0.113.7"}));

  IPHistoryEntry newer = entry("203.0.113.7", "192.0.2.44");
  MonitorSnapshot moved = monitorSample();
  // Inserted at the front, where the newest entry belongs; the sample's change stays below it and
  // must not be picked. The new entry has no city or country, hence the form without a place.
  moved.networkOverview.ipHistory.insert(moved.networkOverview.ipHistory.begin(), newer);
  publish(moved);
  const std::string rule = L10n::format("monitor.rule.ip", {"203.0.113.7", "192.0.2.44"});
  EXPECT_EQ(assist.ipTip(), rule);
  EXPECT_EQ(posts.size(), 3U);
  EXPECT_EQ(posts.back(), (Post{rule, "192.0.2.44"}));
  EXPECT_EQ(stored(MonitorAIAssist::announcedChangeIDKey), newer.id.uuidString());
  EXPECT_EQ(stored(MonitorAIAssist::announcedIPKey), "192.0.2.44");
  // Another snapshot with the same newest entry and id, so the count stays at three.
  moved.cpu->totalUsage = 0.2;
  publish(moved);
  EXPECT_EQ(posts.size(), 3U) << "announced once";
}

// The stored id counts only as a string that matches exactly. Each start here finds an unusable
// value, announces the change once and writes the proper id over it.
TEST_F(MonitorAIAssistIPChangeTests, AStoredValueOfAnotherKindCountsAsNotAnnounced) {
  // A number under the id's key must read as no id rather than stop the announcement.
  ASSERT_TRUE(defaults.set(MonitorAIAssist::announcedChangeIDKey, PropertyValue(std::int64_t{7}))
                  .hasValue());
  start(assist);
  EXPECT_EQ(posts.size(), 1U);
  // The id is stored in upper case; a lower-case copy would be announced on every check.
  ASSERT_TRUE(defaults
                  .set(MonitorAIAssist::announcedChangeIDKey,
                       PropertyValue(std::string("3f2504e0-4f89-41d3-9a0c-0305e82c3301")))
                  .hasValue());
  // A fresh assistant has to read the stored text. The lower-case copy does not match, so a second
  // post follows and the upper-case id is back in place.
  MonitorAIAssist restarted(environment());
  start(restarted);
  EXPECT_EQ(posts.size(), 2U);
  EXPECT_EQ(stored(MonitorAIAssist::announcedChangeIDKey), "3F2504E0-4F89-41D3-9A0C-0305E82C3301");
}

}  // namespace
}  // namespace corvane
