/*
 * Holds the treemap's tiles for the view and answers its keyboard questions from the same vector.
 * New tiles come in through update, which either resets the rows or signals the changed ones; the
 * view reads the fields back through data, under the names given by roleNames. Tab and arrow keys
 * work on click areas derived from the stored frames and find their tiles by id, while the
 * geometric choice of a neighbour is left to DiskTreemapNavigation.
 */
#include "Views/DiskMap/DiskTreemapTileModel.hpp"

#include <QColor>
#include <QRectF>
#include <QVariantList>
#include <algorithm>
#include <iterator>
#include <optional>

#include "Views/DiskMap/DiskTreemapNavigation.hpp"

namespace corvane {

// A valid parent asks for the children of a row, and a flat list has none.
int DiskTreemapTileModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(tiles_.size());
}

QVariant DiskTreemapTileModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
    return {};
  }
  const DiskTreemapTileView& tile = tiles_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case TileIDRole:
      return QString::fromStdString(tile.id);
    case ContainerRole:
      return tile.container;
    case DepthRole:
      return tile.depth;
    case TileXRole:
      return tile.frame.x;
    case TileYRole:
      return tile.frame.y;
    case TileWidthRole:
      return tile.frame.width;
    case TileHeightRole:
      return tile.frame.height;
    case FillRole:
      // Alpha is not passed on, so the fill is opaque.
      return QColor::fromRgbF(static_cast<float>(tile.fill.red),
                              static_cast<float>(tile.fill.green),
                              static_cast<float>(tile.fill.blue));
    case LeafClassRole:
      return static_cast<int>(tile.leafClass);
    case TitleRole:
      return QString::fromStdString(tile.title);
    case SymbolRole:
      return QString::fromStdString(tile.symbol);
    case SizeTextRole:
      return QString::fromStdString(tile.sizeText);
    case ShareTextRole:
      return QString::fromStdString(tile.shareText);
    case TooltipRole:
      return QString::fromStdString(tile.tooltip);
    case OpensFolderRole:
      return tile.opensFolder;
    case PathRole:
      return QString::fromStdString(tile.path);
    case RadiusRole:
      return tile.cornerRadius;
    case HeaderHeightRole:
      return tile.headerHeight;
    case PreviewRole: {
      // Each rectangle becomes a QRectF in a variant list, a form QML can index and read.
      QVariantList rects;
      for (const DiskTreemapRect& rect : tile.preview) {
        rects.push_back(QRectF(rect.x, rect.y, rect.width, rect.height));
      }
      return rects;
    }
    case FolderNameRole:
      return QString::fromStdString(tile.folderName);
    case DirectPathRole:
      return QString::fromStdString(tile.directPath);
    case DirectNameRole:
      return QString::fromStdString(tile.directName);
    case AccessibleValueRole:
      return QString::fromStdString(tile.accessibleValue);
    case AccessibleHintRole:
      return QString::fromStdString(tile.accessibleHint);
    default:
      return {};
  }
}

// Delegates bind to these names, so a new role needs an entry here as well as a case in data, and
// renaming one breaks the bindings to it.
QHash<int, QByteArray> DiskTreemapTileModel::roleNames() const {
  return {{TileIDRole, "tileID"},
          {ContainerRole, "container"},
          {DepthRole, "depth"},
          {TileXRole, "tileX"},
          {TileYRole, "tileY"},
          {TileWidthRole, "tileWidth"},
          {TileHeightRole, "tileHeight"},
          {FillRole, "fill"},
          {LeafClassRole, "leafClass"},
          {TitleRole, "title"},
          {SymbolRole, "symbol"},
          {SizeTextRole, "sizeText"},
          {ShareTextRole, "shareText"},
          {TooltipRole, "tooltip"},
          {OpensFolderRole, "opensFolder"},
          {PathRole, "path"},
          {RadiusRole, "radius"},
          {HeaderHeightRole, "headerHeight"},
          {PreviewRole, "preview"},
          {FolderNameRole, "folderName"},
          {DirectPathRole, "directPath"},
          {DirectNameRole, "directName"},
          {AccessibleValueRole, "accessibleValue"},
          {AccessibleHintRole, "accessibleHint"}};
}

// Scans from the front, so a duplicate id would resolve to its first row.
int DiskTreemapTileModel::indexOf(const QString& id) const {
  const std::string wanted = id.toStdString();
  const auto found =
      std::find_if(tiles_.begin(), tiles_.end(),
                   [&](const DiskTreemapTileView& tile) { return tile.id == wanted; });
  return found == tiles_.end() ? -1 : static_cast<int>(found - tiles_.begin());
}

namespace {

// Capped at the frame: a container 15 high with a header of 23 takes clicks on 15.
DiskTreemapRect clickArea(const DiskTreemapTileView& tile) {
  DiskTreemapRect area = tile.frame;
  if (tile.container) {
    area.height = std::min(area.height, tile.headerHeight);
  }
  return area;
}

// A container without a header height has no click area, so it cannot hold the keyboard.
bool hasArea(const DiskTreemapTileView& tile) {
  const DiskTreemapRect area = clickArea(tile);
  return area.width > 0 && area.height > 0;
}

}  // namespace

// The fallback applies when the preferred id is gone or its tile has shrunk to nothing, as can
// happen after an update.
QString DiskTreemapTileModel::keyboardTile(const QString& preferred) const {
  const int row = indexOf(preferred);
  if (row >= 0 && hasArea(tiles_[static_cast<std::size_t>(row)])) {
    return preferred;
  }
  const auto first = std::find_if(tiles_.begin(), tiles_.end(), hasArea);
  return first == tiles_.end() ? QString() : QString::fromStdString(first->id);
}

QString DiskTreemapTileModel::tileBeside(const QString& id, int key) const {
  using Direction = DiskTreemapNavigation::Direction;
  std::optional<Direction> direction;
  switch (key) {
    case Qt::Key_Left:
      direction = Direction::left;
      break;
    case Qt::Key_Right:
      direction = Direction::right;
      break;
    case Qt::Key_Up:
      direction = Direction::up;
      break;
    case Qt::Key_Down:
      direction = Direction::down;
      break;
    default:
      break;
  }
  const int row = indexOf(id);
  if (!direction || row < 0) {
    return {};
  }
  std::vector<DiskTreemapRect> areas;
  areas.reserve(tiles_.size());
  // One area per row, in row order, so the index that comes back is a row. Areas of zero size stay
  // in the list for that reason and are skipped by the search. Because a container counts only as
  // its header strip, the tiles laid out below that strip lie beyond it for the Down key.
  std::transform(tiles_.begin(), tiles_.end(), std::back_inserter(areas), clickArea);
  const std::optional<std::size_t> next =
      DiskTreemapNavigation::neighbour(areas, static_cast<std::size_t>(row), *direction);
  return next ? QString::fromStdString(tiles_[*next].id) : QString();
}

// Compares new and stored tiles position by position, so the same ids in another order also count
// as a different list and reset the rows.
void DiskTreemapTileModel::update(std::vector<DiskTreemapTileView> tiles) {
  const bool sameIDs =
      std::equal(tiles.begin(), tiles.end(), tiles_.begin(), tiles_.end(),
                 [](const DiskTreemapTileView& left, const DiskTreemapTileView& right) {
                   // A leaf that turns into a container resets the rows even when its id stays the
                   // same.
                   return left.id == right.id && left.container == right.container;
                 });
  if (!sameIDs) {
    beginResetModel();
    tiles_ = std::move(tiles);
    endResetModel();
    return;
  }
  for (std::size_t row = 0; row < tiles.size(); ++row) {
    // Both vectors have the same length here, since the check above compared them to their ends.
    // Unchanged tiles emit nothing.
    if (tiles[row] != tiles_[row]) {
      tiles_[row] = std::move(tiles[row]);
      const QModelIndex changed = index(static_cast<int>(row));
      // Without a list of roles, the signal tells views that any field of the row may have
      // changed.
      Q_EMIT dataChanged(changed, changed);
    }
  }
}

}  // namespace corvane
