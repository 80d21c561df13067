/*
 * Builds the badge from the back forwards: shadow, coloured body, its outline, the gold rim and,
 * if asked for, the two bars of the cross. Everything is measured from the given centre in
 * fractions of the badge's width.
 */
#include "Services/Pet/KnightShieldBadge.hpp"

#include "Services/Pet/PetArtworkSupport.hpp"
#include "Services/Pet/PetShapes.hpp"

namespace corvane {

using namespace petart;

std::vector<ArtworkShape> KnightShieldBadge::shapes(QPointF center) const {
  // The shield's points are placed from (0, 0) of its frame, so the frame's corner is added here.
  const QRectF body = centred(center, {size, 1.12 * size});
  const QPainterPath bodyPath =
      ShieldShape{}.path(QRectF(0, 0, body.width(), body.height())).translated(body.topLeft());
  // Both sides are 1.14 times the body's (1.14 * 1.12 = 1.2768), so the rim keeps the body's
  // proportions. At size 10 it stands 0.7 outside the body on the left and right.
  const QRectF rim = centred(center, {1.14 * size, 1.2768 * size});
  const QPainterPath rimPath =
      ShieldShape{}.path(QRectF(0, 0, rim.width(), rim.height())).translated(rim.topLeft());
  std::vector<ArtworkShape> shapes;
  shapes.push_back(shadow("shield.shadow", bodyPath, rgb(40, 80, 160, 0.28), 3, {0, 1}));
  shapes.push_back(filled("shield.body", bodyPath, linear(body, {0, 0}, {1, 1}, colors)));
  shapes.push_back(stroked("shield.line", bodyPath, white(0.7), 1));
  shapes.push_back(stroked("shield.rim", rimPath,
                           topToBottom(rim, {rgb(242, 218, 158), rgb(185, 142, 70)}), 1.1));
  if (showCross) {
    shapes.push_back(filled("shield.cross.vertical",
                            capsule(centred(center, {0.14 * size, 0.48 * size})), white(0.92)));
    shapes.push_back(
        filled("shield.cross.horizontal",
               capsule(centred(center - QPointF(0, 0.02 * size), {0.42 * size, 0.13 * size})),
               white(0.92)));
  }
  return shapes;
}

}  // namespace corvane
