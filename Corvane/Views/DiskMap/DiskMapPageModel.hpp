// The disk map page's model over the application's disk map model: the page's own state (mode,
// selection, hover, list length, the info popover, the preview) and every text, row and tile the
// page shows, derived by DiskMapPageRules and refreshed whenever the disk map model announces a
// change. The page is rebuilt on each visit; this object and the disk map model outlive it.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Views/Cleanup/CleanupQuickLookValue.hpp"
#include "Views/DiskMap/DiskMapMode.hpp"
#include "Views/DiskMap/DiskMapModel.hpp"
#include "Views/DiskMap/DiskTreemapTileModel.hpp"
#include "Views/Scan/CVScanJourney.hpp"

namespace corvane {

class DiskMapPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The disk map page's model is the DiskMapPage singleton's")

  Q_PROPERTY(corvane::DiskMapMode::Mode mode READ mode WRITE setMode NOTIFY pageStateChanged)
  Q_PROPERTY(QString selectedPath READ selectedPath NOTIFY pageStateChanged)
  Q_PROPERTY(QString hoveredID READ hoveredID NOTIFY pageStateChanged)
  Q_PROPERTY(bool showsInfo READ showsInfo WRITE setShowsInfo NOTIFY pageStateChanged)
  Q_PROPERTY(int displayLimit READ displayLimit NOTIFY pageStateChanged)

  Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY modelChanged)
  Q_PROPERTY(QString currentPath READ currentPath NOTIFY modelChanged)
  Q_PROPERTY(bool isScanning READ isScanning NOTIFY modelChanged)
  Q_PROPERTY(bool isForegroundScan READ isForegroundScan NOTIFY modelChanged)
  Q_PROPERTY(corvane::CVScanJourney journey READ journey NOTIFY modelChanged)
  Q_PROPERTY(QVariantMap card READ card NOTIFY modelChanged)
  Q_PROPERTY(QVariantMap header READ header NOTIFY modelChanged)
  Q_PROPERTY(QVariantMap scopes READ scopes NOTIFY modelChanged)
  Q_PROPERTY(QVariantMap toolbar READ toolbar NOTIFY modelChanged)
  Q_PROPERTY(QVariantMap info READ info NOTIFY modelChanged)
  Q_PROPERTY(QVariantMap canvasMessage READ canvasMessage NOTIFY modelChanged)
  Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY modelChanged)
  Q_PROPERTY(QVariantList listRows READ listRows NOTIFY listChanged)
  Q_PROPERTY(QVariantMap listExtras READ listExtras NOTIFY listChanged)
  Q_PROPERTY(QVariantMap hud READ hud NOTIFY hudChanged)
  Q_PROPERTY(corvane::DiskTreemapTileModel* tiles READ tiles CONSTANT)
  Q_PROPERTY(QString quickLookPath READ quickLookPath NOTIFY quickLookChanged)
  Q_PROPERTY(corvane::CleanupQuickLookValue quickLook READ quickLook NOTIFY quickLookChanged)

 public:
  // Opens a folder chooser starting at a folder and calls back with the chosen folder, or not at
  // all when the user cancels. The application shows a non-blocking dialog; tests record.
  using FolderChooser =
      std::function<void(const QString& start, std::function<void(const QString& chosen)> done)>;
  using Revealer = std::function<void(const std::string& path)>;

  DiskMapPageModel(DiskMapModel& model, std::string homePath, Revealer reveal,
                   QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DiskMapPageModel)
  ~DiskMapPageModel() override;

  void setFolderChooser(FolderChooser chooser) { chooser_ = std::move(chooser); }
  // The locale of shares; the system's by default.
  void setPercentLocale(std::string locale);

  [[nodiscard]] DiskMapMode::Mode mode() const {
    return listMode_ ? DiskMapMode::List : DiskMapMode::Map;
  }
  void setMode(DiskMapMode::Mode mode);
  [[nodiscard]] QString selectedPath() const;
  [[nodiscard]] QString hoveredID() const;
  [[nodiscard]] bool showsInfo() const { return showsInfo_; }
  void setShowsInfo(bool shows);
  [[nodiscard]] int displayLimit() const { return static_cast<int>(displayLimit_); }

  [[nodiscard]] bool hasCurrent() const { return model_.current().has_value(); }
  [[nodiscard]] QString currentPath() const;
  [[nodiscard]] bool isScanning() const { return model_.isScanning(); }
  [[nodiscard]] bool isForegroundScan() const {
    return model_.isScanning() && !model_.isBackgroundRefresh();
  }
  [[nodiscard]] CVScanJourney journey() const { return CVScanJourney::from(model_.scanJourney()); }
  [[nodiscard]] QVariantMap card() const;
  [[nodiscard]] QVariantMap header() const;
  [[nodiscard]] QVariantMap scopes() const;
  [[nodiscard]] QVariantMap toolbar() const;
  [[nodiscard]] QVariantMap info() const;
  [[nodiscard]] QVariantMap canvasMessage() const;
  [[nodiscard]] bool hasEntries() const { return !model_.presentation().entries.empty(); }
  [[nodiscard]] QVariantList listRows() const;
  [[nodiscard]] QVariantMap listExtras() const;
  [[nodiscard]] QVariantMap hud() const;
  [[nodiscard]] DiskTreemapTileModel* tiles() { return &tiles_; }
  [[nodiscard]] QString quickLookPath() const { return quickLookPath_; }
  [[nodiscard]] CleanupQuickLookValue quickLook() const { return quickLook_; }

  // The page came on screen (true) or was destroyed (false).
  Q_INVOKABLE void setPageShown(bool shown);
  Q_INVOKABLE void refreshEnvironment() { model_.refreshEnvironment(); }
  // The interface language changed: every text is built again.
  Q_INVOKABLE void languageChanged();
  // The card: scans the scope, or stops the running scan.
  Q_INVOKABLE void startScan();
  Q_INVOKABLE void stop() { model_.stop(); }
  Q_INVOKABLE void rescan() { model_.rescanCurrent(); }
  // The refresh command: a forced rescan, ignored during a scan.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void setCanvasSize(double width, double height);
  Q_INVOKABLE void activate(const QString& id);
  Q_INVOKABLE void hover(const QString& id, bool inside);
  Q_INVOKABLE void openPath(const QString& path);
  Q_INVOKABLE void selectPath(const QString& path);
  Q_INVOKABLE void clearSelection();
  Q_INVOKABLE void showMore();
  Q_INVOKABLE void goUp();
  // "wholeDisk", "home" or "custom" (which opens the chooser).
  Q_INVOKABLE void chooseScope(const QString& kind);
  Q_INVOKABLE void chooseFolder();
  Q_INVOKABLE void selectVolume(const QString& mountPath);
  Q_INVOKABLE void reveal(const QString& path);
  // The space bar: previews the selected, else hovered, item; false when nothing was shown.
  Q_INVOKABLE bool previewCurrent();
  Q_INVOKABLE void showQuickLook(const QString& path);
  Q_INVOKABLE void closeQuickLook();
  // Whether a tile's menu offers the preview: only for something that exists now.
  [[nodiscard]] Q_INVOKABLE static bool pathExists(const QString& path);

 Q_SIGNALS:
  void pageStateChanged();
  void modelChanged();
  void listChanged();
  void hudChanged();
  void quickLookChanged();

 private:
  void modelAnnounced(DiskMapModel::Property property);
  void relayout();
  void apply(const DiskMapPageRules::Activation& activation);

  DiskMapModel& model_;
  std::string homePath_;
  Revealer reveal_;
  FolderChooser chooser_;
  std::string percentLocale_;
  DiskTreemapTileModel tiles_;
  double canvasWidth_ = 0;
  double canvasHeight_ = 0;
  bool listMode_ = false;
  std::optional<std::string> selectedPath_;
  std::optional<std::string> hoveredID_;
  bool showsInfo_ = false;
  std::size_t displayLimit_ = 100;
  std::optional<std::string> lastCurrentPath_;
  QString quickLookPath_;
  CleanupQuickLookValue quickLook_;
  Connection observer_;
};

}  // namespace corvane
