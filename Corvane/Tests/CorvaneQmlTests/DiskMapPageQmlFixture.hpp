// The disk map page's fixture for QML tests: a real disk map model and page model over a
// temporary home (folders of a few sizes, a text file to preview), walked by the real scanner,
// with a made-up volume and a folder chooser that records where it was opened.
#pragma once

#include <QObject>
#include <QStringList>
#include <memory>
#include <string>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/Execution/DiskScanCoordinator.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/DiskMap/DiskMapModel.hpp"
#include "Views/DiskMap/DiskMapPageModel.hpp"

// Each reset() tears down the last run, writes a fresh folder tree, then builds the disk map model
// and, on top of it, the page model that QML reads through the model property. QML must call
// reset() first: until then, and again after release(), model is null and path() has no folder to
// resolve against. The fixture owns both models and announces their replacement with modelChanged.
class DiskMapPageQmlFixture : public QObject {
  Q_OBJECT
  Q_PROPERTY(corvane::DiskMapPageModel* model READ model NOTIFY modelChanged)
  Q_PROPERTY(QStringList chooserStarts READ chooserStarts NOTIFY chooserStartsChanged)
  // Two nested folders under "Projects/app/src" whose names overflow a narrow trail.
  Q_PROPERTY(QString longFolders READ longFolders CONSTANT)

 public:
  using QObject::QObject;
  ~DiskMapPageQmlFixture() override { release(); }

  [[nodiscard]] corvane::DiskMapPageModel* model() const { return page_.get(); }
  [[nodiscard]] QStringList chooserStarts() const { return chooserStarts_; }
  // The videos, smallest first: two short names, one long name of one word and one of many.
  Q_INVOKABLE [[nodiscard]] static QStringList videoNames() {
    // The order carries the sizes: reset() gives a file more bytes the later its name stands here.
    return {QStringLiteral("clip0.mkv"), QStringLiteral("clip1.mkv"),
            QStringLiteral("screen_recording_2024_03_17_build_pipeline_walkthrough.mkv"),
            QStringLiteral("Holiday in the mountains, summer 2023, the final cut.mkv")};
  }
  [[nodiscard]] static QString longFolders() {
    // The slash makes this two folders, one inside the other, and reset() puts view.cpp in the
    // inner one.
    return QStringLiteral("components with a rather long name/widgets and their many helpers");
  }

  // A new home, disk map model and page model; the scope is the fixture's home.
  Q_INVOKABLE void reset() {
    // This also emits modelChanged with a null model, so bindings let go of the old page before
    // the new one is announced at the end.
    release();
    root_ = std::make_unique<corvane::testing::TemporaryDirectory>();
    // The bound must match the number of names in videoNames(). Sizes grow by 150,000 bytes a
    // step: 400,000, 550,000, 700,000 and 850,000.
    for (int index = 0; index < 4; ++index) {
      root_->writeFile("home/Videos/" + videoNames()[index].toStdString(),
                       std::string(static_cast<std::size_t>(400'000 + index * 150'000), 'v'));
    }
    root_->writeFile("home/Documents/notes.txt", "Meeting notes\n" + std::string(60'000, 'n'));
    root_->writeFile("home/Documents/report.pdf", std::string(250'000, 'r'));
    root_->writeFile("home/Music/song.flac", std::string(700'000, 'm'));
    root_->writeFile("home/archive.zip", std::string(500'000, 'z'));
    root_->writeFile("home/Projects/app/src/main.cpp", std::string(90'000, 'c'));
    root_->writeFile("home/Projects/app/build/app.bin", std::string(350'000, 'b'));
    // Forty small files, from note100.md with 2,000 bytes to note139.md with 5,900. Starting at
    // 100 keeps every number three digits long, so name order is also number order.
    for (int index = 0; index < 40; ++index) {
      root_->writeFile("home/Notes/note" + std::to_string(100 + index) + ".md",
                       std::string(static_cast<std::size_t>(2'000 + index * 100), 't'));
    }
    root_->writeFile("home/Projects/app/src/" + longFolders().toStdString() + "/view.cpp",
                     std::string(40'000, 'w'));
    // Set before the model is built, because the model is given this context and its clock.
    context_ = corvane::PlatformContext::forHome(*root_ / "home");
    const std::string rootPath = *root_ / "home";
    model_ = std::make_unique<corvane::DiskMapModel>(
        [](std::string_view root, const corvane::DiskInteractiveScanOptions& options,
           const std::vector<corvane::DiskUsageSnapshot>& seeds,
           const corvane::DiskUsageProgressHandler& onProgress,
           const corvane::DiskUsageScanner::CancellationPoll& isCancelled) {
          return corvane::DiskUsageScanner::scanInteractive(root, options, seeds, onProgress,
                                                            isCancelled);
        },
        corvane::DiskMapEnvironment{
            .volumeOverview = [](const std::string&) { return volume(); },
            .mountedLocalVolumes =
                [] { return std::vector<corvane::DiskVolumeSpaceOverview>{volume()}; },
            .operatingSystem =
                [] { return corvane::OperatingSystemRelease{.name = "Debian GNU/Linux"}; }},
        coordinator_, center_, corvane::MainQueue::shared(), context_.clock, context_);
    // The scope is chosen before the page model is built, so the page starts on a model already
    // set to the home folder.
    model_->applyScopeSelection(rootPath, corvane::DiskScanScopeKind::home);
    page_ =
        std::make_unique<corvane::DiskMapPageModel>(*model_, rootPath, [](const std::string&) {});
    // The second argument is ignored, so a request is recorded but never answered with a folder.
    page_->setFolderChooser([this](const QString& start, const auto&) {
      chooserStarts_.push_back(start);
      Q_EMIT chooserStartsChanged();
    });
    // release() leaves this list alone, so starts recorded in the previous run are dropped here.
    chooserStarts_.clear();
    Q_EMIT chooserStartsChanged();
    Q_EMIT modelChanged();
  }

  Q_INVOKABLE [[nodiscard]] QString path(const QString& relative) const {
    return QString::fromStdString(*root_ / ("home/" + relative.toStdString()));
  }
  Q_INVOKABLE [[nodiscard]] int scanCount() const { return scans_; }

  // Tears down in reverse order of building: the page model goes before the model it was built on,
  // and the temporary folder goes last. Calling it twice is harmless, since resetting an empty
  // pointer does nothing.
  Q_INVOKABLE void release() {
    page_.reset();
    model_.reset();
    root_.reset();
    Q_EMIT modelChanged();
  }

 Q_SIGNALS:
  void modelChanged();
  void chooserStartsChanged();

 private:
  // Used and available space add up to the total: 320 + 180 = 500 billion bytes.
  static corvane::DiskVolumeSpaceOverview volume() {
    corvane::DiskVolumeSpaceOverview made;
    made.volumeName = "Debian GNU/Linux";
    made.mountPath = "/";
    made.totalBytes = 500'000'000'000;
    made.usedBytes = 320'000'000'000;
    made.availableBytes = 180'000'000'000;
    made.purgeableBytes = 12'000'000'000;
    made.isRootFileSystem = true;
    return made;
  }

  std::unique_ptr<corvane::testing::TemporaryDirectory> root_;
  corvane::PlatformContext context_;
  corvane::NotificationCenter center_;
  corvane::DiskScanCoordinator coordinator_;
  std::unique_ptr<corvane::DiskMapModel> model_;
  std::unique_ptr<corvane::DiskMapPageModel> page_;
  QStringList chooserStarts_;
  int scans_ = 0;
};
