// The size of the first-run guide's card in an overlay of a given size, and whether its pages use
// their compact form (`usageGuideCard`): the overlay less 20 points a side, at most 600 by 480;
// compact below 560 points of height.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct UsageGuideCard {
  Q_GADGET
  QML_VALUE_TYPE(usageGuideCard)
  Q_PROPERTY(double width MEMBER width)
  Q_PROPERTY(double height MEMBER height)
  Q_PROPERTY(bool compact MEMBER compact)

 public:
  double width = 0;
  double height = 0;
  bool compact = false;

  [[nodiscard]] static UsageGuideCard in(double overlayWidth, double overlayHeight);

  friend bool operator==(const UsageGuideCard&, const UsageGuideCard&) = default;
};

}  // namespace corvane
