// What the monitor assistant's tests share: a feed whose snapshot the test publishes, the
// interface language set for the length of a scope, and a fixture with the assistant's
// environment on a manual queue and clock, a fake model, and user defaults and notifications of
// its own in a temporary folder.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "MonitorSample.hpp"
#include "Tests/CorvaneTests/Services/AI/FakeChatClient.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"

namespace corvane::testing {

// The directive the assistant's prompts end with when the interface is in English.
inline constexpr std::string_view englishDirective =
    "【Language · REQUIRED — override any Chinese in this prompt】\nAll user-visible text MUST be "
    "natural English only (body, summary, title, detail, button labels, status lines). Do NOT "
    "reply in Chinese. Do NOT mix Chinese characters into the body. Keep JSON keys (type, summary, "
    "actions, title, detail, …) as specified; values in English.";

class LanguageScope {
 public:
  explicit LanguageScope(const std::string& language) {
    EXPECT_TRUE(UserDefaults::standard().set("app.language", language).hasValue());
  }
  ~LanguageScope() { (void)UserDefaults::standard().remove("app.language"); }
  LanguageScope(const LanguageScope&) = delete;
  LanguageScope& operator=(const LanguageScope&) = delete;
};

class FakeFeed final : public MonitorAIAssist::Feed {
 public:
  [[nodiscard]] MonitorSnapshot snapshot() const override { return current; }
  [[nodiscard]] Signal<const MonitorSnapshot&>& snapshotChanged() override {
    ++subscriptions;
    return changed;
  }
  void publish(MonitorSnapshot snapshot) {
    current = std::move(snapshot);
    changed.emit(current);
  }
  MonitorSnapshot current = monitorSample();
  int subscriptions = 0;
  Signal<const MonitorSnapshot&> changed;
};

class MonitorAssistFixture : public ::testing::Test {
 protected:
  // English, an assistant configuration on a local endpoint.
  MonitorAssistFixture() : language_("en") {
    settings.mode = AISettings::Mode::localOnly;
    settings.localEndpoint = "http://127.0.0.1:11434/v1";
    settings.localModel = "qwen3:8b";
  }

  MonitorAIAssist::Environment environment() {
    return {
        .mainQueue = &queue,
        .clock = clock,
        .loadSettings = [this] { return settings; },
        .chat =
            [this](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                   CancellationToken token) {
              model.calls.push_back({std::move(request), std::move(completion), std::move(token)});
            },
        .defaults = &defaults,
        .notifications = &notifications};
  }

  void publish(MonitorSnapshot snapshot) {
    feed->publish(std::move(snapshot));
    queue.drain();
  }

  LanguageScope language_;
  TemporaryDirectory folder_;
  NotificationCenter notifications;
  UserDefaults defaults{folder_ / "defaults.json", notifications};
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(monitorSampleTime);
  MainQueue queue{clock};
  AISettings settings;
  FakeChatClient model;
  std::shared_ptr<FakeFeed> feed = std::make_shared<FakeFeed>();
};

}  // namespace corvane::testing
