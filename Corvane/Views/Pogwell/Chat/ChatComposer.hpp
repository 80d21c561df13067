// The assistant chat's composer: what its send/stop button shows and does, and what Return and
// the button's send do with the typed line. Literals by language: English when `english`,
// Chinese otherwise.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

namespace ChatComposer {

struct Button {
  // Stops the running reply instead of sending.
  bool stops = false;
  bool enabled = false;
  std::string_view symbol;
  std::string_view tooltip;

  bool operator==(const Button&) const = default;
};

// What a submission does: `sends` hands `text` to the session, and the field then holds `draft`.
struct Submission {
  bool sends = false;
  std::string text;
  std::string draft;

  bool operator==(const Submission&) const = default;
};

[[nodiscard]] Button button(std::string_view draft, bool isSending, bool english);

// The button's send, and the example prompts: a blank line is not sent and stays as it is;
// otherwise the trimmed line is sent and the field empties.
[[nodiscard]] Submission send(std::string_view draft);

// Return in the field: nothing while a reply is awaited, so the line stays; else `send`.
[[nodiscard]] Submission submit(std::string_view draft, bool isSending);

[[nodiscard]] std::string_view placeholder(bool english);

}  // namespace ChatComposer

}  // namespace corvane
