/*
 * Composes the pet's frame back to front: cape, ground shadow, then either the mood's artwork with
 * its shadow or the drawn knight. Each part is laid out in stack coordinates, gets its own turn
 * where it has one, and then shares the `bob` translation, which moves it to the frame's origin.
 * Saturation is applied to the finished list.
 */
#include "Services/Pet/TovikPetScene.hpp"

#include <QTransform>
#include <algorithm>

#include "Services/Pet/KnightFigure.hpp"
#include "Services/Pet/PetArtworkSupport.hpp"
#include "Services/Pet/TovikCapeView.hpp"

namespace corvane {

using namespace petart;

namespace {

QTransform turnAbout(QPointF pivot, double degrees) {
  // Moves the pivot to the origin, turns and moves back; with y growing downwards, positive
  // degrees turn clockwise.
  return QTransform::fromTranslate(-pivot.x(), -pivot.y()) * QTransform().rotate(degrees) *
         QTransform::fromTranslate(pivot.x(), pivot.y());
}

}  // namespace

double tovikPetMargin(double size) {
  return 0.25 * size + 16;
}

double tovikPetBodyRotation(const TovikPetFrame& frame) {
  // Tilt 2, look x 0.5 and cape angle 4 give 2 + 1.6 - 0.6 = 3 degrees.
  return frame.motion.tilt + 3.2 * frame.controllerLook.x() - 0.15 * frame.cape.angle;
}

std::vector<ArtworkShape> tovikPetScene(const TovikPetFrame& frame) {
  const double s = frame.size;
  const PetLifeMotion& life = frame.motion;
  const QTransform bob = QTransform::fromTranslate(frame.origin.x(), frame.origin.y() + life.bob);
  std::vector<ArtworkShape> shapes;

  // The cape hangs from the body's shoulders and turns about its top centre.
  const TovikCapeView capeView{s, frame.mood == PetMood::sleep, frame.cape.angle, frame.cape.hemTip,
                               frame.cape.breeze};
  const QSizeF capeFrame = capeView.frameSize();
  const QPointF capeOrigin((1.25 * s - capeFrame.width()) / 2, 0.2 * s);
  ArtworkShape cape = capeView.shape(capeOrigin);
  // At size 100 the cape's frame starts at (5, 20) and the pivot is (62.5, 24.72), on the figure's
  // vertical centre line.
  const QPointF capePivot =
      capeOrigin + QPointF(0.5 * capeFrame.width(), 0.04 * capeFrame.height());
  cape.transform = turnAbout(capePivot, 0.35 * life.tilt + frame.cape.angle) * bob;
  shapes.push_back(std::move(cape));

  // The figure's frame (s × 1.05 s) at the top, centred across the stack.
  const QPointF figureCenter(0.625 * s, 0.525 * s);
  // The floors limit how far the shadow shrinks and fades: a ground scale of 0.5 is drawn at 0.82
  // of full width with opacity 0.14 * 0.55 = 0.077.
  ArtworkShape ground =
      filled("ground",
             ellipse(centred(figureCenter + QPointF(0.15 * life.tilt, 0.5 * s),
                             {0.46 * s * std::max(life.groundScale, 0.82), 0.07 * s})),
             black(0.14 * std::max(life.groundScale, 0.55)));
  ground.blur = 3;
  ground.transform = bob;
  shapes.push_back(std::move(ground));

  const QTransform body = turnAbout(figureCenter, tovikPetBodyRotation(frame)) * bob;
  if (!frame.art.isNull()) {
    const QRectF art = centred(figureCenter, {0.92 * s, 0.92 * s});
    ArtworkShape artShadow;
    artShadow.role = "art.shadow";
    artShadow.kind = ArtworkShape::Kind::image;
    artShadow.image = frame.art;
    // The offset is applied before the body's turn, so the shadow's direction leans with the
    // figure.
    artShadow.rect = art.translated(0, 3);
    artShadow.fill = black(0.1);
    artShadow.blur = 6;
    artShadow.transform = body;
    shapes.push_back(std::move(artShadow));
    ArtworkShape image;
    image.role = "art";
    image.kind = ArtworkShape::Kind::image;
    image.image = frame.art;
    image.rect = art;
    image.transform = body;
    shapes.push_back(std::move(image));
  } else {
    // Look, blink, spark and the dimmed flag reach only the drawn knight; the artwork branch does
    // not read them.
    ArtworkShape knight = knightPlaceholder(
        {s, frame.mood, life.pulse, frame.dimmed, frame.lookVector, frame.isBlink, frame.spark});
    // The knight's frame (s × 1.08 s) centred on the figure's.
    knight.transform =
        QTransform::fromTranslate(figureCenter.x() - 0.5 * s, figureCenter.y() - 0.54 * s) * body;
    shapes.push_back(std::move(knight));
  }
  desaturate(shapes, frame.saturation);
  return shapes;
}

}  // namespace corvane
