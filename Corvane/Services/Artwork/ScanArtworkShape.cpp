/*
 * Compares shapes, measures how far they reach, finds them by role and keeps blurred images for
 * reuse. The parts meet in the painter: it measures a softened shape to size its image, and looks
 * for an earlier image through the exact comparison. Layers make comparison, measuring and search
 * recursive. The cache is the only state here, and the pointers it hands out last only until the
 * next insert.
 */
#include "Services/Artwork/ScanArtworkShape.hpp"

#include <algorithm>

namespace corvane {
namespace {

// Exact comparisons: a difference too small for a fuzzy comparison can still move an edge pixel.
bool same(const QRectF& first, const QRectF& second) {
  return first.x() == second.x() && first.y() == second.y() && first.width() == second.width() &&
         first.height() == second.height();
}

// Qt's own comparison of points is fuzzy, so the coordinates are compared one by one.
bool same(const QPointF& first, const QPointF& second) {
  return first.x() == second.x() && first.y() == second.y();
}

bool same(const QPainterPath& first, const QPainterPath& second) {
  // Equal counts let the loop index both paths. The fill rule matters because it can change which
  // areas of the same outline are painted.
  if (first.elementCount() != second.elementCount() || first.fillRule() != second.fillRule()) {
    return false;
  }
  for (int index = 0; index < first.elementCount(); ++index) {
    const QPainterPath::Element a = first.elementAt(index);
    const QPainterPath::Element b = second.elementAt(index);
    if (a.type != b.type || a.x != b.x || a.y != b.y) {
      return false;
    }
  }
  return true;
}

// Two absent values are equal, and an absent one never equals a present one. The overloads below
// follow the same rule.
bool same(const std::optional<QPainterPath>& first, const std::optional<QPainterPath>& second) {
  return first.has_value() == second.has_value() && (!first || same(*first, *second));
}

bool same(const std::optional<ArtworkGradient>& first,
          const std::optional<ArtworkGradient>& second) {
  if (first.has_value() != second.has_value()) {
    return false;
  }
  return !first || (first->type == second->type && same(first->start, second->start) &&
                    same(first->end, second->end) && first->startRadius == second->startRadius &&
                    first->endRadius == second->endRadius && first->stops == second->stops);
}

bool same(const std::optional<ArtworkStroke>& first, const std::optional<ArtworkStroke>& second) {
  if (first.has_value() != second.has_value()) {
    return false;
  }
  return !first || (first->color == second->color && first->width == second->width &&
                    first->cap == second->cap && first->join == second->join &&
                    first->dashes == second->dashes && same(first->gradient, second->gradient));
}

bool sameLayer(const std::vector<ArtworkShape>& first, const std::vector<ArtworkShape>& second) {
  // Given both ends, std::equal also rejects lists of different length. Order counts, since later
  // shapes paint over earlier ones.
  return std::equal(
      first.begin(), first.end(), second.begin(), second.end(),
      [](const ArtworkShape& a, const ArtworkShape& b) { return sameArtworkShape(a, b); });
}

}  // namespace

bool sameTransform(const QTransform& first, const QTransform& second) {
  return first.m11() == second.m11() && first.m12() == second.m12() &&
         first.m13() == second.m13() && first.m21() == second.m21() &&
         first.m22() == second.m22() && first.m23() == second.m23() &&
         first.m31() == second.m31() && first.m32() == second.m32() && first.m33() == second.m33();
}

bool sameArtworkShape(const ArtworkShape& first, const ArtworkShape& second) {
  // The image cache relies on this list: a new field of ArtworkShape that affects drawing must be
  // added, or a changed shape would be given its old image. The image itself is compared by cache
  // key, not by pixels, so equal images built separately count as different, which costs a new
  // blur but never shows a wrong one.
  return first.kind == second.kind && first.role == second.role && same(first.rect, second.rect) &&
         first.radius == second.radius && same(first.line.p1(), second.line.p1()) &&
         same(first.line.p2(), second.line.p2()) && first.startDegrees == second.startDegrees &&
         first.sweepDegrees == second.sweepDegrees &&
         sameTransform(first.transform, second.transform) && same(first.clip, second.clip) &&
         first.fill == second.fill && same(first.stroke, second.stroke) &&
         first.symbol == second.symbol && first.text == second.text &&
         first.fontSize == second.fontSize && first.semibold == second.semibold &&
         same(first.path, second.path) && same(first.gradient, second.gradient) &&
         first.blur == second.blur && first.opacity == second.opacity &&
         first.image.cacheKey() == second.image.cacheKey() && sameLayer(first.layer, second.layer);
}

std::optional<QRectF> artworkShapeBounds(const ArtworkShape& shape) {
  if (shape.kind == ArtworkShape::Kind::text) {
    return std::nullopt;
  }
  QRectF box;
  // The parts' boxes already include their margins, so none is added. A layer holding text has no
  // box either, at any depth.
  if (shape.kind == ArtworkShape::Kind::layer) {
    const std::optional<QRectF> parts = artworkShapeBounds(shape.layer);
    if (!parts) {
      return std::nullopt;
    }
    box = shape.transform.mapRect(*parts);
    return shape.clip ? box.intersected(shape.transform.mapRect(shape.clip->boundingRect())) : box;
  }
  if (shape.kind == ArtworkShape::Kind::line) {
    // A line may run left or up, which would give a negative width or height; normalizing puts the
    // corners in order.
    box = QRectF(shape.line.p1(), shape.line.p2()).normalized();
  } else if (shape.kind == ArtworkShape::Kind::path) {
    box = shape.path.boundingRect();
  } else {
    box = shape.rect;
  }
  // Half a line on either side, and caps and joins that reach past it; a softened edge spreads
  // over about one and a half times its radius.
  const double reach = (shape.stroke ? shape.stroke->width : 0.0) + 1.5 * shape.blur;
  // The margin is added before the transform, so it grows with the shape. A width of 2 and a blur
  // of 4 reach 2 + 6 = 8 units each way. A turned shape gets the upright box around its turned
  // one.
  box = shape.transform.mapRect(box.adjusted(-reach, -reach, reach, reach));
  if (shape.clip) {
    box = box.intersected(shape.transform.mapRect(shape.clip->boundingRect()));
  }
  // Antialiasing touches the pixels around an edge.
  return box.adjusted(-1, -1, 1, 1);
}

std::optional<QRectF> artworkShapeBounds(const std::vector<ArtworkShape>& shapes) {
  QRectF box;
  for (const ArtworkShape& shape : shapes) {
    const std::optional<QRectF> shapeBox = artworkShapeBounds(shape);
    if (!shapeBox) {
      return std::nullopt;
    }
    // Uniting with the null starting box gives the other box unchanged, so the origin is not drawn
    // in. An empty list returns that null box, not an absent one.
    box |= *shapeBox;
  }
  return box;
}

const ArtworkShape* findArtworkShape(const std::vector<ArtworkShape>& shapes,
                                     const std::string& role) {
  for (const ArtworkShape& shape : shapes) {
    // A layer is tested before its contents. The pointer leads into `shapes` and is good only
    // while that list is unchanged.
    if (shape.role == role) {
      return &shape;
    }
    if (const ArtworkShape* inner = findArtworkShape(shape.layer, role)) {
      return inner;
    }
  }
  return nullptr;
}

const ArtworkImageCache::Entry* ArtworkImageCache::find(const ArtworkShape& shape,
                                                        double scale) const {
  for (const Entry& entry : entries_) {
    // Scales can be compared exactly because paintBlurred rounds them to quarters first.
    if (entry.scale == scale && sameArtworkShape(entry.shape, shape)) {
      return &entry;
    }
  }
  return nullptr;
}

// Does not look for duplicates; paintBlurred inserts only after find has come back empty.
void ArtworkImageCache::insert(Entry entry) {
  if (entries_.size() < capacity) {
    entries_.push_back(std::move(entry));
    return;
  }
  // Once full, the oldest entry gives way: the 49th insert takes slot 0, the 50th slot 1, and
  // after slot 47 it starts over.
  entries_[next_] = std::move(entry);
  next_ = (next_ + 1) % capacity;
}

}  // namespace corvane
