/*
 * Works out from its arguments alone where the pet sits, how large the popups are, which one shows
 * and whether the pet shows. Offsets are measured from the bottom right dock corner, so a clamped
 * one is never positive. petFrame applies its offset as given, so clampOffset has to come first to
 * keep the pet inside the margins.
 */
#include "Views/Pogwell/PogwellOverlayRules.hpp"

#include <algorithm>

#include <PlatformKit/Text.hpp>

namespace corvane::PogwellOverlayRules {

QPointF clampOffset(QPointF offset, QSizeF overlay, double petSize) {
  // A 960 × 760 overlay and a pet of 72 leave 960 − 80.64 − 24 = 855.36, so x stays between
  // −855.36 and 0.
  const double roomX = overlay.width() - 1.12 * petSize - 2 * margin;
  const double roomY = overlay.height() - 1.48 * petSize - 2 * margin;
  const double minX = -std::max(roomX, 0.0);
  const double minY = -std::max(roomY, 0.0);
  return {std::min(std::max(offset.x(), minX), 0.0), std::min(std::max(offset.y(), minY), 0.0)};
}

QRectF petFrame(QSizeF overlay, QPointF offset, double petSize) {
  const double width = 1.12 * petSize;
  const double height = 1.48 * petSize;
  return {overlay.width() - margin - width + offset.x(),
          overlay.height() - margin - height + offset.y(), width, height};
}

QSizeF panelPreferredSize(QSizeF windowSize) {
  return {std::min(windowSize.width() - 2 * margin, 420.0),
          std::min(windowSize.height() - 2 * margin, 480.0)};
}

double bubbleWidth(double windowWidth) {
  return std::clamp(0.42 * windowWidth, 160.0, 330.0);
}

double bubbleTextCap(double windowWidth) {
  return bubbleWidth(windowWidth) - 28;
}

BubbleText bubbleText(double measuredWidth, double windowWidth) {
  const double cap = bubbleTextCap(windowWidth);
  // In a window 600 wide the cap is 252 − 28 = 224: a line of 200 keeps its width, one of 300
  // wraps at 224.
  return {std::min(measuredWidth, cap), measuredWidth <= cap ? 1 : bubbleMaxLines};
}

Popup popup(bool chatOpen, bool showPill, bool hasBanterLine) {
  if (chatOpen) {
    return Popup::panel;
  }
  if (showPill) {
    return Popup::pill;
  }
  return hasBanterLine ? Popup::bubble : Popup::none;
}

std::string_view rawValue(Popup popup) {
  switch (popup) {
    case Popup::panel:
      return "panel";
    case Popup::pill:
      return "pill";
    case Popup::bubble:
      return "bubble";
    case Popup::none:
      break;
  }
  return "";
}

bool shouldShowPet(const AISettings& settings) {
  // A key of nothing but whitespace counts as no key.
  const bool hasKey = !Text::trimmingWhitespaceAndNewlines(settings.apiKey).empty();
  switch (settings.mode) {
    case AISettings::Mode::localFirst:
      return hasKey || settings.isConfiguredForLocal();
    case AISettings::Mode::localOnly:
      return settings.isConfiguredForLocal();
    case AISettings::Mode::cloud:
    // Both modes rest on the key alone, so a key shows the pet even in mode off.
    case AISettings::Mode::off:
      break;
  }
  return hasKey;
}

bool assistantOff(bool enabled, std::string_view modeRaw) {
  return !enabled || modeRaw == "off";
}

}  // namespace corvane::PogwellOverlayRules
