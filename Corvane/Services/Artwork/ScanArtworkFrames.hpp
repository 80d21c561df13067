// The frames one artwork item draws. For each new frame it tells which part of the item changes,
// so only that part is painted again; and it paints a frame, or the part of it being repainted,
// with the leading shapes that stay the same from frame to frame (a scene's shadow and tray)
// copied from an image drawn once. A frame painted in parts has the same pixels as one painted
// whole. On raster pixels the frame is kept in an image of its own, painted where it changes in
// one task of Qt's global thread pool and copied out.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTransform>
#include <cstddef>
#include <optional>
#include <vector>

#include "Services/Artwork/ScanArtworkShape.hpp"

namespace corvane {

class ScanArtworkFrames {
 public:
  // Makes `shapes` the frame to draw next and gives the part of the item, in its coordinates,
  // whose pixels differ from the frame asked for before (empty when none do), or nothing when all
  // of it must be painted again.
  [[nodiscard]] std::optional<QRect> request(std::vector<ArtworkShape> shapes);

  // Paints `shapes`, or the part of them inside the painter's clip, onto pixels the caller has
  // made transparent there. The painter carries the item-to-pixel transform and the render hints
  // of its target.
  void paint(QPainter& painter, const std::vector<ArtworkShape>& shapes);

 private:
  struct StandingLayer {
    // The leading shapes drawn into `image`, and how the image was drawn.
    std::vector<ArtworkShape> shapes;
    QImage image;
    QTransform transform;
    QPainter::RenderHints hints;
  };

  struct FrameImage {
    // The frame as last painted, and how it was drawn.
    QImage image;
    QTransform transform;
    QPainter::RenderHints hints;
  };

  // Paints onto `painter` itself.
  void paintShapes(QPainter& painter, const std::vector<ArtworkShape>& shapes);
  // Whether `layer_` holds leading shapes of `shapes`, drawn as `painter` would draw them.
  [[nodiscard]] bool layerServes(const QPainter& painter,
                                 const std::vector<ArtworkShape>& shapes) const;
  void drawLayer(const QPainter& painter, const std::vector<ArtworkShape>& shapes,
                 std::size_t count);

  std::vector<ArtworkShape> requested_;
  std::vector<ArtworkShape> painted_;
  std::optional<StandingLayer> layer_;
  std::optional<FrameImage> frame_;
  ArtworkImageCache cache_;
};

}  // namespace corvane
