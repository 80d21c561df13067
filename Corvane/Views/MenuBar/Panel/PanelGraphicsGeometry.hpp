// The panel graphics' geometry for QML, the `PanelGraphicsGeometry` singleton.
#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantList>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class PanelGraphicsGeometry : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  Q_INVOKABLE [[nodiscard]] static QVariantList coreBarHeights(const QVariantList& values,
                                                               double height);
  // Undefined without a value.
  Q_INVOKABLE [[nodiscard]] static QVariant fillWidth(const QVariant& value, double width);
  // Points; empty when nothing is drawn.
  Q_INVOKABLE [[nodiscard]] static QVariantList sparklinePoints(const QVariantList& values,
                                                                const QVariant& maximum,
                                                                double width, double height);
};

}  // namespace corvane
