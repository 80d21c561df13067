// One command of the command palette: what it is called, where it is listed, how it is found and
// what it does.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

struct CommandItem {
  // The palette's sections, in the order they are listed.
  enum class Group { navigate, monitor, actions };

  // Stable and unique in the catalogue ("route.cleanup", "monitor.cpu", "action.refresh"); list
  // identity, selection and scrolling use it.
  std::string id;
  Group group = Group::navigate;
  // Localized when the catalogue is built.
  std::string title;
  std::optional<std::string> subtitle;
  std::string systemImage;
  // A hint in the shell's key form ("Ctrl+1"); the palette binds no key for it.
  std::optional<std::string> shortcut;
  // Extra search terms, English and Simplified Chinese.
  std::vector<std::string> keywords;
  std::function<void()> perform;
  // What a click on the row does instead, for a command that opens something under the pointer;
  // empty where a click does what Return does.
  std::function<void()> performAtPointer;
};

template <>
struct RawValues<CommandItem::Group> {
  static constexpr std::array<std::string_view, 3> values = {"navigate", "monitor", "actions"};
};

// "palette.group." followed by the group's raw value.
[[nodiscard]] std::string_view titleKey(CommandItem::Group group);

struct CommandSection {
  CommandItem::Group group = CommandItem::Group::navigate;
  std::vector<CommandItem> items;
};

}  // namespace corvane
