// The command palette's logic: the catalogue of twenty-one commands (the seven pages, the eight
// monitor tabs, six window-level actions), the matching of a query against it, its sections, and
// the selection that the arrow keys move and Return runs. Plain C++; `CommandPaletteModel` shows
// it to QML.
//
// Main thread only. The catalogue is built afresh on every read, in the interface language and
// with the stored appearance of that moment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/Navigation/AppNavigator.hpp"
#include "Services/Navigation/CommandTrigger.hpp"
#include "Views/Palette/CommandItem.hpp"

namespace corvane {

class CommandPalette {
 public:
  struct Environment {
    AppNavigator* navigator = nullptr;
    NotificationCenter* notifications = nullptr;
    // Holds "app.appearance", which the appearance command cycles.
    UserDefaults* defaults = nullptr;
    // The product web site's address; while it is empty the web-site command is not listed.
    std::function<std::string()> websiteURL;
    std::function<void(const std::string& url)> openURL;
    std::function<void()> replayGuide;
    // Opens the status panel (the tray item's panel) from the window, or closes it when shown.
    std::function<void(CommandTrigger)> toggleStatusPanel;
    // Asks the presenter to close the palette.
    std::function<void()> close;
  };

  // Every member of `environment` is set and outlives the palette.
  explicit CommandPalette(Environment environment);

  [[nodiscard]] std::vector<CommandItem> allItems() const;
  // The catalogue items matching `query()`, in catalogue order.
  [[nodiscard]] std::vector<CommandItem> filteredItems() const;
  // `filteredItems()` by group, in the order navigate, monitor, actions; empty groups left out.
  [[nodiscard]] std::vector<CommandSection> groupedSections() const;

  // The items of `items` that `query` matches, in their order: with the query trimmed, all of
  // them; otherwise those whose title, subtitle or a keyword contains the query, both sides
  // lower-cased and canonically composed.
  [[nodiscard]] static std::vector<CommandItem> matching(std::vector<CommandItem> items,
                                                         std::string_view query);

  [[nodiscard]] const std::string& query() const { return query_; }
  // Sets the query and applies the selection after a query change: the selected command stays
  // while it still matches, else the first match is selected (none without matches).
  void setQuery(std::string query);

  [[nodiscard]] const std::optional<std::string>& selectedID() const { return selectedID_; }
  // The selection on appearing: the first match, or none.
  void selectFirst();
  // Moves the selection `delta` places within the matches, wrapping; selects the first match
  // when nothing matching is selected; clears it without matches.
  void moveSelection(int delta);
  // Closes the palette, then runs the selected match, or the first; without matches nothing
  // happens and the palette stays open.
  void executeSelected();
  // A click on the row of `id`: closes the palette, then runs that command as a click does. False
  // when no listed command has that id.
  bool execute(std::string_view id);

 private:
  void cycleAppearance() const;
  void run(const CommandItem& item, CommandTrigger trigger);

  Environment environment_;
  std::string query_;
  std::optional<std::string> selectedID_;
};

}  // namespace corvane
