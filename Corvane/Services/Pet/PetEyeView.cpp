/*
 * Turns a gaze and a few flags into the shapes of one eye. geometry() does the arithmetic, taking
 * its lengths from `size`, and shapes() places the result around a given centre. The two draws
 * flags carry the choice between them: a closed eye sets neither, so only the sclera slit and its
 * shadow remain.
 */
#include "Services/Pet/PetEyeView.hpp"

#include <algorithm>
#include <cmath>

#include "Services/Pet/PetArtworkSupport.hpp"
#include "Services/Pet/PetShapes.hpp"

namespace corvane {

using namespace petart;

PetEyeGeometry PetEyeView::geometry() const {
  const double lx = std::abs(look.x());
  PetEyeGeometry eye;
  eye.closed = blink || sleep;
  // At size 20 the sclera is 20 by 21 looking ahead, 22.4 by 19.8 at full side gaze, and 3.6 high
  // when closed.
  eye.sclera = QSizeF(size * (1 + 0.12 * lx), size * (eye.closed ? 0.18 : 1.05 - 0.06 * lx));
  if (eye.closed) {
    return eye;
  }
  // Tested after `closed`, so a cheerful pet still blinks.
  if (cheerful) {
    eye.drawsArc = true;
    eye.arcFrame = QSizeF(0.6 * size, 0.32 * size);
    eye.arcOffsetY = 0.04 * size;
    // The floor of 1.6 takes over below a size of about 10.7, where the arch would get too thin.
    eye.arcLineWidth = std::max(0.15 * size, 1.6);
    return eye;
  }
  eye.drawsIris = true;
  // The minus turns the upward gaze into downward y; vertical travel is 0.85 of the horizontal.
  eye.irisOffset = QPointF(0.28 * size * look.x(), -0.238 * size * look.y());
  const double d = 0.72 * size;
  eye.iris = QSizeF(d, 1.02 * d);
  eye.pupil = QSizeF(0.36 * d, 0.40 * d);
  eye.highlightDiameter = 0.3 * d;
  eye.highlightOffset = QPointF(0.14 * d, -0.16 * d);
  eye.highlightOpacity = spark ? 0.98 : 0.85;
  std::vector<QColor> colors = irisColors;
  // One or two colours get a dark last stop, and an empty list still yields a colour.
  if (colors.size() < 3) {
    colors.push_back(black(0.9));
  }
  eye.irisStops = evenStops(colors);
  return eye;
}

std::vector<ArtworkShape> PetEyeView::shapes(QPointF center, const std::string& role) const {
  const PetEyeGeometry eye = geometry();
  std::vector<ArtworkShape> shapes;
  const QRectF sclera = centred(center, eye.sclera);
  shapes.push_back(shadow(role + ".sclera.shadow", ellipse(sclera), black(0.1), 1, {0, 1}));
  shapes.push_back(filled(role + ".sclera", ellipse(sclera),
                          topToBottom(sclera, {white(), rgb(238, 242, 255)})));
  if (eye.drawsArc) {
    const QRectF frame = centred(center + QPointF(0, eye.arcOffsetY), eye.arcFrame);
    shapes.push_back(stroked(role + ".arc", HappyEyeArc{}.path(frame), rgb(20, 28, 46),
                             eye.arcLineWidth, Qt::RoundCap));
  }
  // The iris, pupil and highlight go in this order so that each lies over the one before; all
  // three move with `irisOffset`.
  if (eye.drawsIris) {
    const QPointF irisCenter = center + eye.irisOffset;
    const QRectF iris = centred(irisCenter, eye.iris);
    ArtworkGradient gradient = radial(iris, {0.35, 0.32}, 0, 0.55 * eye.iris.width(), {});
    gradient.stops = eye.irisStops;
    shapes.push_back(filled(role + ".iris", ellipse(iris), gradient));
    shapes.push_back(filled(role + ".pupil", ellipse(centred(irisCenter, eye.pupil)), black(0.88)));
    shapes.push_back(filled(role + ".highlight",
                            ellipse(centred(irisCenter + eye.highlightOffset,
                                            {eye.highlightDiameter, eye.highlightDiameter})),
                            white(eye.highlightOpacity)));
  }
  return shapes;
}

}  // namespace corvane
