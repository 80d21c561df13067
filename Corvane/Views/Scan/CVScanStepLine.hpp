// What the second line of a scan step row says: nothing, that the step is being read, how many
// items it found, or that it finished only partly.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane::CVScanStepLine {
Q_NAMESPACE
QML_ELEMENT

enum class Line { None, Reading, Count, Partial };
Q_ENUM_NS(Line)

}  // namespace corvane::CVScanStepLine
