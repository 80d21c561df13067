// The tones a value can carry into a view (a status tag, a notice): the view picks the theme
// colour of the tone, so no colour is chosen by name.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane::CVTone {
Q_NAMESPACE
QML_ELEMENT

enum class Tone { Neutral, Accent, Success, Warning, Danger, Tertiary };
Q_ENUM_NS(Tone)

}  // namespace corvane::CVTone
