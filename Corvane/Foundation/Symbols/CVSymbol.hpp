// A symbol image by name, as QML draws it: `CVSymbol { symbol: "trash"; color: CVTheme.accent;
// size: 13 }`. `size` is the font size the symbol stands beside; the symbol's square is 1.2 times
// that, so its shape is about as tall as the font's capitals and digits. `weight` thickens the
// strokes the way a font weight does. A name without a mapping draws nothing.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class CVSymbol : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
  Q_PROPERTY(int weight READ weight WRITE setWeight NOTIFY weightChanged)
  // Whether `symbol` has a mapping in the catalog.
  Q_PROPERTY(bool known READ isKnown NOTIFY symbolChanged)

 public:
  // The side of the symbol's square for a font size.
  static constexpr qreal sideForFontSize = 1.2;

  explicit CVSymbol(QQuickItem* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CVSymbol)

  [[nodiscard]] QString symbol() const { return symbol_; }
  void setSymbol(const QString& symbol);
  [[nodiscard]] QColor color() const { return color_; }
  void setColor(const QColor& color);
  [[nodiscard]] qreal size() const { return size_; }
  void setSize(qreal size);
  [[nodiscard]] int weight() const { return weight_; }
  void setWeight(int weight);
  [[nodiscard]] bool isKnown() const;

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void symbolChanged();
  void colorChanged();
  void sizeChanged();
  void weightChanged();

 private:
  void invalidate();

  QString symbol_;
  QColor color_ = Qt::black;
  qreal size_ = 13;
  int weight_ = QFont::Normal;
  QImage cache_;
};

}  // namespace corvane
