// The laid-out treemap tiles as a list model, one role per drawn field. Tiles keep their rows
// across updates while the ids stay in place, so hovering or a new share changes only fields;
// a different list of ids resets the rows.
#pragma once

#include <QAbstractListModel>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Views/DiskMap/DiskTreemapTiles.hpp"

namespace corvane {

class DiskTreemapTileModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The disk map page owns its tile model")

 public:
  enum Role {
    TileIDRole = Qt::UserRole + 1,
    ContainerRole,
    DepthRole,
    TileXRole,
    TileYRole,
    TileWidthRole,
    TileHeightRole,
    FillRole,
    LeafClassRole,
    TitleRole,
    SymbolRole,
    SizeTextRole,
    ShareTextRole,
    TooltipRole,
    OpensFolderRole,
    PathRole,
    RadiusRole,
    HeaderHeightRole,
    PreviewRole,
    FolderNameRole,
    DirectPathRole,
    DirectNameRole,
    AccessibleValueRole,
    AccessibleHintRole,
  };
  Q_ENUM(Role)

  using QAbstractListModel::QAbstractListModel;

  [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
  [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
  [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

  // The row of the tile `id`, or -1.
  Q_INVOKABLE [[nodiscard]] int indexOf(const QString& id) const;
  // The tile that holds the treemap's one Tab stop: `preferred` when it is a tile with area, else
  // the first such tile (the largest at the top level); empty without tiles.
  Q_INVOKABLE [[nodiscard]] QString keyboardTile(const QString& preferred) const;
  // The tile an arrow key (Qt::Key_Left, _Right, _Up or _Down) moves to from tile `id`, judged by
  // what takes the clicks: a container's header strip, a leaf's whole frame. Empty when there is
  // none that way, `id` is no tile or `key` no arrow.
  Q_INVOKABLE [[nodiscard]] QString tileBeside(const QString& id, int key) const;

  void update(std::vector<DiskTreemapTileView> tiles);
  [[nodiscard]] const std::vector<DiskTreemapTileView>& tiles() const { return tiles_; }

 private:
  std::vector<DiskTreemapTileView> tiles_;
};

}  // namespace corvane
