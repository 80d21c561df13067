// What one row of the assistant chat's message list shows, and the widths the list derives from
// its own width. Pure rules, so the view only places what they decide.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

namespace ChatMessageLayout {

// The pieces of one message row. A user message shows its bubble at most; every other role is
// drawn as the assistant's.
struct Row {
  bool isUser = false;
  bool showsAvatar = false;
  bool showsName = false;
  // Only an empty content suppresses the bubble; blank content still gets one.
  bool showsBubble = false;
  // Whether the bubble offers the hover copy button.
  bool offersCopyButton = false;
  bool showsActions = false;
  bool showsThinking = false;
  // Whether the bubble's menu holds the "copy thinking" item (user bubbles too).
  bool offersCopyThinking = false;

  bool operator==(const Row&) const = default;
};

inline constexpr double bubbleFloor = 120;
inline constexpr double bubbleShare = 0.78;
inline constexpr double loadingBubbleCap = 280;

// `role` is the message's raw role ("user", "assistant", "system").
[[nodiscard]] Row row(std::string_view role, const std::string& content,
                      const std::optional<std::string>& thinking, bool hasActions);

// The cap of bubbles, card blocks and the thinking disclosure for a list `width` points wide.
[[nodiscard]] double bubbleMax(double width);
// The cap of the loading bubble's capsule.
[[nodiscard]] double loadingBubbleMax(double width);

// The loading bubble's text: the status trimmed, or the language's "thinking" literal when that
// is empty.
[[nodiscard]] std::string loadingStatusText(std::string_view status, bool english);

}  // namespace ChatMessageLayout

}  // namespace corvane
