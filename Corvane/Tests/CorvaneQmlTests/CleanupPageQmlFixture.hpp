// The cleanup page's fixture for QML tests: a real cleanup service over a temporary home with a
// freedesktop Trash, whose scans play a fixed preview (caches with an item in use and an item of
// two paths, installer packages, and one item already in the Trash, which came from
// ~/Documents/old notes), optionally holding after the
// first category until released, and the page model over it. The application's navigator reads
// the fixture's service for whether a preview is ready.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Path.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AIReview/CleanupAIScan.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Cleanup/CleanupPageModel.hpp"
#include "Views/Cleanup/CleanupPageShared.hpp"

class CleanupPageQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(corvane::CleanupPageModel* model READ model NOTIFY modelChanged)

 public:
  using QObject::QObject;
  ~CleanupPageQmlFixture() override {
    release();
    corvane::AppNavigator::shared().setPreviewReadiness({});
  }

  [[nodiscard]] corvane::CleanupPageModel* model() const { return model_.get(); }

  // A new home, service and model; the next scans hold after their first category when `holds`.
  Q_INVOKABLE void reset(bool holds) {
    release();
    model_.reset();
    service_.reset();
    home_ = std::make_unique<corvane::testing::TemporaryDirectory>();
    context_ =
        corvane::PlatformContext::forHome((*home_ / "home"), (*home_ / "system"), (*home_ / "tmp"));
    clock_ = std::make_shared<corvane::ManualClock>();
    context_.clock = clock_;
    home_->makeFolder("tmp");
    home_->makeFolder("home/.local/share/Trash/info");
    // The Trash entry records where it came from, as the desktop's Trash does.
    home_->writeFile("home/.local/share/Trash/info/old.trashinfo",
                     "[Trash Info]\nPath=" + (*home_ / "home/Documents") + "/old%20notes\n");
    gate_ = std::make_shared<Gate>();
    gate_->holds = holds;
    service_ = std::make_unique<corvane::CleanupService>(scanFunction(), context_,
                                                         corvane::MainQueue::shared(), center_);
    service_->setRevealHandler(
        [this](const std::string& path) { revealed_ = QString::fromStdString(path); });
    model_ = std::make_unique<corvane::CleanupPageModel>(*service_, context_);
    corvane::CleanupPageShared::connectPreviewReadiness(corvane::AppNavigator::shared(), *service_);
    Q_EMIT modelChanged();
  }

  // Moves the service's clock on (previews expire by it).
  Q_INVOKABLE void advanceClock(int seconds) { clock_->advance(std::chrono::seconds(seconds)); }

  // How many scans ran since the last reset.
  Q_INVOKABLE [[nodiscard]] int scanCount() const { return gate_ ? gate_->scans.load() : 0; }

  // A scan request left with the navigator, as the assistant's cleanup action leaves it.
  Q_INVOKABLE void requestScan() {
    corvane::AppNavigator::shared().setShouldStartCleanupScan(true);
  }

  // The next scan holds after its first category until released.
  Q_INVOKABLE void holdNextScan() {
    std::lock_guard lock(gate_->mutex);
    gate_->holds = true;
    gate_->released = false;
  }

  // Lets a holding scan go on.
  Q_INVOKABLE void release() {
    if (gate_) {
      std::lock_guard lock(gate_->mutex);
      gate_->released = true;
      gate_->wake.notify_all();
    }
  }

  // The assistant's review as the service publishes it: a narrative (none when empty), and a
  // review in progress with its progress hint.
  Q_INVOKABLE void setNarrative(const QString& narrative) {
    service_->setAINarrative(narrative.isEmpty() ? std::nullopt
                                                 : std::optional(narrative.toStdString()));
  }
  Q_INVOKABLE void beginReview(const QString& hint) {
    (void)service_->beginAIEnrichment(hint.toStdString());
  }
  Q_INVOKABLE void endReview(const QString& narrative) {
    service_->finishAIEnrichment(narrative.toStdString(), std::nullopt);
  }
  // The narrative built without the assistant, in the interface language.
  Q_INVOKABLE [[nodiscard]] QString ruleNarrative() const {
    return QString::fromStdString(corvane::CleanupAIScan::ruleBasedNarrative(*service_));
  }

  Q_INVOKABLE [[nodiscard]] QString homePath(const QString& relative) const {
    return QString::fromStdString(
        corvane::Path::appendingComponent(context_.homeDirectory, relative.toStdString()));
  }
  Q_INVOKABLE [[nodiscard]] QString revealed() const { return revealed_; }
  Q_INVOKABLE void writeFile(const QString& relative, const QString& content) const {
    (void)corvane::FileSystem::writeAtomically(homePath(relative).toStdString(),
                                               content.toStdString());
  }
  // Lets everyone write into a folder of the home, as a careless program may between the
  // preview and the run.
  Q_INVOKABLE bool openToEveryone(const QString& relative) const {
    std::error_code error;
    std::filesystem::permissions(homePath(relative).toStdString(), std::filesystem::perms::all,
                                 error);
    return !error;
  }

 Q_SIGNALS:
  void modelChanged();

 private:
  struct Gate {
    std::mutex mutex;
    std::condition_variable_any wake;
    bool holds = false;
    bool released = false;
    std::atomic<int> scans = 0;
  };

  corvane::CleanableItem item(const std::string& id, const std::string& relative,
                              corvane::CleanupCategory category, std::uint64_t bytes) const {
    const std::string folder = corvane::Path::appendingComponent(context_.homeDirectory, relative);
    (void)corvane::FileSystem::createDirectories(folder, 0755);
    (void)corvane::FileSystem::writeAtomically(folder + "/content", "data");
    return corvane::CleanableItem::make({.id = id,
                                         .name = corvane::Path::lastComponent(folder),
                                         .path = folder,
                                         .bytes = bytes,
                                         .category = category},
                                        context_);
  }

  [[nodiscard]] std::vector<corvane::CleanupCategoryGroup> preview() const {
    using corvane::CleanupCategory;
    corvane::CleanableItem busy =
        item("busy", "Library/Caches/Busy", CleanupCategory::userCache, 2'000'000);
    busy.risk = corvane::CleanupRisk::skip;
    busy.ifCleaned = "cleanup_blocked:inUse";
    corvane::CleanableItem pair =
        item("pair", "Library/Caches/Pair", CleanupCategory::userCache, 900'000);
    pair.extraPaths = {item("pair2", "Library/Caches/Pair2", CleanupCategory::userCache, 0).path};
    // Its size walk ran out of its budget.
    pair.sizeIsLowerBound = true;
    return {
        {CleanupCategory::userCache,
         {item("app", "Library/Caches/App", CleanupCategory::userCache, 120'000'000), pair, busy},
         false},
        {CleanupCategory::installerPackages,
         {item("setup", "Downloads/Setup", CleanupCategory::installerPackages, 350'000'000)},
         false},
        {CleanupCategory::trash,
         {item("old", ".local/share/Trash/files/old", CleanupCategory::trash, 4'500'000)},
         false},
    };
  }

  [[nodiscard]] corvane::CleanupService::ScanFunction scanFunction() const {
    return [groups = preview(), gate = gate_](
               corvane::JunkScanProfile, const std::set<corvane::CleanupCategory>& skipping,
               const corvane::CleanupService::GroupCallback& onGroup,
               const corvane::CleanupService::ProgressCallback& onProgress,
               const corvane::CancellationToken& cancellation) {
      ++gate->scans;
      std::vector<corvane::CleanupCategoryGroup> found;
      for (const corvane::CleanupCategoryGroup& group : groups) {
        if (skipping.contains(group.category)) {
          continue;
        }
        onProgress(0.3, std::string(corvane::rawValue(group.category)));
        onGroup(group);
        found.push_back(group);
        std::unique_lock lock(gate->mutex);
        if (gate->holds) {
          gate->wake.wait(lock, cancellation, [&] { return gate->released; });
          gate->holds = false;
          if (cancellation.stop_requested()) {
            return std::vector<corvane::CleanupCategoryGroup>{};
          }
        }
      }
      onProgress(1, "done");
      return found;
    };
  }

  std::unique_ptr<corvane::testing::TemporaryDirectory> home_;
  corvane::PlatformContext context_;
  std::shared_ptr<corvane::ManualClock> clock_;
  corvane::NotificationCenter center_;
  std::shared_ptr<Gate> gate_;
  std::unique_ptr<corvane::CleanupService> service_;
  std::unique_ptr<corvane::CleanupPageModel> model_;
  QString revealed_;
};
