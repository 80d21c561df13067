// The window button layouts the desktops publish, GNOME's "button-layout" text and KDE's button
// letters, read into the buttons at each end.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Window/WindowButtonLayout.hpp"

namespace corvane {

// "minimize maximize | close" in failure messages.
void PrintTo(const WindowButtonLayout& layout, std::ostream* out) {
  const auto side = [out](const std::vector<WindowControl>& controls) {
    for (const WindowControl control : controls) {
      *out << (control == WindowControl::close      ? "close "
               : control == WindowControl::minimize ? "minimize "
                                                    : "maximize ");
    }
  };
  side(layout.leading);
  *out << "| ";
  side(layout.trailing);
}

namespace {

constexpr WindowControl close = WindowControl::close;
constexpr WindowControl minimize = WindowControl::minimize;
constexpr WindowControl maximize = WindowControl::maximize;

TEST(WindowButtonLayoutTests, GnomesLayoutTextGivesTheButtonsAtEachEnd) {
  struct Case {
    std::string text;
    std::optional<WindowButtonLayout> expected;
  };
  const std::vector<Case> cases = {
      // GNOME's own default: the application menu is no button of ours.
      {"appmenu:close", WindowButtonLayout{{}, {close}}},
      {"close,minimize,maximize:", WindowButtonLayout{{close, minimize, maximize}, {}}},
      {":minimize,maximize,close", WindowButtonLayout{{}, {minimize, maximize, close}}},
      {"close:maximize", WindowButtonLayout{{close}, {maximize}}},
      {" icon , menu : spacer,minimize , close ", WindowButtonLayout{{}, {minimize, close}}},
      // Named twice: where it is named first.
      {"close:minimize,close", WindowButtonLayout{{close}, {minimize}}},
      {"minimize,,maximize:", WindowButtonLayout{{minimize, maximize}, {}}},
      // The desktop shows no buttons, and neither does the window.
      {"appmenu:", WindowButtonLayout{}},
      {":", WindowButtonLayout{}},
      // Not a layout: the standard one is used instead.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"close,minimize,maximize", std::nullopt},
      {"close:minimize:maximize", std::nullopt},
      {"close:maximise", std::nullopt},
      {"%%garbage%%", std::nullopt},
      {"Close:", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowButtonLayout::fromGnome(c.text), c.expected) << "'" << c.text << "'";
  }
}

TEST(WindowButtonLayoutTests, KdesLettersGiveTheButtonsAtEachEnd) {
  struct Case {
    std::optional<std::string> left;
    std::optional<std::string> right;
    WindowButtonLayout expected;
  };
  const std::vector<Case> cases = {
      // KDE's defaults: menu and on-all-desktops left, help, minimize, maximize, close right.
      {std::nullopt, std::nullopt, {{}, {minimize, maximize, close}}},
      {"MS", "HIAX", {{}, {minimize, maximize, close}}},
      {"XIA", "", {{close, minimize, maximize}, {}}},
      {"X", std::nullopt, {{close}, {minimize, maximize}}},
      {std::nullopt, "X", {{}, {close}}},
      {"", "", {}},
      // Unknown letters are passed over; a button on both sides stands on the left.
      {"Q?X", "FBLA_X", {{close}, {maximize}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WindowButtonLayout::fromKde(c.left, c.right), c.expected)
        << c.left.value_or("(absent)") << " / " << c.right.value_or("(absent)");
  }
}

TEST(WindowButtonLayoutTests, TheStandardLayoutHasCloseOnTheRight) {
  EXPECT_EQ(WindowButtonLayout::standard(), (WindowButtonLayout{{}, {minimize, maximize, close}}));
}

}  // namespace
}  // namespace corvane
