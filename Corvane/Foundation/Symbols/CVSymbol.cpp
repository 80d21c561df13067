/*
 * Draws a named symbol from a cached image that is rendered only when painting needs it. A changed
 * property or item size goes through `invalidate`, which drops the image and asks for a repaint.
 * `paint` then finds the catalog entry, loads its SVG, renders it in the current colour and
 * weight, and keeps the result.
 */
#include "Foundation/Symbols/CVSymbol.hpp"

#include <QPainter>
#include <QQuickWindow>
#include <cmath>

#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Foundation/Symbols/SymbolRenderer.hpp"

namespace corvane {

CVSymbol::CVSymbol(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setImplicitSize(size_ * sideForFontSize, size_ * sideForFontSize);
  setAntialiasing(true);
  connect(this, &QQuickItem::widthChanged, this, &CVSymbol::invalidate);
  connect(this, &QQuickItem::heightChanged, this, &CVSymbol::invalidate);
}

void CVSymbol::setSymbol(const QString& symbol) {
  if (symbol == symbol_) {
    return;
  }
  symbol_ = symbol;
  // `isKnown` reads `symbol_`, so the new name must be stored before this test.
  if (!symbol_.isEmpty() && !isKnown()) {
    qWarning("No symbol image is mapped to \"%s\"", qUtf8Printable(symbol_));
  }
  invalidate();
  Q_EMIT symbolChanged();
}

void CVSymbol::setColor(const QColor& color) {
  if (color == color_) {
    return;
  }
  color_ = color;
  invalidate();
  Q_EMIT colorChanged();
}

void CVSymbol::setSize(qreal size) {
  if (qFuzzyCompare(size, size_)) {
    return;
  }
  size_ = size;
  setImplicitSize(size_ * sideForFontSize, size_ * sideForFontSize);
  invalidate();
  Q_EMIT sizeChanged();
}

void CVSymbol::setWeight(int weight) {
  if (weight == weight_) {
    return;
  }
  weight_ = weight;
  invalidate();
  Q_EMIT weightChanged();
}

bool CVSymbol::isKnown() const {
  return SymbolCatalog::shared().find(symbol_.toStdString()) != nullptr;
}

void CVSymbol::invalidate() {
  // `paint` compares only the pixel width, so a new colour, weight or symbol shows only if the old
  // image is dropped here.
  cache_ = QImage();
  update();
}

void CVSymbol::paint(QPainter* painter) {
  const qreal side = std::min(width(), height());
  const qreal ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  // Rounded up to whole device pixels: size 13 gives a side of 15.6, which at a ratio of 2 is 31.2
  // and becomes 32.
  const int pixels = static_cast<int>(std::ceil(side * ratio));
  if (pixels <= 0) {
    return;
  }
  // The width test also catches a changed device pixel ratio, for which no setter here runs.
  if (cache_.isNull() || cache_.width() != pixels) {
    const SymbolIcon* entry = SymbolCatalog::shared().find(symbol_.toStdString());
    const std::optional<std::string> svg =
        entry != nullptr ? builtInSymbolIcon(entry->icon) : std::nullopt;
    if (!svg) {
      return;
    }
    cache_ = SymbolRenderer::render(*entry, *svg, color_, pixels,
                                    SymbolRenderer::strokeWidthForWeight(weight_));
  }
  // Centres the square in the item: an item 20 wide and 16 high draws at x = 2, y = 0.
  const QRectF target((width() - side) / 2, (height() - side) / 2, side, side);
  painter->drawImage(target, cache_);
}

}  // namespace corvane
