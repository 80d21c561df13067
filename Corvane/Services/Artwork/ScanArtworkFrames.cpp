/*
 * Repaints an animated artwork with as little drawing as it can. `request` compares the new shapes
 * with those of the last request to find the area to update, and `paint` then draws that area. On
 * a suitable raster target the drawing goes into a kept frame image, which is copied out; on
 * others it goes straight to the painter. Both ways end in `paintShapes`, which copies the
 * unchanged leading shapes from a kept layer and draws the rest over it.
 */
#include "Services/Artwork/ScanArtworkFrames.hpp"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPixmap>
#include <QSemaphore>
#include <QThreadPool>
#include <algorithm>

namespace corvane {
namespace {

// How many leading shapes two frames share.
std::size_t commonLead(const std::vector<ArtworkShape>& first,
                       const std::vector<ArtworkShape>& second) {
  std::size_t count = 0;
  // Counting stops at the first difference, because a later equal shape may lie over one that
  // changed and cannot be part of the layer.
  while (count < first.size() && count < second.size() &&
         sameArtworkShape(first[count], second[count])) {
    ++count;
  }
  return count;
}

// Shapes are paired by position, so an added, removed or reordered part makes the frames
// incomparable.
bool sameParts(const std::vector<ArtworkShape>& first, const std::vector<ArtworkShape>& second) {
  return std::equal(first.begin(), first.end(), second.begin(), second.end(),
                    [](const ArtworkShape& a, const ArtworkShape& b) {
                      return a.role == b.role && a.kind == b.kind;
                    });
}

// Copying the layer gives exactly the pixels of painting its shapes only onto premultiplied
// pixels of the raster engine.
bool takesLayers(const QPainter& painter) {
  const QPaintDevice* device = painter.device();
  if (device == nullptr || painter.paintEngine() == nullptr ||
      painter.paintEngine()->type() != QPaintEngine::Raster) {
    return false;
  }
  if (device->devType() == QInternal::Image) {
    // The device type checked above is what makes this cast valid.
    return static_cast<const QImage*>(device)->format() == QImage::Format_ARGB32_Premultiplied;
  }
  return device->devType() == QInternal::Pixmap &&
         static_cast<const QPixmap*>(device)->hasAlphaChannel();
}

}  // namespace

std::optional<QRect> ScanArtworkFrames::request(std::vector<ArtworkShape> shapes) {
  std::optional<QRectF> changed;
  if (sameParts(requested_, shapes)) {
    // Starts as an empty area, which means "nothing changed" and differs from no value, which
    // means "repaint everything". The first request takes the second way, as there are no earlier
    // shapes to match.
    changed.emplace();
    for (std::size_t index = 0; changed && index < shapes.size(); ++index) {
      if (sameArtworkShape(requested_[index], shapes[index])) {
        continue;
      }
      const std::optional<QRectF> before = artworkShapeBounds(requested_[index]);
      const std::optional<QRectF> after = artworkShapeBounds(shapes[index]);
      // Both places count: the old one has to be cleared and the new one drawn. If either has no
      // known bounds, the area is given up and the loop ends.
      if (before && after) {
        *changed |= *before | *after;
      } else {
        changed.reset();
      }
    }
  }
  requested_ = std::move(shapes);
  if (!changed) {
    return std::nullopt;
  }
  // Rounds outwards, so pixels only partly covered are included: 1.2 to 3.5 becomes 1 to 4.
  return changed->toAlignedRect();
}

void ScanArtworkFrames::paint(QPainter& painter, const std::vector<ArtworkShape>& shapes) {
  QThreadPool* pool = QThreadPool::globalInstance();
  // Drawn at one image pixel per device pixel only.
  if (!takesLayers(painter) || pool == nullptr || painter.device()->devicePixelRatioF() != 1.0) {
    frame_.reset();
    paintShapes(painter, shapes);
    return;
  }
  const QPaintDevice& device = *painter.device();
  const QRect whole(0, 0, device.width(), device.height());
  // The clip is in item coordinates, the image in device pixels, hence the mapping. Pixels outside
  // this area keep what the last call painted, so the clip has to cover all that changed since
  // then.
  QRect area =
      painter.hasClipping()
          ? painter.worldTransform().mapRect(painter.clipBoundingRect()).toAlignedRect() & whole
          : whole;
  // Kept pixels fit the new ones only if size, transform and render hints are the same. Otherwise
  // a new image is made, and as its pixels start out undefined the whole of it has to be cleared
  // and painted.
  if (!frame_ || frame_->image.size() != whole.size() ||
      !sameTransform(frame_->transform, painter.worldTransform()) ||
      frame_->hints != painter.renderHints()) {
    frame_ = FrameImage{QImage(whole.size(), QImage::Format_ARGB32_Premultiplied),
                        painter.worldTransform(), painter.renderHints()};
    area = whole;
  }
  // The raster engine hands fills of more than a few dozen spans to the global thread pool and
  // waits for them, which costs far more than these fills; from a thread of that pool it fills in
  // place. So the changed part is painted by one pool task, or here when the pool is busy.
  const auto paintArea = [&] {
    QPainter areaPainter(&frame_->image);
    // Source mode replaces the old pixels with transparent ones; painting transparent in the
    // normal mode would change nothing.
    areaPainter.setCompositionMode(QPainter::CompositionMode_Source);
    areaPainter.fillRect(area, Qt::transparent);
    areaPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The clip is set before the transform because `area` is in pixels.
    areaPainter.setClipRect(area);
    // A new painter on an image starts with default settings, so those that affect text are taken
    // from the target's painter.
    areaPainter.setFont(painter.font());
    areaPainter.setLayoutDirection(painter.layoutDirection());
    areaPainter.setRenderHints(frame_->hints);
    areaPainter.setTransform(frame_->transform);
    paintShapes(areaPainter, shapes);
  };
  QSemaphore done;
  // The task uses this call's local variables and the object's members, so this thread must wait
  // until it is done. `tryStart` returns false when no thread is free, and then the painting
  // happens right here instead of queueing.
  if (pool->tryStart([&] {
        paintArea();
        done.release();
      })) {
    done.acquire();
  } else {
    paintArea();
  }
  painter.save();
  // The image already holds device pixels; with the transform left on, it would be applied twice.
  painter.resetTransform();
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(area.topLeft(), frame_->image, area);
  painter.restore();
}

void ScanArtworkFrames::paintShapes(QPainter& painter, const std::vector<ArtworkShape>& shapes) {
  // Shapes that are the same as in the frame painted before stand still.
  const std::size_t standing = commonLead(painted_, shapes);
  // Stored only after the comparison above, which needs the previous frame.
  painted_ = shapes;
  if (!takesLayers(painter)) {
    layer_.reset();
  } else if (!layerServes(painter, shapes)) {
    layer_.reset();
    // A new layer needs some standing shapes and at least one moving one. If 3 of 20 shapes stood
    // still, the layer holds those 3 and serves until one of them changes. The first frame has
    // nothing to compare with and gets no layer.
    if (standing > 0 && standing < shapes.size()) {
      drawLayer(painter, shapes, standing);
    }
  }
  std::size_t first = 0;
  if (layer_) {
    // A plain copy: the pixels under it are transparent.
    painter.save();
    painter.resetTransform();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPoint(0, 0), layer_->image);
    painter.restore();
    first = layer_->shapes.size();
  }
  const std::optional<QRectF> visible =
      painter.hasClipping() ? std::optional(painter.clipBoundingRect()) : std::nullopt;
  for (std::size_t index = first; index < shapes.size(); ++index) {
    const std::optional<QRectF> bounds = artworkShapeBounds(shapes[index]);
    // Bounds and clip are both in item coordinates here. A shape without known bounds is always
    // painted.
    if (visible && bounds && !bounds->intersects(*visible)) {
      continue;
    }
    paintArtworkShape(painter, shapes[index], &cache_);
  }
}

bool ScanArtworkFrames::layerServes(const QPainter& painter,
                                    const std::vector<ArtworkShape>& shapes) const {
  // Every shape in the layer must still lead the frame unchanged; one that differs cannot be taken
  // out of the finished image.
  if (!layer_ || layer_->shapes.size() > shapes.size() ||
      commonLead(layer_->shapes, shapes) != layer_->shapes.size()) {
    return false;
  }
  const QPaintDevice& device = *painter.device();
  return layer_->image.width() == device.width() && layer_->image.height() == device.height() &&
         sameTransform(layer_->transform, painter.worldTransform()) &&
         layer_->hints == painter.renderHints();
}

void ScanArtworkFrames::drawLayer(const QPainter& painter, const std::vector<ArtworkShape>& shapes,
                                  std::size_t count) {
  // The layer keeps its own copies of the shapes, for comparison with later frames. `count` must
  // not exceed the number of shapes.
  StandingLayer layer{{shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(count)},
                      QImage(painter.device()->width(), painter.device()->height(),
                             QImage::Format_ARGB32_Premultiplied),
                      painter.worldTransform(),
                      painter.renderHints()};
  layer.image.fill(Qt::transparent);
  QPainter layerPainter(&layer.image);
  layerPainter.setRenderHints(layer.hints);
  layerPainter.setTransform(layer.transform);
  for (const ArtworkShape& shape : layer.shapes) {
    paintArtworkShape(layerPainter, shape, &cache_);
  }
  // The painter has to finish before the image it draws on is moved into `layer_`.
  layerPainter.end();
  layer_ = std::move(layer);
}

}  // namespace corvane
