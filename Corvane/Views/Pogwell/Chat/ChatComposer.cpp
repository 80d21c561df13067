/*
 * Decides the composer's button and the outcome of a submission from the draft and the sending
 * state alone, keeping no state of its own.
 */
#include "Views/Pogwell/Chat/ChatComposer.hpp"

#include <PlatformKit/Text.hpp>

namespace corvane::ChatComposer {

Button button(std::string_view draft, bool isSending, bool english) {
  // Tested before the draft, so stopping works with an empty field too.
  if (isSending) {
    return {true, true, "stop.fill", english ? "Stop" : "停止"};
  }
  const bool blank = Text::trimmingWhitespaceAndNewlines(draft).empty();
  return {false, !blank, "arrow.up", english ? "Send" : "发送"};
}

Submission send(std::string_view draft) {
  std::string text = Text::trimmingWhitespaceAndNewlines(draft);
  if (text.empty()) {
    // Returns the draft untrimmed, so typed spaces stay; "  hi " instead sends "hi" and empties
    // the field.
    return {false, {}, std::string(draft)};
  }
  return {true, std::move(text), {}};
}

Submission submit(std::string_view draft, bool isSending) {
  if (isSending) {
    return {false, {}, std::string(draft)};
  }
  return send(draft);
}

std::string_view placeholder(bool english) {
  return english ? "Message Mr. Tovik…" : "问 Mr. Tovik…";
}

}  // namespace corvane::ChatComposer
