// One eye of the drawn pet: a sclera that widens and flattens as the gaze turns sideways and
// closes to a slit while blinking or asleep; an open eye shows either a cheerful arch or an iris
// with pupil and highlight that follow the gaze.
#pragma once

#include <QColor>
#include <QGradientStops>
#include <QPointF>
#include <QSizeF>
#include <string>
#include <vector>

#include "Services/Artwork/ScanArtworkShape.hpp"

namespace corvane {

struct PetEyeGeometry {
  bool closed = false;
  QSizeF sclera;
  // Open and cheerful: the arch's frame, its offset downward and its line width.
  bool drawsArc = false;
  QSizeF arcFrame;
  double arcOffsetY = 0;
  double arcLineWidth = 0;
  // Open and not cheerful: the iris group's offset from the centre (y downward), the iris,
  // pupil and highlight, and the iris gradient from the centre outward.
  bool drawsIris = false;
  QPointF irisOffset;
  QSizeF iris;
  QSizeF pupil;
  double highlightDiameter = 0;
  QPointF highlightOffset;
  double highlightOpacity = 0;
  QGradientStops irisStops;
};

struct PetEyeView {
  double size = 0;
  // Positive x looks right, positive y looks up.
  QPointF look;
  bool blink = false;
  bool sleep = false;
  bool spark = false;
  bool cheerful = false;
  std::vector<QColor> irisColors;

  [[nodiscard]] PetEyeGeometry geometry() const;
  // The eye centred on `center`; roles begin with `role` ("eye.left.sclera").
  [[nodiscard]] std::vector<ArtworkShape> shapes(QPointF center, const std::string& role) const;
  // The side of the square frame the eye sits in.
  [[nodiscard]] double frameSide() const { return 1.15 * size; }
};

}  // namespace corvane
