/*
 * Turns the desktops' button settings into ordered lists for the two ends of a title bar. The
 * GNOME and KDE readers walk their text from left to right and add buttons through `place`, which
 * keeps a button from appearing twice in the layout. GNOME text is refused as a whole when
 * malformed, whereas unknown KDE letters are skipped.
 */
#include "Views/Window/WindowButtonLayout.hpp"

#include <algorithm>
#include <array>

namespace corvane {
namespace {

constexpr std::string_view kdeDefaultLeft = "MS";
constexpr std::string_view kdeDefaultRight = "HIAX";

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n";
  const std::size_t start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) {
    return {};
  }
  // The last position is inclusive, hence the + 1: for " ab " the start is 1 and the last 2,
  // giving a length of 2.
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

bool contains(const WindowButtonLayout& layout, WindowControl control) {
  const auto has = [control](const std::vector<WindowControl>& side) {
    return std::find(side.begin(), side.end(), control) != side.end();
  };
  return has(layout.leading) || has(layout.trailing);
}

// Looks at both sides, not just `side`, so whichever side is read first keeps a repeated button.
void place(WindowButtonLayout& layout, std::vector<WindowControl>& side, WindowControl control) {
  if (!contains(layout, control)) {
    side.push_back(control);
  }
}

// One side of GNOME's form; false when a name is not one GNOME knows.
bool readGnomeSide(std::string_view text, WindowButtonLayout& layout,
                   std::vector<WindowControl>& side) {
  // Names GNOME draws that are no window button of ours.
  constexpr std::array<std::string_view, 4> others = {"appmenu", "menu", "icon", "spacer"};
  while (true) {
    // Without a comma, `substr` receives npos and takes the rest of the text as the last name. An
    // empty side is thus one empty name, which is accepted: ":close" parses to no leading buttons
    // and close trailing.
    const std::size_t comma = text.find(',');
    const std::string_view name = trimmed(text.substr(0, comma));
    if (name == "close") {
      place(layout, side, WindowControl::close);
    } else if (name == "minimize") {
      place(layout, side, WindowControl::minimize);
    } else if (name == "maximize") {
      place(layout, side, WindowControl::maximize);
    } else if (!name.empty() && std::find(others.begin(), others.end(), name) == others.end()) {
      // `layout` may already hold buttons from earlier names; `fromGnome` discards it on false.
      return false;
    }
    if (comma == std::string_view::npos) {
      return true;
    }
    text.remove_prefix(comma + 1);
  }
}

void readKdeSide(std::string_view letters, WindowButtonLayout& layout,
                 std::vector<WindowControl>& side) {
  for (const char letter : letters) {
    if (letter == 'X') {
      place(layout, side, WindowControl::close);
    } else if (letter == 'I') {
      place(layout, side, WindowControl::minimize);
    } else if (letter == 'A') {
      place(layout, side, WindowControl::maximize);
    }
  }
}

}  // namespace

WindowButtonLayout WindowButtonLayout::standard() {
  return {{}, {WindowControl::minimize, WindowControl::maximize, WindowControl::close}};
}

std::optional<WindowButtonLayout> WindowButtonLayout::fromGnome(std::string_view text) {
  text = trimmed(text);
  const std::size_t colon = text.find(':');
  // "appmenu:minimize,close" passes and gives an empty leading side with minimize and close
  // trailing; "close" and "a:b:c" are refused here, before any name is read.
  if (text.empty() || colon == std::string_view::npos ||
      text.find(':', colon + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  WindowButtonLayout layout;
  if (!readGnomeSide(text.substr(0, colon), layout, layout.leading) ||
      !readGnomeSide(text.substr(colon + 1), layout, layout.trailing)) {
    return std::nullopt;
  }
  return layout;
}

WindowButtonLayout WindowButtonLayout::fromKde(std::optional<std::string_view> left,
                                               std::optional<std::string_view> right) {
  WindowButtonLayout layout;
  // Left is read before right, which decides where a repeated button stands. With both settings
  // absent, "MS" adds nothing and "HIAX" adds minimize, maximize and close, the same result as
  // `standard()`. An empty setting is not absent and adds no button.
  readKdeSide(left.value_or(kdeDefaultLeft), layout, layout.leading);
  readKdeSide(right.value_or(kdeDefaultRight), layout, layout.trailing);
  return layout;
}

}  // namespace corvane
