/*
 * Decides what a message row shows, how wide its bubbles may grow and what the loading bubble
 * says, from its arguments alone.
 */
#include "Views/Pogwell/Chat/ChatMessageLayout.hpp"

#include <algorithm>

#include <PlatformKit/Text.hpp>

namespace corvane::ChatMessageLayout {

Row row(std::string_view role, const std::string& content,
        const std::optional<std::string>& thinking, bool hasActions) {
  const bool isUser = role == "user";
  const bool hasThinking = thinking.has_value() && !thinking->empty();
  Row made;
  made.isUser = isUser;
  made.showsAvatar = !isUser;
  made.showsName = !isUser;
  made.showsBubble = !content.empty();
  made.offersCopyButton = !isUser && made.showsBubble;
  made.showsActions = !isUser && hasActions;
  made.showsThinking = !isUser && hasThinking;
  // This has no isUser test, unlike showsThinking, so it can be true where the thinking itself is
  // not shown.
  made.offersCopyThinking = made.showsBubble && hasThinking;
  return made;
}

double bubbleMax(double width) {
  // A width of 400 gives 312, while 100 gives 78 and is raised to the floor of 120.
  return std::max(bubbleShare * width, bubbleFloor);
}

double loadingBubbleMax(double width) {
  // A width of 400 gives 280 instead of 312; 300 stays at 234.
  return std::min(bubbleMax(width), loadingBubbleCap);
}

std::string loadingStatusText(std::string_view status, bool english) {
  std::string trimmed = Text::trimmingWhitespaceAndNewlines(status);
  if (!trimmed.empty()) {
    return trimmed;
  }
  return english ? "Thinking…" : "正在想…";
}

}  // namespace corvane::ChatMessageLayout
