// A health scan service on a manual main queue and virtual time, with a monitor that turns fresh
// after a number of reads and counts its sampling tokens, a junk scan that waits for a gate, a
// fake application list, a fake assistant exchange and the records in a temporary home.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiagnosticTestSupport.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"
#include "Tests/CorvaneTests/Services/AI/FakeChatClient.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane::testing {

class FakeDiagnosticMonitor final : public DiagnosticMonitor {
 public:
  explicit FakeDiagnosticMonitor(std::shared_ptr<const Clock> clock) : clock_(std::move(clock)) {}

  // Reads before the snapshot turns fresh; each read after them is a healthy snapshot of now.
  int staleReads = 0;
  mutable int reads = 0;
  // Applied to every fresh snapshot.
  std::function<void(MonitorSnapshot&)> shape;
  std::set<UUID> live;
  int begun = 0;

  [[nodiscard]] MonitorSnapshot snapshot() const override {
    if (++reads <= staleReads) {
      return {};
    }
    MonitorSnapshot made = healthySnapshot(clock_->now());
    if (shape) {
      shape(made);
    }
    return made;
  }
  UUID beginDiagnosticSampling() override {
    ++begun;
    UUID token;
    live.insert(token);
    return token;
  }
  void endDiagnosticSampling(const UUID& token) override { live.erase(token); }

 private:
  std::shared_ptr<const Clock> clock_;
};

// Each junk scan takes the next gate (none: it answers at once), reports its tokens and returns
// `groups` unless it was cancelled.
class HeldJunkScan {
 public:
  std::vector<CleanupCategoryGroup> groups;
  std::vector<std::string> tokens{"scan.waiting"};
  std::atomic<int> started = 0;

  std::shared_ptr<Gate> hold() {
    std::lock_guard lock(mutex_);
    return gates_.emplace_back(std::make_shared<Gate>());
  }
  DiagnosticScanService::ScanFunction function() {
    return [this](JunkScanProfile profile, const std::set<CleanupCategory>&,
                  const CleanupService::GroupCallback&,
                  const CleanupService::ProgressCallback& onProgress,
                  const CancellationToken& cancellation) -> std::vector<CleanupCategoryGroup> {
      EXPECT_EQ(profile, JunkScanProfile::diagnosticLite);
      std::shared_ptr<Gate> gate;
      {
        std::lock_guard lock(mutex_);
        if (!gates_.empty()) {
          gate = gates_.front();
          gates_.pop_front();
        }
      }
      for (const std::string& token : tokens) {
        onProgress(0, token);
      }
      ++started;
      if (gate) {
        gate->wait();
      }
      if (cancellation.stop_requested()) {
        return {};
      }
      return groups;
    };
  }

 private:
  std::mutex mutex_;
  std::deque<std::shared_ptr<Gate>> gates_;
};

[[nodiscard]] inline TovikAction action(std::string id, TovikAction::Kind kind, std::string title) {
  TovikAction made;
  made.id = std::move(id);
  made.kind = kind;
  made.title = std::move(title);
  made.detail = "detail";
  return made;
}

// Echo texts in both languages unless other tables are given; English.
struct DiagnosticScanRig {
  explicit DiagnosticScanRig(Tables tables = {{"en", echoStringTable()},
                                              {"zh-Hans", echoStringTable()}})
      : language(std::move(tables)) {
    language.setLanguage("en");
    settings.mode = AISettings::Mode::cloud;
    settings.baseURL = "https://api.example.com/v1";
    settings.apiKey = "key";
    settings.cloudModel = "M";
    settings.cloudPrivacyAcknowledged = true;
  }

  TemporaryDirectory home;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  LanguageFixture language;
  FixtureApplications processes;
  std::shared_ptr<FakeDiagnosticMonitor> monitor = std::make_shared<FakeDiagnosticMonitor>(clock);
  HeldJunkScan junk;
  std::atomic<int> inventoryRuns = 0;
  std::vector<InstalledApp> installed;
  AISettings settings;
  FakeChatClient chat;
  std::unique_ptr<DiagnosticScanService> service = makeService();

  // Runs on each move of virtual time, after the clock moved and before the queue drains.
  std::function<void()> onTimeMoved;

  // The service on the fixture's pieces, or on the junk scan, assistant and monitor given.
  std::unique_ptr<DiagnosticScanService> makeService(
      DiagnosticScanService::ScanFunction scan = {},
      std::optional<DiagnosticAssistant> assistant = std::nullopt,
      std::shared_ptr<DiagnosticMonitor> monitorOf = nullptr) {
    if (!assistant) {
      assistant.emplace();
      assistant->loadSettings = [this] { return settings; };
      assistant->chat = [this](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                               CancellationToken token) {
        chat.calls.push_back({std::move(request), std::move(completion), std::move(token)});
      };
      assistant->quitContext = [this] {
        return TovikActionGuard::QuitContext{&processes.applications(), 1};
      };
    }
    return std::make_unique<DiagnosticScanService>(
        monitorOf ? std::move(monitorOf) : monitor, scan ? std::move(scan) : junk.function(),
        [this](const std::function<bool()>&) {
          ++inventoryRuns;
          return installed;
        },
        std::move(*assistant), DiagnosticScanStore(PlatformContext::forHome(home / "home")),
        DiagnosticEnvironment{language.localizer, processes.applications(), *clock}, queue);
  }

  // Runs the main queue, moving virtual time on to the next delayed task, until `done` holds.
  bool pumpUntil(const std::function<bool()>& done) {
    return eventually([&] {
      queue.drain();
      if (done()) {
        return true;
      }
      if (const std::optional<Clock::Duration> next = queue.timeUntilNextTask();
          next && *next > Clock::Duration::zero()) {
        clock->advance(*next);
        if (onTimeMoved) {
          onTimeMoved();
        }
      }
      return false;
    });
  }

  // Starts a scan whose result lands in the returned slot.
  std::shared_ptr<std::optional<DiagnosticChatResult>> start(bool useAI, bool force,
                                                             CancellationToken token = {}) {
    auto result = std::make_shared<std::optional<DiagnosticChatResult>>();
    service->scan(useAI, force, std::move(token),
                  [result](DiagnosticChatResult answer) { *result = std::move(answer); });
    return result;
  }
  DiagnosticChatResult await(const std::shared_ptr<std::optional<DiagnosticChatResult>>& slot) {
    EXPECT_TRUE(pumpUntil([&] { return slot->has_value(); }));
    return slot->value_or(DiagnosticChatResult{});
  }
  DiagnosticChatResult scanned(bool useAI = false, bool force = true) {
    return await(start(useAI, force));
  }
  // The assistant's request arrives once the rule report is built.
  void awaitRequest(std::size_t count) {
    ASSERT_TRUE(pumpUntil([&] { return chat.calls.size() >= count; }));
  }

  [[nodiscard]] std::string recordsFolder() const { return home / "home/.local/share/Corvane"; }
  // Every sampling token taken was given back.
  [[nodiscard]] bool tokensBalance() const { return monitor->live.empty(); }
};

class DiagnosticScanFixture : public ::testing::Test, public DiagnosticScanRig {};

// A group of one item of `bytes` in `category`.
[[nodiscard]] inline CleanupCategoryGroup junkGroup(CleanupCategory category, std::uint64_t bytes,
                                                    bool partial = false) {
  CleanableItem item;
  item.name = "item";
  item.path = "/junk/item";
  item.bytes = bytes;
  item.category = category;
  return {category, {item}, partial};
}

}  // namespace corvane::testing
