// The mascot overlay's arithmetic: where the pet sits for a drag offset, how far it may go, the
// sizes of the popups beside it, which popup shows, and whether the pet shows at all. Points,
// origin at the overlay's top-left corner, y downward.
#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <string_view>

#include <QtQml/qqmlregistration.h>

#include "Services/AI/AISettings.hpp"

namespace corvane::PogwellOverlayRules {

inline constexpr double margin = 12;
inline constexpr double petClosed = 72;
inline constexpr double petOpen = 72;
inline constexpr double pillWidth = 180;
inline constexpr double pillHeight = 44;
inline constexpr double bubbleHeight = 88;
inline constexpr int bubbleMaxLines = 6;

[[nodiscard]] inline double petSize(bool chatOpen) {
  return chatOpen ? petOpen : petClosed;
}

// The drag offset kept inside the margins: each axis between the far edge and 0 (the dock corner),
// 0 on an axis where the pet does not fit.
[[nodiscard]] QPointF clampOffset(QPointF offset, QSizeF overlay, double petSize);

// The pet's frame, 1.12 × 1.48 its size, moved from the dock corner by `offset` (not clamped).
[[nodiscard]] QRectF petFrame(QSizeF overlay, QPointF offset, double petSize);

// The chat panel's preferred size for the last stored overlay size.
[[nodiscard]] QSizeF panelPreferredSize(QSizeF windowSize);

// The bubble's preferred width: 0.42 of the window, between 160 and 330; the text may take 28
// less.
[[nodiscard]] double bubbleWidth(double windowWidth);
[[nodiscard]] double bubbleTextCap(double windowWidth);

struct BubbleText {
  Q_GADGET
  QML_VALUE_TYPE(pogwellBubbleText)
  Q_PROPERTY(double width MEMBER width)
  Q_PROPERTY(int lineLimit MEMBER lineLimit)

 public:
  double width = 0;
  int lineLimit = 1;
  friend bool operator==(const BubbleText&, const BubbleText&) = default;
};
// A line measured `measuredWidth` wide: one line at its width up to the cap, else up to six at
// the cap.
[[nodiscard]] BubbleText bubbleText(double measuredWidth, double windowWidth);

enum class Popup { none, panel, pill, bubble };
// At most one: the panel while open, else the pill, else the bubble when a line is said.
[[nodiscard]] Popup popup(bool chatOpen, bool showPill, bool hasBanterLine);
[[nodiscard]] std::string_view rawValue(Popup popup);

// Whether the assistant is usable enough for the pet to show: a cloud key or a local setup as the
// mode asks. The on/off switch is not consulted.
[[nodiscard]] bool shouldShowPet(const AISettings& settings);

// The assistant is switched off: "ai.enabled" false or "ai.mode" "off".
[[nodiscard]] bool assistantOff(bool enabled, std::string_view modeRaw);

}  // namespace corvane::PogwellOverlayRules
