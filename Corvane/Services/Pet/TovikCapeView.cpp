/*
 * Builds the cape from one cloth outline and its fold lines, both bent by the same hem value, and
 * stacks them back to front in a single layer.
 */
#include "Services/Pet/TovikCapeView.hpp"

#include <algorithm>

#include "Services/Pet/PetArtworkSupport.hpp"
#include "Services/Pet/PetShapes.hpp"

namespace corvane {

using namespace petart;

double TovikCapeView::hemValue() const {
  // At the usual extremes, hemTip 0.55 and breeze 1, this is 0.7; the clamp acts only on stronger
  // swings.
  return std::clamp(hemTip + 0.15 * breeze, -1.0, 1.0);
}

ArtworkShape TovikCapeView::shape(QPointF origin) const {
  // The cloth is smaller than the frame: at size 100 it is 98 by 102 in 115 by 118, so the corner
  // sits 8.5 in from the left.
  const double w = 0.98 * size;
  const double h = 1.02 * size;
  // The cloth layers sit at the top of the frame, centred across it.
  const QPointF corner = origin + QPointF((frameSize().width() - w) / 2, 0);
  const QRectF local(0, 0, w, h);
  const QRectF cloth(corner, QSizeF(w, h));
  const double hem = hemValue();
  const QPainterPath outline = IconCapeShape{hem, breeze}.path(local).translated(corner);
  const QPainterPath folds = IconCapeFolds{hem}.path(local).translated(corner);
  std::vector<ArtworkShape> shapes;
  shapes.push_back(shadow("cape.silhouette", outline, rgb(94, 20, 36, 0.25), 2, {0, 2.5}));
  shapes.push_back(shadow("cape.shadow", outline, rgb(74, 18, 32, 0.25), 3.5, {0, 2}));
  shapes.push_back(filled("cape.cloth", outline,
                          topToBottom(cloth, {rgb(234, 106, 116), rgb(214, 71, 85),
                                              rgb(174, 44, 64), rgb(138, 31, 50)})));
  shapes.push_back(filled("cape.sheen", outline,
                          linear(cloth, {0.32, 0}, {0.68, 1},
                                 {white(0.3), white(0.06), Qt::transparent, black(0.14)})));
  shapes.push_back(stroked("cape.folds", folds, rgb(112, 28, 46, 0.32), 1));
  shapes.push_back(stroked("cape.outline", outline, rgb(100, 24, 42, 0.35), 1));
  return layer("cape", std::move(shapes), sleep ? 0.52 : 0.94);
}

}  // namespace corvane
