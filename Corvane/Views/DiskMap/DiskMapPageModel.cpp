// The disk map page's actions and its own state.
#include "Views/DiskMap/DiskMapPageModel.hpp"

#include <QLocale>
#include <QPointer>

#include "Foundation/Bridge/ReplaceIfChanged.hpp"
#include "Views/Cleanup/CleanupFilePreview.hpp"
#include "Views/Cleanup/CleanupPageModel.hpp"
#include "Views/DiskMap/DiskMapPageRules.hpp"

namespace corvane {

// Turns user actions on the page into calls on the disk map model, and the model's announcements
// into page values. Each announcement reaches modelAnnounced(), which resets the per-folder state
// when the folder changed, lays the tiles out again for a new presentation and calls publish().
// Actions on the page's own state emit pageStateChanged themselves, and call publish() where shown
// values depend on that state. Tiles go through their own model and are refreshed by relayout(),
// not by publish().
DiskMapPageModel::DiskMapPageModel(DiskMapModel& model, std::string homePath, Revealer reveal,
                                   QObject* parent)
    : QObject(parent),
      model_(model),
      homePath_(std::move(homePath)),
      reveal_(std::move(reveal)),
      percentLocale_(QLocale::system().bcp47Name().toStdString()),
      lastCurrentPath_(model.currentPath()) {
  observer_ = model_.changed().connect(
      [this](DiskMapModel::Property property) { modelAnnounced(property); });
  // Filled directly, without signals, so that later calls of publish() compare against real
  // values.
  scan_ = makeScan();
  volume_ = makeVolume();
  folder_ = makeFolder();
  list_ = makeList();
  hud_ = makeHud();
}

DiskMapPageModel::~DiskMapPageModel() = default;

void DiskMapPageModel::setPercentLocale(std::string locale) {
  percentLocale_ = std::move(locale);
  relayout();
  publish();
}

void DiskMapPageModel::modelAnnounced(DiskMapModel::Property property) {
  // Compared with the remembered path, so announcing the same folder again doesn't lose the
  // selection or shorten the list.
  if (property == DiskMapModel::Property::currentPath && model_.currentPath() != lastCurrentPath_) {
    lastCurrentPath_ = model_.currentPath();
    // A new folder starts with a fresh list and nothing picked.
    displayLimit_ = 100;
    selectedPath_.reset();
    hoveredID_.reset();
    Q_EMIT pageStateChanged();
  }
  if (property == DiskMapModel::Property::presentation) {
    relayout();
  }
  publish();
}

void DiskMapPageModel::publish() {
  // All groups are replaced before the first signal goes out, so a slot that reads another group
  // sees values of the same moment.
  const bool scan = replaceIfChanged(scan_, makeScan());
  const bool volume = replaceIfChanged(volume_, makeVolume());
  const bool folder = replaceIfChanged(folder_, makeFolder());
  const bool list = replaceIfChanged(list_, makeList());
  const bool hud = replaceIfChanged(hud_, makeHud());
  if (scan) {
    Q_EMIT scanChanged();
  }
  if (volume) {
    Q_EMIT volumeChanged();
  }
  if (folder) {
    Q_EMIT folderChanged();
  }
  if (list) {
    Q_EMIT listChanged();
  }
  if (hud) {
    Q_EMIT hudChanged();
  }
}

void DiskMapPageModel::setMode(DiskMapMode::Mode mode) {
  const bool list = mode == DiskMapMode::List;
  // Anything other than List counts as the map, and setting the current mode again leaves the
  // hover alone.
  if (list == listMode_) {
    return;
  }
  listMode_ = list;
  // The selection stays, so a pinned strip survives the switch; the hover does not.
  hoveredID_.reset();
  Q_EMIT pageStateChanged();
  publish();
}

QString DiskMapPageModel::selectedPath() const {
  return selectedPath_ ? QString::fromStdString(*selectedPath_) : QString();
}

QString DiskMapPageModel::hoveredID() const {
  return hoveredID_ ? QString::fromStdString(*hoveredID_) : QString();
}

void DiskMapPageModel::setShowsInfo(bool shows) {
  if (showsInfo_ != shows) {
    showsInfo_ = shows;
    Q_EMIT pageStateChanged();
  }
}

void DiskMapPageModel::setPageShown(bool shown) {
  model_.setPageShown(shown);
  if (shown) {
    model_.refreshEnvironment();
  }
}

void DiskMapPageModel::languageChanged() {
  relayout();
  publish();
  // An open preview is read again too, since publish() doesn't cover it.
  if (!quickLookPath_.isEmpty()) {
    showQuickLook(quickLookPath_);
  }
}

void DiskMapPageModel::startScan() {
  if (!model_.isScanning()) {
    // Unforced, so a reusable map may be shown without a walk; refresh() goes through
    // rescanCurrent(), which forces one.
    model_.scan(model_.scanScopeURL(), false);
  }
}

void DiskMapPageModel::refresh() {
  if (!model_.isScanning()) {
    model_.rescanCurrent();
  }
}

void DiskMapPageModel::setCanvasSize(double width, double height) {
  // Skips the layout when the size is unchanged.
  if (width == canvasWidth_ && height == canvasHeight_) {
    return;
  }
  canvasWidth_ = width;
  canvasHeight_ = height;
  relayout();
}

void DiskMapPageModel::relayout() {
  const std::optional<DiskUsageNode> current = model_.current();
  // Without a folder or a canvas area there is nothing to divide, so old tiles are removed rather
  // than left standing.
  if (!current || canvasWidth_ <= 0 || canvasHeight_ <= 0) {
    tiles_.update({});
    return;
  }
  const DiskMapPresentation& presentation = model_.presentation();
  // The tiles share out the larger of the two totals: a folder of 40 GB with a denominator of 50
  // GB is laid out against 50 GB.
  tiles_.update(
      DiskTreemapTiles::layout(presentation.entries(), {0, 0, canvasWidth_, canvasHeight_},
                               std::max(current->allocatedBytes, presentation.denominatorBytes),
                               Localizer::shared(), percentLocale_));
}

void DiskMapPageModel::activate(const QString& id) {
  const DiskMapEntry* entry = model_.presentation().entry(id.toStdString());
  if (entry == nullptr) {
    return;
  }
  hoveredID_.reset();
  // The entry is used up before apply() runs, because opening a folder can rebuild the
  // presentation it came from.
  apply(DiskMapPageRules::activate(*entry, model_.currentPath()));
  Q_EMIT pageStateChanged();
  publish();
}

// Changes state without emitting; activate() announces it afterwards, once for all kinds.
void DiskMapPageModel::apply(const DiskMapPageRules::Activation& activation) {
  using Kind = DiskMapPageRules::Activation::Kind;
  switch (activation.kind) {
    case Kind::open:
      model_.open(activation.path);
      break;
    case Kind::select:
      selectedPath_ = activation.path;
      break;
    case Kind::showInfo:
      showsInfo_ = true;
      break;
    case Kind::listMode:
      listMode_ = true;
      break;
    case Kind::none:
      break;
  }
}

void DiskMapPageModel::hover(const QString& id, bool inside) {
  const std::optional<std::string> next =
      DiskMapPageRules::hover(hoveredID_, id.toStdString(), inside);
  // Moves that leave the hovered item the same cause no signals and no rebuild.
  if (next != hoveredID_) {
    hoveredID_ = next;
    Q_EMIT pageStateChanged();
    publish();
  }
}

void DiskMapPageModel::openPath(const QString& path) {
  model_.open(path.toStdString());
}

void DiskMapPageModel::selectPath(const QString& path) {
  selectedPath_ = path.toStdString();
  Q_EMIT pageStateChanged();
  publish();
}

void DiskMapPageModel::clearSelection() {
  selectedPath_.reset();
  Q_EMIT pageStateChanged();
  publish();
}

void DiskMapPageModel::showMore() {
  // Grows in steps of 100, so two calls in a new folder give 300; modelAnnounced() sets it back to
  // 100 when the folder changes.
  displayLimit_ += 100;
  Q_EMIT pageStateChanged();
  publish();
}

void DiskMapPageModel::goUp() {
  const std::vector<std::string> crumbs = model_.breadcrumbs();
  // The last crumb is the current folder and the one before it its parent: from /, /a, /a/b this
  // opens /a. A single crumb leaves nowhere to go.
  if (crumbs.size() > 1) {
    model_.open(crumbs[crumbs.size() - 2]);
  }
}

// The two fixed scopes pass their kind along, while a chosen folder goes through selectScope(),
// which classifies it.
void DiskMapPageModel::chooseScope(DiskMapScope::Kind kind) {
  switch (kind) {
    case DiskMapScope::WholeDisk:
      model_.applyScopeSelection("/", DiskScanScopeKind::wholeDisk);
      break;
    case DiskMapScope::Home:
      model_.applyScopeSelection(homePath_, DiskScanScopeKind::home);
      break;
    case DiskMapScope::Custom:
      chooseFolder();
      break;
  }
}

void DiskMapPageModel::chooseFolder() {
  if (!chooser_) {
    return;
  }
  // The chooser may answer after this object is gone; QPointer turns null then and the answer is
  // dropped.
  QPointer<DiskMapPageModel> alive(this);
  chooser_(QString::fromStdString(model_.scanScopeURL()), [alive](const QString& chosen) {
    if (alive && !chosen.isEmpty()) {
      alive->model_.selectScope(chosen.toStdString());
    }
  });
}

void DiskMapPageModel::selectVolume(const QString& mountPath) {
  model_.selectScope(mountPath.toStdString());
}

void DiskMapPageModel::reveal(const QString& path) {
  if (reveal_ && !path.isEmpty()) {
    reveal_(path.toStdString());
  }
}

bool DiskMapPageModel::previewCurrent() {
  const std::optional<std::string> target = DiskMapPageRules::spaceBarTarget(
      selectedPath_, hoveredID_, model_.presentation(), model_.snapshot().get());
  // The map shows the state at scan time, so an item may have been deleted since; the caller then
  // learns that nothing was previewed.
  if (!target || !pathExists(QString::fromStdString(*target))) {
    return false;
  }
  showQuickLook(QString::fromStdString(*target));
  return true;
}

void DiskMapPageModel::showQuickLook(const QString& path) {
  // Remembered so that languageChanged() can build the preview again.
  quickLookPath_ = path;
  quickLook_ = CleanupQuickLookValue::of(CleanupFilePreview::read(path));
  Q_EMIT quickLookChanged();
}

void DiskMapPageModel::closeQuickLook() {
  // An empty path marks the preview as closed, which keeps languageChanged() from opening it
  // again.
  quickLookPath_.clear();
  quickLook_ = {};
  Q_EMIT quickLookChanged();
}

bool DiskMapPageModel::pathExists(const QString& path) {
  return CleanupPageModel::pathExists(path);
}

}  // namespace corvane
