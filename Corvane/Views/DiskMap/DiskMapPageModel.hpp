// The disk map page's model over the application's disk map model: the page's own state (mode,
// selection, hover, list length, the info popover, the preview) and every text, row and tile the
// page shows, derived by DiskMapPageRules and refreshed whenever the disk map model announces a
// change. The page is rebuilt on each visit; this object and the disk map model outlive it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/Signal.hpp>

#include "Views/Cleanup/CleanupQuickLookValue.hpp"
#include "Views/DiskMap/DiskMapMode.hpp"
#include "Views/DiskMap/DiskMapModel.hpp"
#include "Views/DiskMap/DiskMapPageValues.hpp"
#include "Views/DiskMap/DiskMapScope.hpp"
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

  // The scan: whether one runs, in the foreground, its journey and its card.
  Q_PROPERTY(bool isScanning READ isScanning NOTIFY scanChanged)
  Q_PROPERTY(bool isForegroundScan READ isForegroundScan NOTIFY scanChanged)
  Q_PROPERTY(corvane::CVScanJourney journey READ journey NOTIFY scanChanged)
  Q_PROPERTY(corvane::DiskMapScanCard card READ card NOTIFY scanChanged)
  // The volume holding the scope and the scope pills.
  Q_PROPERTY(corvane::DiskMapHeader header READ header NOTIFY volumeChanged)
  Q_PROPERTY(corvane::DiskMapScopes scopes READ scopes NOTIFY volumeChanged)
  // The current folder: the toolbar over it, the info popover and the empty canvas's message.
  Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY folderChanged)
  Q_PROPERTY(QString currentPath READ currentPath NOTIFY folderChanged)
  Q_PROPERTY(bool hasEntries READ hasEntries NOTIFY folderChanged)
  Q_PROPERTY(corvane::DiskMapToolbarValue toolbar READ toolbar NOTIFY folderChanged)
  Q_PROPERTY(corvane::DiskMapInfo info READ info NOTIFY folderChanged)
  Q_PROPERTY(corvane::DiskMapCanvasMessage canvasMessage READ canvasMessage NOTIFY folderChanged)
  // The list mode's rows and what it shows beside them.
  Q_PROPERTY(QList<corvane::DiskMapListRow> listRows READ listRows NOTIFY listChanged)
  Q_PROPERTY(corvane::DiskMapListExtras listExtras READ listExtras NOTIFY listChanged)
  // The floating detail strip.
  Q_PROPERTY(corvane::DiskMapHud hud READ hud NOTIFY hudChanged)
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

  [[nodiscard]] bool isScanning() const { return scan_.scanning; }
  [[nodiscard]] bool isForegroundScan() const { return scan_.foreground; }
  [[nodiscard]] CVScanJourney journey() const { return scan_.journey; }
  [[nodiscard]] DiskMapScanCard card() const { return scan_.card; }
  [[nodiscard]] DiskMapHeader header() const { return volume_.header; }
  [[nodiscard]] DiskMapScopes scopes() const { return volume_.scopes; }
  [[nodiscard]] bool hasCurrent() const { return folder_.hasCurrent; }
  [[nodiscard]] QString currentPath() const { return folder_.currentPath; }
  [[nodiscard]] bool hasEntries() const { return folder_.hasEntries; }
  [[nodiscard]] DiskMapToolbarValue toolbar() const { return folder_.toolbar; }
  [[nodiscard]] DiskMapInfo info() const { return folder_.info; }
  [[nodiscard]] DiskMapCanvasMessage canvasMessage() const { return folder_.canvasMessage; }
  [[nodiscard]] QList<DiskMapListRow> listRows() const { return list_.rows; }
  [[nodiscard]] DiskMapListExtras listExtras() const { return list_.extras; }
  [[nodiscard]] DiskMapHud hud() const { return hud_; }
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
  // The custom scope opens the chooser.
  Q_INVOKABLE void chooseScope(corvane::DiskMapScope::Kind kind);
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
  void scanChanged();
  void volumeChanged();
  void folderChanged();
  void listChanged();
  void hudChanged();
  void quickLookChanged();

 private:
  // The values shown, each group kept as last announced so that a group's signal is emitted only
  // when one of its values changed.
  struct ScanValues {
    bool scanning = false;
    bool foreground = false;
    CVScanJourney journey;
    DiskMapScanCard card;
    friend bool operator==(const ScanValues&, const ScanValues&) = default;
  };
  struct VolumeValues {
    DiskMapHeader header;
    DiskMapScopes scopes;
    friend bool operator==(const VolumeValues&, const VolumeValues&) = default;
  };
  struct FolderValues {
    bool hasCurrent = false;
    QString currentPath;
    bool hasEntries = false;
    DiskMapToolbarValue toolbar;
    DiskMapInfo info;
    DiskMapCanvasMessage canvasMessage;
    friend bool operator==(const FolderValues&, const FolderValues&) = default;
  };
  struct ListValues {
    QList<DiskMapListRow> rows;
    DiskMapListExtras extras;
    friend bool operator==(const ListValues&, const ListValues&) = default;
  };

  void modelAnnounced(DiskMapModel::Property property);
  // Builds every shown value again and announces the groups that changed.
  void publish();
  // Builders (DiskMapPageModelValues.cpp).
  [[nodiscard]] ScanValues makeScan() const;
  [[nodiscard]] VolumeValues makeVolume() const;
  [[nodiscard]] FolderValues makeFolder() const;
  [[nodiscard]] ListValues makeList() const;
  [[nodiscard]] DiskMapHud makeHud() const;
  [[nodiscard]] DiskMapScanCard makeCard() const;
  [[nodiscard]] DiskMapHeader makeHeader() const;
  [[nodiscard]] DiskMapScopes makeScopes() const;
  [[nodiscard]] DiskMapToolbarValue makeToolbar(const DiskUsageNode& current) const;
  [[nodiscard]] DiskMapInfo makeInfo(const DiskUsageNode& current) const;
  [[nodiscard]] DiskMapCanvasMessage makeCanvasMessage(const DiskUsageNode& current) const;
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
  ScanValues scan_;
  VolumeValues volume_;
  FolderValues folder_;
  ListValues list_;
  DiskMapHud hud_;
  Connection observer_;
};

}  // namespace corvane
