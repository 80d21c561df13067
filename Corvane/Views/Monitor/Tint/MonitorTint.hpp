// The theme colour a monitor value is drawn in; the view maps each tint to its palette colour,
// so no colour is chosen by name.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane {
namespace MonitorTone {
Q_NAMESPACE
QML_ELEMENT

enum class Tint {
  Label,
  Secondary,
  Tertiary,
  Accent,
  Success,
  Warning,
  Danger,
  Chart1,
  Chart2,
  Chart3,
  Chart4
};
Q_ENUM_NS(Tint)

}  // namespace MonitorTone

using MonitorTint = MonitorTone::Tint;

}  // namespace corvane
