/*
 * Turns nested entries into one flat list by recursion. A level runs the treemap layout over its
 * entries and hands each resulting rectangle to region, which takes off the gap, fills the common
 * fields and decides between container and leaf. A container adds itself and then lays out its
 * children as a new level inside its own padding; a leaf adds itself with its texts and miniature.
 * All of them append to the builder's single tile list, so the order of the calls is the drawing
 * order.
 */
#include "Views/DiskMap/DiskTreemapTiles.hpp"

#include <algorithm>
#include <map>

#include "Views/DiskMap/DiskMapEntryL10n.hpp"
#include "Views/DiskMap/DiskMapFormat.hpp"
#include "Views/DiskMap/DiskMapPalette.hpp"
#include "Views/DiskMap/DiskTreemapLayout.hpp"

namespace corvane::DiskTreemapTiles {
namespace {

struct ContainerMetrics {
  double radius;
  double padding;
  double header;
};

// Deeper containers get tighter metrics, with one set shared from depth 2 on.
ContainerMetrics containerMetrics(int depth) {
  if (depth <= 0) {
    return {8, 3.5, 23};
  }
  return depth == 1 ? ContainerMetrics{6, 2.5, 19.5} : ContainerMetrics{5, 2, 18};
}

// The result may be an empty optional, so callers test it before use. The reference points into
// the entry.
const std::optional<DiskUsageNode>& folderNode(const DiskMapEntry& entry) {
  return entry.collapsedTargetNode ? entry.collapsedTargetNode : entry.node;
}

class Builder {
 public:
  Builder(std::uint64_t parentBytes, Localizer& localizer, const std::string& percentLocale)
      : parentBytes_(parentBytes), localizer_(localizer), percentLocale_(percentLocale) {}

  void level(const std::vector<DiskMapEntry>& entries, const DiskTreemapRect& rect) {
    std::vector<DiskTreemapItem> items;
    // A nested "#other" child may share its id with the level's grouping entry; the first wins.
    std::map<std::string, const DiskMapEntry*, std::less<>> byID;
    // Layout tiles carry only an id and a rectangle, so the map leads back to the entry. A second
    // item under one id would draw the first entry twice.
    for (const DiskMapEntry& entry : entries) {
      if (byID.emplace(entry.id, &entry).second) {
        items.push_back(DiskTreemapItem{entry.id, entry.weight});
      }
    }
    for (const DiskTreemapTile& tile : DiskTreemapLayout::layout(items, rect)) {
      if (const auto found = byID.find(tile.id); found != byID.end()) {
        region(*found->second, tile.frame);
      }
    }
  }

  std::vector<DiskTreemapTileView> tiles;

 private:
  void region(const DiskMapEntry& entry, const DiskTreemapRect& frame) {
    const double gap = DiskMapPageRules::gap(entry.depth);
    // Half the gap comes off each side: with a gap of 2, a tile 100 wide at x 10 becomes 98 wide
    // at x 11. One narrower than the gap shrinks to zero width at its centre.
    const double width = std::max(frame.width - gap, 0.0);
    const double height = std::max(frame.height - gap, 0.0);
    DiskTreemapTileView view;
    view.id = entry.id;
    view.depth = entry.depth;
    view.frame = {frame.x + (frame.width - width) / 2, frame.y + (frame.height - height) / 2, width,
                  height};
    view.title = DiskMapEntryL10n::title(entry, localizer_);
    view.symbol = std::string(entry.symbol());
    const std::optional<DiskUsageNode>& folder = folderNode(entry);
    view.opensFolder = folder && folder->isDirectory;
    view.path = folder ? folder->path : std::string();
    view.folderName = folder ? folder->name() : std::string();
    if (entry.node && entry.collapsedTargetNode &&
        entry.node->path != entry.collapsedTargetNode->path) {
      view.directPath = entry.node->path;
      view.directName = entry.node->name();
    }
    view.tooltip = tooltip(entry, view.title);
    view.container = DiskMapPageRules::drawsAsContainer(!entry.childrenEntries.empty(), entry.depth,
                                                        width, height);
    if (view.container) {
      container(entry, std::move(view));
    } else {
      leaf(entry, std::move(view));
    }
  }

  void container(const DiskMapEntry& entry, DiskTreemapTileView view) {
    const ContainerMetrics metrics = containerMetrics(entry.depth);
    view.fill = DiskMapPalette::containerFill(entry);
    view.cornerRadius = metrics.radius;
    view.headerHeight = metrics.header;
    const double width = view.frame.width;
    view.accessibleValue = size(entry.weight, entry.isPartial);
    // The share joins the size only in a top-level header at least 220 wide, and not for a partial
    // entry.
    if (width >= 136) {
      view.sizeText = entry.depth == 0 && !entry.isPartial && width >= 220
                          ? size(entry.weight, false) + " · " + share(entry.weight)
                          : size(entry.weight, entry.isPartial);
    }
    // At depth 0, a 300 by 200 frame at the origin leaves 293 by 173.5 at (3.5, 23), as the header
    // takes the place of the top padding.
    const DiskTreemapRect inner{
        view.frame.x + metrics.padding, view.frame.y + metrics.header,
        std::max(width - 2 * metrics.padding, 0.0),
        std::max(view.frame.height - metrics.header - metrics.padding, 0.0)};
    // Stored before the children so that they are drawn over it. The inner rectangle has to be
    // worked out first, because the view is moved from here.
    tiles.push_back(std::move(view));
    // With too little room inside, the container stays in the list without children.
    if (inner.width > 4 && inner.height > 4) {
      level(entry.childrenEntries, inner);
    }
  }

  void leaf(const DiskMapEntry& entry, DiskTreemapTileView view) {
    const double width = view.frame.width;
    const double height = view.frame.height;
    view.fill = DiskMapPalette::leafFill(entry);
    view.cornerRadius = entry.depth == 0 ? 7 : 4.5;
    view.leafClass = DiskMapPageRules::leafClass(width, height);
    view.accessibleValue = size(entry.weight, entry.isPartial);
    if (!entry.isPartial) {
      view.accessibleValue += ", " + share(entry.weight);
    }
    view.accessibleHint = localizer_.string(DiskMapPageRules::tileHintKey(entry));
    if (view.leafClass >= DiskMapPageRules::LeafClass::medium) {
      view.sizeText = size(entry.weight, entry.isPartial);
    }
    if (DiskMapPageRules::showsShare(entry, width, height)) {
      view.shareText = share(entry.weight);
    }
    if (DiskMapPageRules::showsPreview(width, height, entry.preview.size())) {
      // The miniature starts 8 from the left and 58 from the top and keeps 10 free at the right
      // and bottom, so a 200 by 180 leaf gives it 182 by 112. A side clamped to zero makes the
      // layout return nothing.
      for (const DiskTreemapTile& tile : DiskTreemapLayout::layout(
               entry.preview, {0, 0, std::max(width - 18, 0.0), std::max(height - 68, 0.0)})) {
        const DiskTreemapRect& frame = tile.frame;
        // Each tile loses 1 on every side, so one of 2 or less would have no size left.
        if (frame.width > 2 && frame.height > 2) {
          view.preview.push_back(
              {frame.x + 8 + 1, frame.y + 58 + 1, frame.width - 2, frame.height - 2});
        }
      }
    }
    tiles.push_back(std::move(view));
  }

  std::string tooltip(const DiskMapEntry& entry, const std::string& title) {
    const std::optional<DiskUsageNode>& folder = folderNode(entry);
    if (entry.isPartial) {
      return folder ? title + "\n" + folder->path : title;
    }
    std::string text = title;
    if (folder && folder->path != title) {
      text += "\n" + folder->path;
    }
    return text + "\n" + size(entry.weight, false) + " · " + share(entry.weight);
  }

  std::string size(double bytes, bool partial) {
    return DiskMapFormat::size(bytes, partial, localizer_);
  }
  // Measured at every depth against the one total given to the builder, not against the enclosing
  // container.
  std::string share(double bytes) {
    return DiskMapFormat::percent(bytes, parentBytes_, percentLocale_);
  }

  std::uint64_t parentBytes_;
  Localizer& localizer_;
  const std::string& percentLocale_;
};

}  // namespace

std::vector<DiskTreemapTileView> layout(const std::vector<DiskMapEntry>& entries,
                                        const DiskTreemapRect& rect, std::uint64_t parentBytes,
                                        Localizer& localizer, const std::string& percentLocale) {
  Builder builder(parentBytes, localizer, percentLocale);
  builder.level(entries, rect);
  // A member is not moved implicitly on return, so without the move the tiles would be copied.
  return std::move(builder.tiles);
}

}  // namespace corvane::DiskTreemapTiles
