// The AI tool cleanup page's fixture for QML tests: the real service on its own main queue and a
// virtual clock, with scripted inventories (caches, conversations, a model whose stage can be held
// until released, a command-line tool), guard probes and executor, and the page model over it.
// Nothing touches the disk: every path lies below a home that does not exist.
#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>

#include "Foundation/Bridge/MainQueuePump.hpp"
#include "Services/AI/AIToolCleanupService.hpp"
#include "Views/AITools/AIToolCleanupPageModel.hpp"

// Test calls steer the service through a shared World: the scan and cleaning functions handed to
// the service read their results and holds from it. reset() must come before any call that reaches
// the service, clock, queue or model; release() alone checks for a world, so it may come earlier.
class AIToolCleanupPageQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(corvane::AIToolCleanupPageModel* model READ model NOTIFY modelChanged)

 public:
  static constexpr const char* home = "/nonexistent/fixture-home";

  using QObject::QObject;
  // Frees a held models scan before the members are destroyed, so that it doesn't go on waiting.
  ~AIToolCleanupPageQmlFixture() override { release(); }

  [[nodiscard]] corvane::AIToolCleanupPageModel* model() const { return model_.get(); }

  // A new service and model whose scans find `caches` caches of one tool, an old conversation, a
  // model and a command-line tool; `failing` of the caches fail to move.
  Q_INVOKABLE void reset(int caches, int failing) {
    // The teardown order matters. The old world's models hold ends first, then the model goes
    // before the service it refers to, and both go before the pump and the queue they work on.
    release();
    model_.reset();
    service_.reset();
    pump_.reset();
    clock_ = std::make_shared<corvane::ManualClock>();
    queue_ = std::make_unique<corvane::MainQueue>(clock_);
    pump_ = std::make_unique<corvane::MainQueuePump>(*queue_);
    // Each reset makes a new world. It is filled below without the lock, because no scan function
    // holds it until collaborators() has run.
    world_ = std::make_shared<World>();
    const corvane::Clock::WallTime now = clock_->now();
    std::vector<corvane::AICleanupCandidate> found;
    for (int index = 0; index < caches; ++index) {
      // Starting at 1000 keeps the ids equally long, so their text order is their number order up
      // to 9000 caches. Sizes differ too: index 0 is "cache1000" with 4,000,000 bytes, index 2 is
      // "cache1002" with 4,002,000.
      const std::string id = "cache" + std::to_string(1000 + index);
      found.push_back(candidate(id, corvane::AIDataKind::cache, corvane::AITool::cursor,
                                ".config/Cursor/Cache/" + id, 4'000'000 + 1000 * index));
      // The first `failing` caches are the ones that fail; a number above `caches` makes all of
      // them fail.
      if (index < failing) {
        world_->failing.insert(found.back().resources.front().path);
      }
    }
    world_->inventories["appData"] = {found, {}, {}};
    auto chat = candidate("chat-old", corvane::AIDataKind::conversation, corvane::AITool::claude,
                          ".claude/projects/-home-user-work-billing-site/"
                          "4f2a9c1e-7b3d-4c55-9e0a-2d6f1b8c7a41.jsonl",
                          12'500'000);
    chat.title = "Refactor the billing page";
    chat.reason = "conversation_session";
    // Counted back from the virtual clock, so the conversation is 200 days old at reset whatever
    // the real date is.
    chat.lastActivity = now - std::chrono::hours(24 * 200);
    world_->inventories["conversations"] = {{chat}, {"conversation_scan_partial"}, {}};
    auto model = candidate("model-llama", corvane::AIDataKind::model, corvane::AITool::ollama,
                           ".ollama/models/manifests/llama3", 2'100'000'000);
    model.title = "llama3:8b";
    model.reason = "modelExclusive";
    // The resource has 2,100,000,000 bytes while the metadata names 4,700,000,000 for the full
    // model, so a test can tell the two figures apart.
    model.metadata = {{"sharedBlobCount", "2"}, {"fullModelBytes", "4700000000"}};
    world_->inventories["models"] = {{model}, {}, {}};
    corvane::CliTool tool;
    tool.id = "npm:opencode";
    tool.displayName = "opencode";
    auto toolCandidate = candidate("cli:npm:opencode", corvane::AIDataKind::tool,
                                   corvane::AITool::opencode, ".npm-global/bin/opencode", 52'000);
    toolCandidate.title = "opencode";
    // Set here because candidate() leaves the state at its default.
    toolCandidate.state = corvane::AICandidateState::reviewOnly;
    toolCandidate.reason = "tool_installed";
    toolCandidate.cliTool = tool;
    world_->inventories["cliData"] = {{toolCandidate}, {"ai_cleanup_in_use"}, {}};

    // Built only now because collaborators() copies the world and clock pointers made above.
    service_ = std::make_unique<corvane::AIToolCleanupService>(collaborators(), *queue_, center_);
    corvane::AIToolCleanupPageModel::Hooks hooks;
    hooks.reveal = [this](const std::string& path) { revealed_ = QString::fromStdString(path); };
    hooks.isCLIToolCleaned = [this](const corvane::CliTool& tool) {
      return softwareCleaned_.contains(tool.id);
    };
    // The set belongs to the fixture and reset() doesn't empty it, so a tool marked here still
    // counts as cleaned for the next model.
    hooks.markCLIToolCleaned = [this](const corvane::CliTool& tool,
                                      const corvane::CliUninstallResult&) {
      softwareCleaned_.insert(tool.id);
    };
    hooks.openCliList = [this] { ++cliListOpened_; };
    // The run function never calls its completion, so an uninstall started in the sheet stays open
    // until closeCliSheet() ends it.
    hooks.cliSheet = corvane::CliUninstallSheetModel::Services{
        .run = [](const corvane::CliTool&, const corvane::CliUninstallOptions&,
                  std::function<void(corvane::CliUninstallResult)>) {},
        .reveal = {}};
    model_ =
        std::make_unique<corvane::AIToolCleanupPageModel>(*service_, std::move(hooks), *queue_);
    // Sent after the new model is in place, so a binding that reads `model` again gets the new
    // one.
    Q_EMIT modelChanged();
  }

  // The models stage holds until released.
  Q_INVOKABLE void holdModels() {
    std::lock_guard lock(world_->mutex);
    world_->holdModels = true;
  }
  // Ends the models hold only; a held cleaning run needs releaseCleaning(). Does nothing before
  // the first reset().
  Q_INVOKABLE void release() {
    if (world_) {
      std::lock_guard lock(world_->mutex);
      world_->holdModels = false;
      world_->released.notify_all();
    }
  }
  // The cleaning run waits until released.
  Q_INVOKABLE void holdCleaning() {
    std::lock_guard lock(world_->mutex);
    world_->holdCleaning = true;
  }
  Q_INVOKABLE void releaseCleaning() {
    std::lock_guard lock(world_->mutex);
    world_->holdCleaning = false;
    world_->released.notify_all();
  }

  Q_INVOKABLE void advanceClock(int seconds) {
    clock_->advance(std::chrono::seconds(seconds));
    // Drained right away, so a test needn't wait for the pump to run what the new time has made
    // due.
    queue_->drain();
  }
  Q_INVOKABLE [[nodiscard]] QString phase() const {
    switch (service_->phase()) {
      case corvane::AIToolCleanupService::Phase::idle:
        return QStringLiteral("idle");
      case corvane::AIToolCleanupService::Phase::scanning:
        return QStringLiteral("scanning");
      case corvane::AIToolCleanupService::Phase::preview:
        return QStringLiteral("preview");
      case corvane::AIToolCleanupService::Phase::cleaning:
        return QStringLiteral("cleaning");
    }
    // Reached only by a value outside the four phases; the switch has no default, so a compiler
    // can warn when a phase is added.
    return {};
  }
  Q_INVOKABLE [[nodiscard]] QString scanHint() const {
    return QString::fromStdString(service_->scanHint());
  }
  Q_INVOKABLE [[nodiscard]] bool journeyStopped() const {
    return service_->scanJourney().status() == corvane::ScanJourney::Status::stopped;
  }
  Q_INVOKABLE [[nodiscard]] int generation() const {
    return static_cast<int>(service_->generation());
  }
  Q_INVOKABLE [[nodiscard]] bool isCleaned(const QString& id) const {
    return service_->cleanedIDs().contains(id.toStdString());
  }
  Q_INVOKABLE [[nodiscard]] int cliListOpened() const { return cliListOpened_; }
  Q_INVOKABLE [[nodiscard]] QString revealed() const { return revealed_; }
  Q_INVOKABLE [[nodiscard]] int executedRuns() const {
    // The count is raised under the same lock by the execute function, which may run on another
    // thread.
    std::lock_guard lock(world_->mutex);
    return world_->runs;
  }
  // The open tool sheet closes with a result (a finished uninstall) or without (a cancel).
  Q_INVOKABLE void closeCliSheet(bool withResult) {
    model_->closeCliSheet(withResult ? std::optional(corvane::CliUninstallResult{}) : std::nullopt);
  }
  Q_INVOKABLE void postRefresh() { model_->refresh(); }

 Q_SIGNALS:
  void modelChanged();

 private:
  // The scan and cleaning functions share ownership of it, so it outlives a reset() for as long as
  // one of them still exists. Once the service has been made, the mutex guards every other field.
  struct World {
    std::mutex mutex;
    std::condition_variable released;
    std::map<std::string, corvane::AICleanupInventory> inventories;
    std::set<std::string> failing;
    bool holdModels = false;
    bool holdCleaning = false;
    int runs = 0;
  };

  // Makes a candidate with one resource below the fixture's home. The title starts as the id and
  // only caches get a reason; callers overwrite what their kind needs.
  static corvane::AICleanupCandidate candidate(const std::string& id, corvane::AIDataKind kind,
                                               corvane::AITool tool, const std::string& relative,
                                               std::uint64_t bytes) {
    corvane::AICleanupCandidate result;
    result.id = id;
    result.kind = kind;
    result.tool = tool;
    result.title = id;
    result.reason = kind == corvane::AIDataKind::cache ? "cache" : "";
    corvane::AIResource resource;
    resource.path = std::string(home) + "/" + relative;
    resource.bytes = bytes;
    // Built from the path, so different paths have different identities without a file to look at.
    resource.identity = "0:" + resource.path;
    result.resources = {resource};
    result.contextPath = resource.path;
    return result;
  }

  corvane::AIToolCleanupService::Collaborators collaborators() {
    corvane::AIToolCleanupService::Collaborators c;
    // The functions below capture this copy, not the member, so a late call still sees its own
    // world after reset() has replaced `world_`.
    auto world = world_;
    const auto take = [world](const std::string& stage) {
      std::lock_guard lock(world->mutex);
      // A stage without a script gets an empty inventory from the map's operator[]; "worktrees" is
      // such a stage. The result is a copy made under the lock.
      return world->inventories[stage];
    };
    c.scanSection = [take](const std::string&, const std::vector<corvane::CliTool>&,
                           corvane::Clock::WallTime, corvane::AIDataSection section, const auto&) {
      return take(section == corvane::AIDataSection::appData ? "appData" : "cliData");
    };
    c.scanConversations = [take](const std::string&, corvane::Clock::WallTime, const auto&) {
      return take("conversations");
    };
    c.scanModels = [world](const std::string&, corvane::Clock::WallTime,
                           const corvane::AIToolCleanupService::CancellationPoll& poll) {
      std::unique_lock lock(world->mutex);
      // The wait gives up the mutex, so release() can get in. It also wakes after 2 ms at the
      // latest to poll, so a cancelled scan ends without a release.
      while (world->holdModels && !poll()) {
        world->released.wait_for(lock, std::chrono::milliseconds(2));
      }
      return world->inventories["models"];
    };
    c.scanWorktrees = [take](const std::string&, corvane::Clock::WallTime, const auto&) {
      return take("worktrees");
    };
    // Completes within the call itself, so the refresh adds no wait to a scan.
    c.refreshCLI = [](std::function<void()> completion) { completion(); };
    c.cliTools = [] { return std::vector<corvane::CliTool>(); };
    c.processState = [](corvane::AITool) { return corvane::AIToolCleanupActivity::idle; };
    // An empty set inside the optional means that the capture worked and found no open files; an
    // empty optional would instead mean no result.
    c.captureOpenFilePaths = [] { return std::optional(std::set<std::string>()); };
    c.openFileActivity = [](const std::string&, const std::optional<std::set<std::string>>&) {
      return corvane::AIToolCleanupActivity::idle;
    };
    // Sorts each resource by the failing set. After reset(3, 1), cleaning all three caches puts
    // the first in the failed paths with an error, while the others count as 2 cleaned and
    // 4,001,000 + 4,002,000 = 8,003,000 bytes.
    c.execute = [world](const std::vector<corvane::AICleanupCandidate>& items, const std::string&,
                        const corvane::AIToolCleanupService::ProgressHandler& progress) {
      corvane::CleanupResult result;
      std::unique_lock lock(world->mutex);
      ++world->runs;
      // Reported before the hold, so a held run stands at 0.4. The world's mutex is held during
      // the call, so the handler must not call a fixture function that locks it.
      progress(0.4);
      while (world->holdCleaning) {
        world->released.wait_for(lock, std::chrono::milliseconds(2));
      }
      for (const corvane::AICleanupCandidate& item : items) {
        for (const corvane::AIResource& resource : item.resources) {
          if (world->failing.contains(resource.path)) {
            result.failedPaths.push_back(resource.path);
            result.errors.push_back("ai_cleanup_changed:" + resource.path);
          } else {
            result.succeededPaths.push_back(resource.path);
            result.movedToTrashBytes += resource.bytes;
            ++result.cleanedCount;
          }
        }
      }
      return result;
    };
    // Only the address is handed over, so the member must outlive the service.
    c.permits = &permits_;
    c.clock = clock_;
    c.home = home;
    return c;
  }

  // Members are destroyed in reverse order, so this order is needed: the model goes before the
  // service, and the service before the permits, notification center, pump and queue declared
  // above it.
  std::shared_ptr<corvane::ManualClock> clock_;
  std::unique_ptr<corvane::MainQueue> queue_;
  std::unique_ptr<corvane::MainQueuePump> pump_;
  corvane::NotificationCenter center_;
  corvane::DiskScanCoordinator permits_;
  std::shared_ptr<World> world_;
  std::unique_ptr<corvane::AIToolCleanupService> service_;
  std::unique_ptr<corvane::AIToolCleanupPageModel> model_;
  std::set<std::string> softwareCleaned_;
  QString revealed_;
  int cliListOpened_ = 0;
};
