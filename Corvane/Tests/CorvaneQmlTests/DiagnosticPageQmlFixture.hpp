// The health page's fixture for QML tests: a health scan service on a monitor whose readings are
// always fresh (a busy processor, memory under pressure and a system disk 88 % full), a junk scan
// that finds 2 GB of caches and may hold until released, no installed applications, an assistant
// that proposes opening an application or fails, and records in a temporary home; and the page
// model over it, whose page changes are recorded.
#pragma once

#include <QObject>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/AIClientError.hpp"
#include "Services/AI/TovikAction.hpp"
#include "Services/Diagnostic/DiagnosticMonitor.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"
#include "Views/Diagnostic/DiagnosticPageModel.hpp"

// Owns everything the page needs and swaps it out on `reset`. Until the first reset the model is
// null and no scan can be started. Page actions end up as strings in `opened` instead of
// navigating, so a test can read what the page asked for.
class DiagnosticPageQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(corvane::DiagnosticPageModel* model READ model NOTIFY modelChanged)
  Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

 public:
  using QObject::QObject;
  // Opens the gate before the members go, so that no junk scan is left waiting while the service
  // is destroyed.
  ~DiagnosticPageQmlFixture() override { release(); }

  [[nodiscard]] corvane::DiagnosticPageModel* model() const { return model_.get(); }
  [[nodiscard]] QStringList opened() const { return opened_; }

  // A new service and model. `assistant`: "none" (not configured), "software" (proposes opening
  // an application) or "fail" (the exchange fails). Junk scans hold until released when `holds`.
  Q_INVOKABLE void reset(bool holds, const QString& assistant);
  // A scan of the fixture's own that a later `stopHeldScan` stops, as another caller's would.
  Q_INVOKABLE void startStoppableScan();
  Q_INVOKABLE void stopHeldScan();
  // Lets holding junk scans go on.
  Q_INVOKABLE void release();
  // False before the first reset, when there is no service.
  [[nodiscard]] Q_INVOKABLE bool isScanning() const { return service_ && service_->isScanning(); }
  [[nodiscard]] Q_INVOKABLE QStringList findingIDs() const;

 Q_SIGNALS:
  void modelChanged();
  void openedChanged();

 private:
  void record(const QString& what);

  // Members are destroyed from the bottom up: the model before the service it was built over, and
  // the service before the directory its store lies in.
  std::unique_ptr<corvane::testing::TemporaryDirectory> home_;
  std::shared_ptr<corvane::testing::Gate> gate_;
  // Shared with the scan function, which keeps its own pointer to it. A scan left from before a
  // reset therefore sees the old flag, not the new one.
  std::shared_ptr<std::atomic<bool>> holds_ = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<corvane::DiagnosticScanService> service_;
  std::unique_ptr<corvane::DiagnosticPageModel> model_;
  corvane::CancellationSource stoppable_;
  // Entries in the order they happened, such as "assistant" or "cleanup:" followed by the
  // finding's id.
  QStringList opened_;
};

namespace DiagnosticPageQmlFixtureDetail {

using corvane::Clock;
using corvane::MonitorSnapshot;

// Readings taken just now, whenever asked.
class FreshMonitor final : public corvane::DiagnosticMonitor {
 public:
  [[nodiscard]] MonitorSnapshot snapshot() const override {
    // A moment ago, so a reader that took its time first never sees a sample from its future.
    const Clock::WallTime now = corvane::diagnosticSystemClock().now() - std::chrono::seconds(1);
    MonitorSnapshot made = MonitorSnapshot::empty(now);
    corvane::CPULoad cpu;
    cpu.sampledAt = now;
    cpu.freshnessLimit = 60;
    cpu.totalUsage = 0.91;
    made.cpu = cpu;
    corvane::RAMUsage ram;
    ram.sampledAt = now;
    ram.freshnessLimit = 60;
    // 13e9 used and 3e9 free add up to the 16e9 total, about 81 % in use.
    ram.total = 16e9;
    ram.used = 13e9;
    ram.free = 3e9;
    ram.pressure = corvane::MemoryPressureInfo::forLevel(2);
    ram.swap.isAvailable = true;
    made.ram = ram;
    made.topCPUSampledAt = now;
    made.topCPUFreshnessLimit = 60;
    corvane::DiskVolume root;
    root.name = "Root";
    root.path = "/";
    root.kind = corvane::DiskVolumeKind::system;
    // 60e9 free of 500e9 leaves 440e9 used, which is the 88 % that makes the disk count as nearly
    // full.
    root.total = 500e9;
    root.free = 60e9;
    made.disks = {root};
    made.disksSampledAt = now;
    made.disksFreshnessLimit = 60;
    return made;
  }
  // Sampling needs no start or end here, since each snapshot is made on request; the id returned
  // is a default one and is ignored when handed back.
  corvane::UUID beginDiagnosticSampling() override { return {}; }
  void endDiagnosticSampling(const corvane::UUID&) override {}
};

}  // namespace DiagnosticPageQmlFixtureDetail

inline void DiagnosticPageQmlFixture::reset(bool holds, const QString& assistant) {
  // The order matters: holding scans are let go while the old flag and gate are still reachable,
  // then the model goes before the service it was built over. The old directory is replaced only
  // after both are gone.
  release();
  model_.reset();
  service_.reset();
  opened_.clear();
  home_ = std::make_unique<corvane::testing::TemporaryDirectory>();
  gate_ = std::make_shared<corvane::testing::Gate>();
  // A new flag rather than a new value in the old one, which would make a leftover scan hold again
  // after it had been released.
  holds_ = std::make_shared<std::atomic<bool>>(holds);

  // Captures the flag and gate by shared pointer, not `this`, so a running scan does not depend on
  // what the fixture's members point to later.
  auto scan = [gate = gate_, holds = holds_](
                  corvane::JunkScanProfile, const std::set<corvane::CleanupCategory>&,
                  const corvane::CleanupService::GroupCallback&,
                  const corvane::CleanupService::ProgressCallback& onProgress,
                  const corvane::CancellationToken& token) {
    // Reported before the wait, so that progress has already been told while the scan holds.
    onProgress(0, "scan.waiting");
    if (*holds) {
      gate->wait();
    }
    std::vector<corvane::CleanupCategoryGroup> groups;
    // The token is not looked at during the wait, so a stopped scan ends only once the gate opens.
    // It then returns no groups; an undisturbed one returns a single 2 GB cache item.
    if (!token.stop_requested()) {
      corvane::CleanableItem item;
      item.name = "caches";
      item.path = "/cache/item";
      item.bytes = 2'000'000'000;
      item.category = corvane::CleanupCategory::userCache;
      groups.push_back({corvane::CleanupCategory::userCache, {item}, false});
    }
    return groups;
  };
  const std::string mode = assistant.toStdString();
  corvane::AISettings settings;
  // Any mode but "none" enables the assistant, and any but "fail" gets the proposal, so a misspelt
  // mode behaves like "software".
  settings.enabled = mode != "none";
  settings.mode = corvane::AISettings::Mode::cloud;
  settings.baseURL = "https://api.example.com/v1";
  settings.apiKey = "key";
  settings.cloudModel = "M";
  settings.cloudPrivacyAcknowledged = true;
  corvane::DiagnosticAssistant helper;
  // The service and the page model below get copies of the same settings, so they agree on whether
  // the assistant is configured.
  helper.loadSettings = [settings] { return settings; };
  // Answers from fixed data before it returns, without using the request or the token; the address
  // and key in the settings are not contacted or used here.
  helper.chat = [mode](corvane::AIClient::ChatRequest, corvane::AIClient::ChatCompletion completion,
                       corvane::CancellationToken) {
    if (mode == "fail") {
      completion(corvane::Unexpected(corvane::AIClientError::http(500, "server trouble")));
      return;
    }
    corvane::TovikAction open;
    open.id = "open-foo";
    open.kind = corvane::TovikAction::Kind::openSoftware;
    open.title = "Foo takes 40 GB";
    open.detail = "Foo and its data are the largest on this disk.";
    open.appName = "Foo";
    corvane::AIMessage reply;
    reply.role = corvane::AIMessage::Role::assistant;
    reply.content = "The processor and memory are busy; Foo is the largest app.";
    reply.actions = {open};
    completion(reply);
  };
  helper.quitContext = [] { return corvane::TovikActionGuard::QuitContext::machine(); };

  service_ = std::make_unique<corvane::DiagnosticScanService>(
      std::make_shared<DiagnosticPageQmlFixtureDetail::FreshMonitor>(), scan,
      [](const std::function<bool()>&) { return std::vector<corvane::InstalledApp>{}; },
      std::move(helper),
      corvane::DiagnosticScanStore(corvane::PlatformContext::forHome(*home_ / "home")),
      corvane::DiagnosticEnvironment{}, corvane::MainQueue::shared());

  // The callbacks capture `this`, which holds because the fixture owns the model they are handed
  // to.
  corvane::DiagnosticPageModel::Callbacks callbacks{
      .openMonitor =
          [this](const corvane::DiagnosticFinding& f) {
            record("monitor:" + QString::fromStdString(f.id));
          },
      .openCleanup =
          [this](const corvane::DiagnosticFinding& f) {
            record("cleanup:" + QString::fromStdString(f.id));
          },
      .openSoftware =
          [this](const corvane::DiagnosticFinding& f) {
            record("software:" + QString::fromStdString(f.id));
          },
      .openAssistant = [this] { record(QStringLiteral("assistant")); },
      .copy = [this](const std::string& text) { record("copy:" + QString::fromStdString(text)); },
  };
  // A second monitor does as well as the service's own, as the class keeps no state and gives the
  // same readings apart from their time.
  auto monitor = std::make_shared<DiagnosticPageQmlFixtureDetail::FreshMonitor>();
  model_ = std::make_unique<corvane::DiagnosticPageModel>(corvane::DiagnosticPageModel::Services{
      .scan = *service_,
      .snapshot = [monitor] { return monitor->snapshot(); },
      .snapshotChanged = nullptr,
      .environment = {},
      .loadSettings = [settings] { return settings; },
      .userName = "ada",
      .quitSupport = [] { return corvane::AppNavigator::shared().quitSupport(); },
      .mainQueue = corvane::MainQueue::shared(),
      .callbacks = std::move(callbacks),
  });
  // Signalled at the very end, so that QML reading the properties again finds the finished model
  // and the emptied list.
  Q_EMIT modelChanged();
  Q_EMIT openedChanged();
}

inline void DiagnosticPageQmlFixture::startStoppableScan() {
  // A source that was stopped stays stopped, so each scan needs a fresh one. Without it, a scan
  // started after `stopHeldScan` would be cancelled from the outset.
  stoppable_ = corvane::CancellationSource();
  service_->scan(false, true, stoppable_.get_token(), {});
}

inline void DiagnosticPageQmlFixture::stopHeldScan() {
  // Stops before releasing. The other way round, the scan could pass the gate, find no stop
  // request and still deliver its 2 GB of caches.
  stoppable_.request_stop();
  release();
}

// Clears the flag so later scans do not wait, and opens the gate for those already waiting. The
// gate is null before the first reset, and both `reset` and the destructor may call this then.
inline void DiagnosticPageQmlFixture::release() {
  if (holds_) {
    *holds_ = false;
  }
  if (gate_) {
    gate_->open();
  }
}

// The ids in the order of the service's current report, or an empty list before the first reset.
inline QStringList DiagnosticPageQmlFixture::findingIDs() const {
  QStringList ids;
  if (service_) {
    for (const corvane::DiagnosticFinding& finding : service_->report().findings) {
      ids.append(QString::fromStdString(finding.id));
    }
  }
  return ids;
}

inline void DiagnosticPageQmlFixture::record(const QString& what) {
  // Appended before the signal, so a handler that reads `opened` already finds the new entry.
  opened_.append(what);
  Q_EMIT openedChanged();
}
