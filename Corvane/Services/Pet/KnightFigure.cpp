/*
 * Builds the knight as a flat list of vector shapes, back to front, and wraps it in one layer.
 * Each body part has a helper that works out its frames as fractions of the size and returns
 * fills, strokes and blurred shadows, with a shadow ahead of the surface it belongs to. The mood
 * picks the antenna light, the shield colours, the eye flags and the mouth, while the pulse moves
 * the antenna ball and the talking mouth. Nothing is kept between calls, so equal inputs give an
 * equal figure.
 */
#include "Services/Pet/KnightFigure.hpp"

#include <QTransform>
#include <algorithm>
#include <string>

#include "Services/Pet/KnightShieldBadge.hpp"
#include "Services/Pet/PetArtworkSupport.hpp"
#include "Services/Pet/PetEyeView.hpp"
#include "Services/Pet/PetShapes.hpp"

namespace corvane {

using namespace petart;

namespace {

const QColor metalTop = rgb(255, 255, 255);
const QColor metalMid = rgb(233, 238, 246);
const QColor metalBot = rgb(182, 194, 213);
// Only the scan mouth reads this constant; the happy and talk mouths spell out the same blue with
// their own alpha, so a change of hue has to be made in each place.
const QColor mouthBlue = rgb(126, 200, 255);

using Shapes = std::vector<ArtworkShape>;

void append(Shapes& shapes, Shapes more) {
  for (ArtworkShape& shape : more) {
    shapes.push_back(std::move(shape));
  }
}

// Rotates every shape by `degrees` about `pivot`.
void rotate(Shapes& shapes, double degrees, QPointF pivot) {
  // QTransform products apply from left to right: the pivot moves to the origin, the turn happens
  // there, and the pivot moves back. For the same reason the turn is multiplied on the right
  // below, so it acts after whatever transform a shape already has.
  const QTransform turn = QTransform::fromTranslate(-pivot.x(), -pivot.y()) *
                          QTransform().rotate(degrees) *
                          QTransform::fromTranslate(pivot.x(), pivot.y());
  for (ArtworkShape& shape : shapes) {
    shape.transform = shape.transform * turn;
  }
}

Shapes antenna(const KnightFigureInputs& in) {
  const double s = in.size;
  const QColor light = antennaColor(in.mood);
  const bool breathes = in.mood == PetMood::talk || in.mood == PetMood::scan;
  // With the pulse running from 0 to 1, the ball grows from 0.96 to 1.08 of its size and its
  // opacity rises from 0.88 to 1. Other moods hold both at 1.
  const double scale = breathes ? 0.96 + 0.12 * in.pulse : 1.0;
  const double opacity = breathes ? 0.88 + 0.12 * in.pulse : 1.0;
  const QPointF ballCenter(s / 2, 0.0475 * s);
  const QRectF ball = centred(ballCenter, {0.095 * s * scale, 0.095 * s * scale});
  QColor glow = light;
  glow.setAlphaF(0.6F);
  Shapes shapes;
  ArtworkShape halo = shadow("antenna.glow", ellipse(ball), glow, 6, {0, 0});
  halo.opacity = opacity;
  shapes.push_back(std::move(halo));
  ArtworkShape ballShape =
      filled("antenna.ball", ellipse(ball),
             radial(ball, {0.35, 0.28}, 0, 0.048 * s * scale, {white(0.95), light}));
  ballShape.opacity = opacity;
  shapes.push_back(std::move(ballShape));
  // The stalk spans 0.095 to 0.185 of the size, so it starts where the resting ball ends. The
  // helmet begins at 0.13 and comes later in the list, which hides the stalk's foot.
  const QRectF stalk = centred({s / 2, 0.14 * s}, {0.024 * s, 0.09 * s});
  shapes.push_back(filled("antenna.stalk", capsule(stalk),
                          topToBottom(stalk, {rgb(242, 245, 250), rgb(157, 170, 190)})));
  return shapes;
}

Shapes collar(double s) {
  // The collar is 0.58 of the size wide and the torso plate 0.54. The plate is listed later and
  // covers the middle, leaving the collar visible at the sides and around the plate's rounded
  // shoulders.
  const QRectF frame(s / 2 - 0.29 * s, 0.67 * s, 0.58 * s, 0.13 * s);
  const QPainterPath path = capsule(frame);
  return {shadow("collar.shadow", path, rgb(74, 18, 32, 0.25), 3, {0, 2}),
          filled("collar", path, topToBottom(frame, {rgb(200, 65, 80), rgb(142, 36, 56)})),
          stroked("collar.line", path, rgb(106, 24, 40, 0.45), 0.8)};
}

Shapes belt(double s, QPointF center) {
  const QRectF frame = centred(center, {0.4 * s, 0.05 * s});
  const QPainterPath path = capsule(frame);
  Shapes shapes{filled("belt", path, topToBottom(frame, {rgb(139, 153, 175), rgb(95, 110, 134)})),
                stroked("belt.line", path, white(0.35), 0.6)};
  for (int stud = -1; stud <= 1; ++stud) {
    shapes.push_back(
        filled("belt.stud." + std::to_string(stud + 2),
               ellipse(centred(center + QPointF(stud * 0.104 * s, 0), {0.014 * s, 0.014 * s})),
               rgb(232, 238, 246, 0.85)));
  }
  return shapes;
}

Shapes torso(const KnightFigureInputs& in) {
  const double s = in.size;
  const QRectF frame(s / 2 - 0.27 * s, 0.66 * s, 0.54 * s, 0.38 * s);
  const QPointF center = frame.center();
  // roundedRect caps the radius at half the shorter side. The plate is 0.38 of the size high, so
  // the 0.2 asked for here becomes 0.19, and its sides are full half circles.
  const QPainterPath plate = roundedRect(frame, 0.2 * s);
  Shapes shapes{
      shadow("torso.shadow", plate, black(0.1), 4, {0, 2}),
      filled("torso.plate", plate, topToBottom(frame, {metalTop, metalMid, metalBot})),
      filled("torso.light", plate,
             radial(frame, {0.5, 0.1}, 1, 0.26 * s, {white(0.5), Qt::transparent})),
      filled("torso.glow", plate,
             linear(frame, {0.5, 0.68}, {0.5, 1}, {Qt::transparent, rgb(208, 71, 88, 0.14)})),
      stroked("torso.rim", plate, topToBottom(frame, {white(0.8), rgb(143, 161, 184, 0.4)}), 0.9),
  };
  // The seam is a light and a dark line, each 1 unit wide and 0.6 to either side of the middle,
  // which leaves a gap of 0.2 between them. These widths don't scale with the size, so the groove
  // stays fine on a large pet.
  const QPointF seam = center - QPointF(0, 0.05 * s);
  shapes.push_back(filled("torso.seam.light",
                          capsule(centred(seam - QPointF(0.6, 0), {1, 0.17 * s})), white(0.55)));
  shapes.push_back(filled("torso.seam.dark",
                          capsule(centred(seam + QPointF(0.6, 0), {1, 0.17 * s})),
                          rgb(126, 140, 162, 0.35)));
  append(shapes, belt(s, center + QPointF(0, 0.15 * s)));
  // The badge goes in after the seam and covers its lower part. Its rim ends near 0.96 of the
  // size, just above the belt, which starts at 0.975; enlarging the badge soon makes them touch.
  append(shapes, KnightShieldBadge{0.165 * s, shieldColors(in.mood), true}.shapes(
                     center + QPointF(0, 0.005 * s)));
  return shapes;
}

Shapes arm(double s, int side) {
  const QPointF top(s / 2 + side * 0.315 * s, 0.685 * s);
  const QRectF sleeve = centred(top + QPointF(0, 0.105 * s), {0.08 * s, 0.21 * s});
  // The fist starts 0.175 below the shoulder and the sleeve ends at 0.21, so they overlap and no
  // gap shows at the wrist.
  const QRectF fist = centred(top + QPointF(0, 0.225 * s), {0.1 * s, 0.1 * s});
  const QPainterPath sleevePath = capsule(sleeve);
  const QPainterPath fistPath = ellipse(fist);
  const std::string name = side < 0 ? "arm.left" : "arm.right";
  Shapes shapes{
      shadow(name + ".shadow", sleevePath.united(fistPath), black(0.08), 2, {0, 1}),
      filled(name, sleevePath, topToBottom(sleeve, {rgb(237, 241, 248), metalBot})),
      stroked(name + ".line", sleevePath, white(0.5), 0.5),
      filled(name + ".fist", fistPath,
             radial(fist, {0.35, 0.3}, 0, 0.05 * s, {rgb(247, 250, 253), metalBot})),
      stroked(name + ".fist.line", fistPath, white(0.5), 0.5),
  };
  // Turning about the shoulder keeps the arm attached there. The right arm turns 6 degrees
  // clockwise and the left one the other way, so both fists swing inwards; at size 100 each moves
  // about 2.4 units towards the body.
  rotate(shapes, side * 6.0, top);
  return shapes;
}

Shapes pauldron(double s, int side) {
  // The pauldron spans 0.6 to 0.81 of the size in height and is listed after the arm, so it covers
  // the top of the sleeve, which starts at 0.685.
  const QRectF frame = centred({s / 2 + side * 0.295 * s, 0.705 * s}, {0.21 * s, 0.21 * s});
  const QPainterPath path = ellipse(frame);
  const std::string name = side < 0 ? "pauldron.left" : "pauldron.right";
  const double inset = 0.022 * s;
  return {
      shadow(name + ".shadow", path, rgb(51, 64, 90, 0.18), 4, {0, 2}),
      filled(name, path,
             radial(frame, {0.35, 0.28}, 0, 0.12 * s, {metalTop, metalMid, rgb(147, 162, 184)})),
      stroked(name + ".rim", path, topToBottom(frame, {white(0.85), rgb(143, 161, 184, 0.4)}), 1),
      stroked(name + ".trim", ellipse(frame.adjusted(inset, inset, -inset, -inset)),
              rgb(201, 155, 74, 0.6), 1.1)};
}

Shapes earCap(double s, QPointF center, const std::string& name) {
  const QRectF frame = centred(center, {0.1 * s, 0.1 * s});
  const QPainterPath path = ellipse(frame);
  return {
      shadow(name + ".shadow", path, black(0.1), 2, {0, 1}),
      filled(name, path,
             radial(frame, {0.35, 0.3}, 0, 0.055 * s, {rgb(232, 238, 247), rgb(151, 165, 186)})),
      stroked(name + ".line", path, white(0.6), 0.7),
      filled(name + ".rivet", ellipse(centred(center, {0.032 * s, 0.032 * s})),
             rgb(110, 124, 146, 0.55))};
}

Shapes head(const KnightFigureInputs& in) {
  const double s = in.size;
  const QPointF center(s / 2, 0.43 * s);
  const QRectF helmet = centred(center, {0.76 * s, 0.6 * s});
  const QPainterPath helmetPath = roundedRect(helmet, 0.3 * s);
  Shapes shapes{
      shadow("helmet.shadow", helmetPath, rgb(51, 64, 90, 0.2), 10, {0, 5}),
      filled("helmet", helmetPath, linear(helmet, {0, 0}, {1, 1}, {metalTop, metalMid, metalBot})),
      filled("helmet.light", helmetPath,
             radial(helmet, {0.3, 0.16}, 1, 0.42 * s, {white(0.85), Qt::transparent})),
      filled("helmet.glow", helmetPath,
             linear(helmet, {0.5, 0.66}, {0.5, 1}, {Qt::transparent, rgb(208, 71, 88, 0.12)})),
      stroked("helmet.rim", helmetPath, topToBottom(helmet, {white(0.9), rgb(143, 161, 184, 0.45)}),
              1),
  };
  // The helmet reaches 0.38 of the size from the middle and a cap 0.40, so each cap stands out by
  // 0.02 beyond the helmet's edge.
  const double capsY = center.y() + 0.02 * s;
  append(shapes, earCap(s, {center.x() - 0.35 * s, capsY}, "ear.left"));
  append(shapes, earCap(s, {center.x() + 0.35 * s, capsY}, "ear.right"));

  const QPointF visorCenter = center + QPointF(0, 0.02 * s);
  const QRectF visor = centred(visorCenter, {0.5 * s, 0.3 * s});
  const QPainterPath visorPath = roundedRect(visor, 0.16 * s);
  shapes.push_back(
      filled("visor", visorPath, topToBottom(visor, {rgb(27, 36, 56), rgb(7, 11, 19)})));
  shapes.push_back(filled("visor.sheen", visorPath,
                          linear(visor, {0.2, 0}, {0.55, 0.55}, {white(0.1), Qt::transparent})));
  shapes.push_back(stroked("visor.rim", visorPath,
                           topToBottom(visor, {rgb(74, 88, 120, 0.9), rgb(10, 14, 24, 0.9)}), 1.1));

  // The eyes over the mouth, 0.022 s apart, centred on the glass.
  const PetEyeView eye{0.125 * s,
                       in.lookVector,
                       in.isBlink,
                       in.mood == PetMood::sleep,
                       in.spark,
                       in.mood == PetMood::happy,
                       {rgb(176, 220, 255), rgb(58, 123, 255), rgb(10, 24, 64)}};
  const double eyeSide = eye.frameSide();
  // Eyes, gap and mouth are centred on the visor as one column, so the height used here must agree
  // with what knightVisorMouth draws. A taller mouth lifts the eyes by half the difference: from
  // idle (0.014) to happy (0.04) at size 100 they rise 1.3 units. The mouth's own centre stays
  // put, because its height cancels out.
  const double mouthHeight = knightVisorMouthHeight(in.mood, s);
  const double columnTop = visorCenter.y() - (eyeSide + 0.022 * s + mouthHeight) / 2;
  const double eyeY = columnTop + eyeSide / 2;
  const double eyeDX = (eyeSide + 0.055 * s) / 2;
  append(shapes, eye.shapes({center.x() - eyeDX, eyeY}, "eye.left"));
  append(shapes, eye.shapes({center.x() + eyeDX, eyeY}, "eye.right"));
  append(shapes, knightVisorMouth(in.mood, s, in.pulse,
                                  {center.x(), columnTop + eyeSide + 0.022 * s + mouthHeight / 2}));
  return shapes;
}

Shapes claspChain(double s) {
  const double centerY = 0.695 * s + 0.0275 * s;
  const QRectF arc = centred({s / 2, centerY + 0.008 * s}, {0.33 * s, 0.045 * s});
  // The arc is 0.33 of the size wide and the clasps sit 0.165 to either side, so the discs listed
  // after it cover its ends. The 1.2 minimum applies below a size of about 92 and keeps the chain
  // from thinning out.
  Shapes shapes{stroked("chain", ChainArcShape{}.path(arc),
                        linear(arc, {0, 0.5}, {1, 0.5}, {rgb(246, 220, 154), rgb(185, 142, 70)}),
                        std::max(0.013 * s, 1.2), Qt::RoundCap)};
  for (const int side : {-1, 1}) {
    const QRectF disc = centred({s / 2 + side * 0.165 * s, centerY}, {0.055 * s, 0.055 * s});
    const QPainterPath path = ellipse(disc);
    const std::string name = side < 0 ? "clasp.left" : "clasp.right";
    shapes.push_back(shadow(name + ".shadow", path, rgb(90, 58, 16, 0.25), 1.5, {0, 1}));
    shapes.push_back(
        filled(name, path,
               radial(disc, {0.35, 0.3}, 0, 0.03 * s, {rgb(249, 231, 184), rgb(200, 155, 76)})));
    shapes.push_back(stroked(name + ".line", path, rgb(138, 106, 48, 0.55), 0.7));
  }
  return shapes;
}

ArtworkShape capsuleMouth(const std::string& role, QPointF center, QSizeF size, QColor color) {
  return filled(role, capsule(centred(center, size)), color);
}

}  // namespace

QColor antennaColor(PetMood mood) {
  switch (mood) {
    case PetMood::idle:
      return rgb(61, 155, 255);
    case PetMood::talk:
      return rgb(100, 210, 255);
    case PetMood::alert:
      return rgb(255, 159, 10);
    case PetMood::happy:
      return rgb(48, 209, 88);
    case PetMood::sleep:
      return rgb(174, 174, 178);
    case PetMood::scan:
      return rgb(94, 92, 230);
  }
  // Reached only by a value outside the listed moods, which then gets the idle blue.
  return rgb(61, 155, 255);
}

std::vector<QColor> shieldColors(PetMood mood) {
  switch (mood) {
    case PetMood::idle:
      return {rgb(142, 197, 255), rgb(91, 140, 255), rgb(94, 92, 230)};
    case PetMood::talk:
    case PetMood::scan:
      return {rgb(142, 197, 255), rgb(94, 92, 230)};
    case PetMood::alert:
      return {rgb(255, 214, 10), rgb(255, 159, 10)};
    case PetMood::happy:
      return {rgb(99, 230, 160), rgb(10, 132, 255)};
    case PetMood::sleep:
      return {rgb(199, 199, 204), rgb(142, 142, 147)};
  }
  // A value outside the listed moods yields no colours, and with them a gradient without stops.
  return {};
}

double knightVisorMouthHeight(PetMood mood, double size) {
  // Keep these heights in step with the shapes in knightVisorMouth, since head() reserves the
  // space from here. For scan it is the tallest bar that counts, the middle one at 0.04.
  switch (mood) {
    case PetMood::idle:
      return 0.014 * size;
    case PetMood::sleep:
      return 0.016 * size;
    case PetMood::alert:
      return 0.028 * size;
    case PetMood::happy:
    case PetMood::scan:
      return 0.04 * size;
    case PetMood::talk:
      return 0.035 * size;
  }
  return 0;
}

std::vector<ArtworkShape> knightVisorMouth(PetMood mood, double size, double pulse,
                                           QPointF center) {
  const double s = size;
  switch (mood) {
    case PetMood::idle:
      return {capsuleMouth("mouth", center, {0.06 * s, 0.014 * s}, white(0.12))};
    case PetMood::sleep:
      return {capsuleMouth("mouth", center, {0.05 * s, 0.016 * s}, white(0.2))};
    case PetMood::alert:
      return {capsuleMouth("mouth", center, {0.06 * s, 0.028 * s}, rgb(255, 179, 64, 0.9))};
    case PetMood::happy: {
      const QPainterPath smile = SmileShape{}.path(centred(center, {0.1 * s, 0.04 * s}));
      const double width = std::max(0.02 * s, 1.2);
      // A shadow fills its silhouette, and filling the open smile curve would shade the area it
      // encloses, so the stroke's outline is passed instead. The alpha is the glow's 0.35 times
      // the stroke's own 0.85, about 0.3.
      return {shadow("mouth.shadow", strokeOutline(smile, width, Qt::RoundCap),
                     rgb(61, 155, 255, 0.35 * 0.85), 1.5, {0, 0}),
              stroked("mouth", smile, rgb(126, 200, 255, 0.85), width, Qt::RoundCap)};
    }
    case PetMood::talk: {
      // The height runs from 0.0308 to 0.042 of the size as the pulse goes from 0 to 1, around the
      // fixed 0.035 that the column reserves. The eyes therefore hold still while the mouth moves.
      const QSizeF open(0.08 * s, 0.035 * s * (0.88 + 0.32 * pulse));
      const QPainterPath path = capsule(centred(center, open));
      return {shadow("mouth.shadow", path, rgb(61, 155, 255, 0.5 * 0.9), 2, {0, 0}),
              filled("mouth", path, rgb(126, 200, 255, 0.9))};
    }
    case PetMood::scan: {
      // One bar width plus a gap of 0.015. The middle bar keeps the plain role "mouth", so there
      // is no "mouth.2".
      const double step = 0.02 * s + 0.015 * s;
      QColor side = mouthBlue;
      side.setAlphaF(0.75F);
      QColor middle = mouthBlue;
      middle.setAlphaF(0.9F);
      return {capsuleMouth("mouth.1", center - QPointF(step, 0), {0.02 * s, 0.03 * s}, side),
              capsuleMouth("mouth", center, {0.02 * s, 0.04 * s}, middle),
              capsuleMouth("mouth.3", center + QPointF(step, 0), {0.02 * s, 0.03 * s}, side)};
    }
  }
  return {};
}

ArtworkShape knightPlaceholder(const KnightFigureInputs& in) {
  const double s = in.size;
  // The order of these calls decides what covers what: the helmet must follow the antenna to hide
  // the stalk's foot, the pauldrons follow the arms, and the chain with its clasps comes last to
  // lie on top.
  Shapes shapes = antenna(in);
  append(shapes, collar(s));
  append(shapes, torso(in));
  append(shapes, arm(s, -1));
  append(shapes, arm(s, 1));
  append(shapes, pauldron(s, -1));
  append(shapes, pauldron(s, 1));
  append(shapes, head(in));
  append(shapes, claspChain(s));
  return layer("knight", std::move(shapes), in.mood == PetMood::sleep && !in.dimmed ? 0.82 : 1.0);
}

}  // namespace corvane
