/*
 * Builds the palette's commands, filters them by the query, tracks the selection and runs the
 * chosen command. allItems() is the single source: the filter, the sections, the selection moves
 * and both ways of running a command start from a freshly built list, so titles and subtitles
 * reflect the state at the time of the call. Between calls the palette keeps only its environment,
 * the query and the selected id. The selection is an id rather than a position because the lists
 * are rebuilt each time.
 */
#include "Views/Palette/CommandPalette.hpp"

#include <algorithm>
#include <utility>

#include <PlatformKit/Text.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Theme/AppAppearance.hpp"
#include "Services/Navigation/MainShellCommands.hpp"

namespace corvane {
namespace {

// The last route leaves the switch and shares the final return, so the function returns a symbol
// for any value. Without a default case, a compiler that warns about unhandled enumerators can
// point out a new route here.
std::string_view systemImage(AppRoute route) {
  switch (route) {
    case AppRoute::diagnostic:
      return "stethoscope";
    case AppRoute::cleanup:
      return "trash.fill";
    case AppRoute::aiTools:
      return "sparkles.rectangle.stack";
    case AppRoute::diskMap:
      return "chart.bar.xaxis";
    case AppRoute::software:
      return "square.grid.2x2.fill";
    case AppRoute::monitor:
      return "gauge.with.dots.needle.67percent";
    case AppRoute::settings:
      break;
  }
  return "gearshape.fill";
}

// Built like the route version: the history tab falls through to the final return.
std::string_view systemImage(MonitorTab tab) {
  switch (tab) {
    case MonitorTab::dashboard:
      return "square.grid.2x2";
    case MonitorTab::cpu:
      return "cpu";
    case MonitorTab::gpu:
      return "display";
    case MonitorTab::ram:
      return "memorychip";
    case MonitorTab::disk:
      return "internaldrive";
    case MonitorTab::sensors:
      return "thermometer.medium";
    case MonitorTab::network:
      return "network";
    case MonitorTab::history:
      break;
  }
  return "clock.arrow.circlepath";
}

// The web site's address as the subtitle shows it: without its scheme.
std::string withoutScheme(std::string_view url) {
  // Skips the three characters of the first "://" and what precedes them; text without that
  // separator comes back whole.
  const std::size_t separator = url.find("://");
  return std::string(separator == std::string_view::npos ? url : url.substr(separator + 3));
}

// What matching compares: lower-cased, then canonically composed, so "É" finds "é" whether
// either is written precomposed or with a combining accent.
std::string folded(std::string_view text) {
  return Text::canonicallyComposed(Text::lowercased(text));
}

// `needle` must already be folded, since only the fields are folded here. It has to occur as one
// unbroken piece within a single field, so words spread over the title and a keyword do not match
// together.
bool matches(const CommandItem& item, const std::string& needle) {
  const auto contains = [&needle](std::string_view field) {
    return folded(field).find(needle) != std::string::npos;
  };
  return contains(item.title) || (item.subtitle && contains(*item.subtitle)) ||
         std::any_of(item.keywords.begin(), item.keywords.end(), contains);
}

}  // namespace

// Returns a localization key, not the text; the caller still has to look it up.
std::string_view titleKey(CommandItem::Group group) {
  switch (group) {
    case CommandItem::Group::navigate:
      return textKey("palette.group.navigate");
    case CommandItem::Group::monitor:
      return textKey("palette.group.monitor");
    case CommandItem::Group::actions:
      break;
  }
  return textKey("palette.group.actions");
}

CommandPalette::CommandPalette(Environment environment) : environment_(std::move(environment)) {}

// Items are added group by group in the order of the sections. The selection walks this flat list
// while groupedSections() shows it by group, so a new item belongs beside the others of its group,
// or the selection would jump between sections. The actions hold copies of the environment's
// pointers and functions, and what the pointers refer to must still exist when an action runs.
std::vector<CommandItem> CommandPalette::allItems() const {
  AppNavigator* navigator = environment_.navigator;
  std::vector<CommandItem> items;
  for (std::size_t index = 0; index < pageOrder.size(); ++index) {
    const AppRoute route = pageOrder[index];
    const std::string raw(rawValue(route));
    // The shortcut follows the page's position, so index 0 gives "Ctrl+1"; settings gets "Ctrl+,"
    // wherever it stands. The raw value among the keywords lets a page be found by it in any
    // interface language.
    items.push_back({.id = "route." + raw,
                     .group = CommandItem::Group::navigate,
                     .title = title(route),
                     .systemImage = std::string(systemImage(route)),
                     .shortcut = route == AppRoute::settings ? std::string("Ctrl+,")
                                                             : "Ctrl+" + std::to_string(index + 1),
                     .keywords = {raw, title(route)},
                     .perform = [navigator, route] { navigator->setRoute(route); }});
  }
  const std::string monitorTitle = L10n::string("route.monitor");
  for (const MonitorTab tab : allCases<MonitorTab>()) {
    const std::string raw(rawValue(tab));
    items.push_back({.id = "monitor." + raw,
                     .group = CommandItem::Group::monitor,
                     .title = monitorTitle + " · " + title(tab),
                     .systemImage = std::string(systemImage(tab)),
                     .keywords = {"monitor", "监控", raw, title(tab)},
                     .perform = [navigator, tab] {
                       // The tab is set before the route, so it is already chosen when the monitor
                       // page is asked for.
                       navigator->setMonitorTab(tab);
                       navigator->setRoute(AppRoute::monitor);
                     }});
  }
  items.push_back({.id = "action.refresh",
                   .group = CommandItem::Group::actions,
                   .title = L10n::string("menu.refresh_page"),
                   .systemImage = "arrow.clockwise",
                   .shortcut = "Ctrl+R",
                   .keywords = {"refresh", "rescan", "scan", "刷新", "重扫", "扫描"},
                   .perform = [notifications = environment_.notifications] {
                     // Only announces the request; the refreshing is up to whoever observes the
                     // notification.
                     notifications->post(std::string(refreshCurrentRouteNotification));
                   }});
  items.push_back({.id = "action.vavavo",
                   .group = CommandItem::Group::actions,
                   .title = L10n::string("menu.toggle_vavavo"),
                   .systemImage = "sparkles",
                   .shortcut = "Ctrl+Shift+M",
                   .keywords = {"ai", "vavavo", "tovik", "chat", "助手", "对话"},
                   .perform = [navigator] {
                     // The open state is read when the command runs, not when the list is built,
                     // so it flips what is true at that moment.
                     navigator->setAssistantPanelOpen(!navigator->assistantPanelOpen());
                   }});
  items.push_back({.id = "action.guide",
                   .group = CommandItem::Group::actions,
                   .title = L10n::string("guide.menu"),
                   .systemImage = "questionmark.circle",
                   .keywords = {"guide", "help", "tutorial", "引导", "帮助"},
                   .perform = environment_.replayGuide});
  // Copied into a local so that both closures below own the function and do not depend on the
  // palette. They differ only in the trigger they report.
  const auto toggleStatusPanel = environment_.toggleStatusPanel;
  items.push_back(
      {.id = "action.statusPanel",
       .group = CommandItem::Group::actions,
       .title = L10n::string("menu.status_panel"),
       .systemImage = "gauge.with.dots.needle.50percent",
       .keywords = {"status", "panel", "tray", "menu bar", "状态", "面板", "托盘"},
       .perform = [toggleStatusPanel] { toggleStatusPanel(CommandTrigger::keyboard); },
       .performAtPointer = [toggleStatusPanel] { toggleStatusPanel(CommandTrigger::pointer); }});
  // As the Help menu does: a build without a web host has no web site to offer.
  if (const std::string url = environment_.websiteURL(); !url.empty()) {
    // The address is captured together with the subtitle made from it, so the command opens the
    // site that the row shows.
    items.push_back({.id = "action.website",
                     .group = CommandItem::Group::actions,
                     .title = L10n::string("settings.website"),
                     .subtitle = withoutScheme(url),
                     .systemImage = "globe",
                     .keywords = {"website", "official", "corvane", "官网", "官方网站", "介绍"},
                     .perform = [open = environment_.openURL, url] { open(url); }});
  }
  // Read on each build, so the subtitle names the current choice; with nothing stored it counts as
  // "system".
  const std::string stored =
      environment_.defaults->string(storedAppearanceKey).valueOr(std::string("system"));
  // This action captures the palette itself, so the item must not be run after the palette is
  // gone.
  items.push_back({.id = "action.appearance",
                   .group = CommandItem::Group::actions,
                   .title = L10n::string("palette.action.appearance"),
                   .subtitle = L10n::string(titleKey(appearanceFromStored(stored))),
                   .systemImage = "circle.lefthalf.filled",
                   .keywords = {"theme", "appearance", "dark", "light", "外观", "深色", "浅色"},
                   .perform = [this] { cycleAppearance(); }});
  return items;
}

// Takes the list by value and removes what does not match, so the order of the rest is kept. There
// is no ranking by how well an item matches.
std::vector<CommandItem> CommandPalette::matching(std::vector<CommandItem> items,
                                                  std::string_view query) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(query);
  // A query of nothing but whitespace counts as no query and returns the full list.
  if (trimmed.empty()) {
    return items;
  }
  const std::string needle = folded(trimmed);
  std::erase_if(items, [&needle](const CommandItem& item) { return !matches(item, needle); });
  return items;
}

std::vector<CommandItem> CommandPalette::filteredItems() const {
  return matching(allItems(), query_);
}

// Filters once and then picks out each group in turn, so the sections agree with one another. A
// group without matches gets no section and therefore no heading.
std::vector<CommandSection> CommandPalette::groupedSections() const {
  const std::vector<CommandItem> items = filteredItems();
  std::vector<CommandSection> sections;
  for (const CommandItem::Group group : allCases<CommandItem::Group>()) {
    CommandSection section{.group = group};
    std::copy_if(items.begin(), items.end(), std::back_inserter(section.items),
                 [group](const CommandItem& item) { return item.group == group; });
    if (!section.items.empty()) {
      sections.push_back(std::move(section));
    }
  }
  return sections;
}

// Keeps the selected command while it still matches, so typing more does not move the selection
// needlessly. Otherwise the first match is selected, or nothing when the list is empty.
void CommandPalette::setQuery(std::string query) {
  query_ = std::move(query);
  const std::vector<CommandItem> items = filteredItems();
  const bool kept =
      selectedID_ && std::any_of(items.begin(), items.end(),
                                 [this](const auto& item) { return item.id == *selectedID_; });
  if (!kept) {
    selectedID_ = items.empty() ? std::nullopt : std::optional(items.front().id);
  }
}

void CommandPalette::selectFirst() {
  const std::vector<CommandItem> items = filteredItems();
  selectedID_ = items.empty() ? std::nullopt : std::optional(items.front().id);
}

// Moves through the filtered list and wraps at both ends.
void CommandPalette::moveSelection(int delta) {
  const std::vector<CommandItem> items = filteredItems();
  if (items.empty()) {
    selectedID_.reset();
    return;
  }
  const auto selected = std::find_if(items.begin(), items.end(), [this](const auto& item) {
    return selectedID_ && item.id == *selectedID_;
  });
  // With no selection, or one the query has filtered out, the move lands on the first item
  // whatever `delta` is.
  if (selected == items.end()) {
    selectedID_ = items.front().id;
    return;
  }
  const auto count = static_cast<std::ptrdiff_t>(items.size());
  // The remainder of a negative number is negative or zero in C++, so `count` is added before the
  // second remainder. With 5 items, index 0 and delta -1 give (0 - 1 + 5) % 5 = 4; index 4 and
  // delta 7 give (4 + 2 + 5) % 5 = 1.
  const std::ptrdiff_t index = ((selected - items.begin()) + delta % count + count) % count;
  selectedID_ = items[static_cast<std::size_t>(index)].id;
}

// Falls back to the first match when the selection is missing or filtered out. With no matches it
// does nothing, and the palette stays open.
void CommandPalette::executeSelected() {
  const std::vector<CommandItem> items = filteredItems();
  if (items.empty()) {
    return;
  }
  const auto selected = std::find_if(items.begin(), items.end(), [this](const auto& item) {
    return selectedID_ && item.id == *selectedID_;
  });
  run(selected == items.end() ? items.front() : *selected, CommandTrigger::keyboard);
}

// Searches the full list, so a command is found even if the current query hides it. An unknown id
// returns false and leaves the palette open.
bool CommandPalette::execute(std::string_view id) {
  const std::vector<CommandItem> items = allItems();
  const auto found =
      std::find_if(items.begin(), items.end(), [id](const auto& item) { return item.id == id; });
  if (found == items.end()) {
    return false;
  }
  // Counts as a click, so the command's pointer action is used where it has one.
  run(*found, CommandTrigger::pointer);
  return true;
}

// `item` has to outlive close(); both callers pass an element of their own local list, which
// closing cannot touch.
void CommandPalette::run(const CommandItem& item, CommandTrigger trigger) {
  // Closes first, so the command acts with the palette already dismissed.
  environment_.close();
  if (trigger == CommandTrigger::pointer && item.performAtPointer) {
    item.performAtPointer();
  } else {
    item.perform();
  }
}

// Reads the stored choice again instead of using the one shown in the row, so the step starts from
// the current value even if it changed after the list was built.
void CommandPalette::cycleAppearance() const {
  const std::string stored =
      environment_.defaults->string(storedAppearanceKey).valueOr(std::string("system"));
  const AppAppearance next = nextAppearance(appearanceFromStored(stored));
  // The appearance controller follows the stored choice and applies it at once.
  (void)environment_.defaults->set(storedAppearanceKey, std::string(rawValue(next)));
}

}  // namespace corvane
