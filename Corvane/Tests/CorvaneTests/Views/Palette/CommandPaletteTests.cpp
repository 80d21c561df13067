// The command palette's catalogue, matching, sections, selection and execution, over a navigator,
// notifications and preferences of the test's own.
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Views/Palette/CommandPalette.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Runs the palette against a navigator, a notification centre, defaults and callbacks owned by the
// fixture, and records what reaches them as strings in `events`, so that one list shows both which
// effects happened and in what order. makePalette() connects the palette to these, while SetUp()
// adds observers that log refresh notifications and changes of route or monitor tab. Tests clear
// `events` before each step they check. ids() reduces commands to their identifiers, so whole
// lists can be compared by content and order.
std::vector<std::string> ids(const std::vector<CommandItem>& items) {
  std::vector<std::string> result;
  for (const CommandItem& item : items) {
    result.push_back(item.id);
  }
  return result;
}

class CommandPaletteTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language goes into the shared defaults; the fixture's own `defaults` serves the
    // appearance choice.
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
    refreshObserver =
        notifications.addObserver("Corvane.RefreshCurrentRoute",
                                  [this](const Notification&) { events.push_back("refresh"); });
    // The handler is told only which property changed and reads the value back from the navigator,
    // so the new value must be stored before the signal goes out. Other properties are not logged.
    routeObserver = navigator.changed().connect([this](AppNavigator::Property property) {
      if (property == AppNavigator::Property::route) {
        events.push_back("route " + std::string(rawValue(navigator.route())));
      } else if (property == AppNavigator::Property::monitorTab) {
        events.push_back("tab " + std::string(rawValue(navigator.monitorTab())));
      }
    });
  }

  CommandPalette makePalette() {
    return CommandPalette(
        {.navigator = &navigator,
         .notifications = &notifications,
         .defaults = &defaults,
         .websiteURL = [this] { return websiteURL; },
         .openURL = [this](const std::string& url) { events.push_back("open " + url); },
         .replayGuide = [this] { events.push_back("guide"); },
         .toggleStatusPanel =
             [this](CommandTrigger trigger) {
               events.push_back(trigger == CommandTrigger::pointer ? "panel at pointer"
                                                                   : "panel at window");
             },
         .close = [this] { events.push_back("close"); }});
  }

  // Builds a new palette for each query, so no earlier query or selection can affect the result.
  std::vector<std::string> matches(std::string query) {
    CommandPalette palette = makePalette();
    palette.setQuery(std::move(query));
    return ids(palette.filteredItems());
  }

  testing::TemporaryDirectory root;
  NotificationCenter notifications;
  // Constructed from `root` and `notifications`, so it must stay declared after both.
  UserDefaults defaults{root / "defaults.json", notifications};
  AppNavigator navigator;
  std::string websiteURL;
  std::vector<std::string> events;
  // The two connections are declared last and therefore destroyed first, while the notification
  // centre, the navigator and the event list their handlers use still exist.
  Connection refreshObserver;
  Connection routeObserver;
};

// The order matters: these lists are compared element by element with the catalogue.
const std::vector<std::string> pageIDs = {"route.diagnostic", "route.cleanup",  "route.aiTools",
                                          "route.diskMap",    "route.software", "route.monitor",
                                          "route.settings"};
const std::vector<std::string> monitorIDs = {
    "monitor.dashboard", "monitor.cpu",     "monitor.gpu",     "monitor.ram",
    "monitor.disk",      "monitor.sensors", "monitor.network", "monitor.history"};

TEST_F(CommandPaletteTests, CatalogueListsTwentyOneCommandsWithAWebSiteAndTwentyWithout) {
  std::vector<std::string> all = pageIDs;
  all.insert(all.end(), monitorIDs.begin(), monitorIDs.end());
  std::vector<std::string> withSite = all;
  // Six actions on top of seven pages and eight monitor tabs make 21 commands, or 20 once the web
  // site is erased below.
  for (const char* id : {"action.refresh", "action.vavavo", "action.guide", "action.statusPanel",
                         "action.website", "action.appearance"}) {
    withSite.push_back(id);
  }
  std::vector<std::string> withoutSite = withSite;
  std::erase(withoutSite, "action.website");

  CommandPalette palette = makePalette();
  EXPECT_THAT(ids(palette.allItems()), ElementsAreArray(withoutSite));
  // The same palette is asked again after this change, so it must fetch the address on each
  // listing and not keep the one from its construction. An empty address leaves the command out.
  websiteURL = "https://corvane.example.org/corvane/";
  const std::vector<CommandItem> items = palette.allItems();
  EXPECT_THAT(ids(items), ElementsAreArray(withSite));

  std::vector<std::string> rows;
  for (const CommandItem& item : items) {
    // A missing subtitle or shortcut becomes "-", so the table also pins which commands have none.
    rows.push_back(item.title + "|" + item.subtitle.value_or("-") + "|" + item.systemImage + "|" +
                   item.shortcut.value_or("-"));
  }
  // The web site's subtitle is its address without the scheme, and the appearance reads System
  // because nothing is stored yet.
  EXPECT_THAT(
      rows,
      ElementsAre(
          "Health|-|stethoscope|Ctrl+1", "Cleanup|-|trash.fill|Ctrl+2",
          "AI Tools|-|sparkles.rectangle.stack|Ctrl+3", "Disk Map|-|chart.bar.xaxis|Ctrl+4",
          "Software|-|square.grid.2x2.fill|Ctrl+5",
          "Monitor|-|gauge.with.dots.needle.67percent|Ctrl+6", "Settings|-|gearshape.fill|Ctrl+,",
          "Monitor · Overview|-|square.grid.2x2|-", "Monitor · CPU|-|cpu|-",
          "Monitor · GPU|-|display|-", "Monitor · Memory|-|memorychip|-",
          "Monitor · Disk|-|internaldrive|-", "Monitor · Sensors|-|thermometer.medium|-",
          "Monitor · Network|-|network|-", "Monitor · History|-|clock.arrow.circlepath|-",
          "Refresh Page|-|arrow.clockwise|Ctrl+R", "Show or Hide Assistant|-|sparkles|Ctrl+Shift+M",
          "Usage Guide|-|questionmark.circle|-",
          "Status Panel|-|gauge.with.dots.needle.50percent|-",
          "Corvane Website|corvane.example.org/corvane/|globe|-",
          "Switch Appearance|System|circle.lefthalf.filled|-"));

  std::vector<std::string> sections;
  for (const CommandSection& section : palette.groupedSections()) {
    sections.push_back(std::string(rawValue(section.group)) + " " +
                       std::to_string(section.items.size()));
  }
  // No query is set, so the sections together hold all 21 commands.
  EXPECT_THAT(sections, ElementsAre("navigate 7", "monitor 8", "actions 6"));
}

TEST_F(CommandPaletteTests, QueriesMatchTitlesSubtitlesAndKeywordsInCatalogueOrder) {
  websiteURL = "https://corvane.example.org/corvane/";
  // The eight tabs match as well because each of their titles begins with "Monitor · ".
  std::vector<std::string> monitorMatches = {"route.monitor"};
  monitorMatches.insert(monitorMatches.end(), monitorIDs.begin(), monitorIDs.end());
  // "Ctrl+1" and "route.cleanup" find nothing, so neither shortcuts nor identifiers are searched.
  // "  DARK " shows that outer blanks and case are ignored; it matches through a keyword, as
  // neither the title nor the subtitle of the appearance command contains it.
  const struct {
    std::string query;
    std::vector<std::string> expected;
  } cases[] = {
      {"", {}},
      {"  \n ", {}},
      {"  DARK ", {"action.appearance"}},
      {"扫描", {"action.refresh"}},
      {"tovik", {"action.vavavo"}},
      {"托盘", {"action.statusPanel"}},
      {"corvane", {"action.website"}},
      {"example.org", {"action.website"}},
      {"monitor", monitorMatches},
      {"disk", {"route.diskMap", "monitor.disk"}},
      {"diskmap", {"route.diskMap"}},
      {"Ctrl+1", {}},
      {"route.cleanup", {}},
      {"monitor · cpu", {"monitor.cpu"}},
      {"zzz", {}},
  };
  for (const auto& [query, expected] : cases) {
    // A blank query lists the whole catalogue, so the empty expectation in those two rows is not
    // used; only the count is checked.
    if (query.find_first_not_of(" \n") == std::string::npos) {
      EXPECT_EQ(matches(query).size(), 21U) << "'" << query << "'";
    } else {
      EXPECT_THAT(matches(query), ElementsAreArray(expected)) << "'" << query << "'";
    }
  }
}

TEST_F(CommandPaletteTests, MatchingFoldsCaseAndCanonicalEquivalence) {
  const std::string precomposed = "\xC3\xA9";       // é
  const std::string decomposed = "e\xCC\x81";       // e + combining acute
  const std::string upperDecomposed = "E\xCC\x81";  // É written with a combining accent
  const std::vector<CommandItem> items = {
      {.id = "a", .title = "Caf" + precomposed},
      {.id = "b", .title = "Caf" + decomposed},
      {.id = "c", .title = "Cafe"},
      {.id = "d", .title = "Other", .keywords = {"caf" + precomposed + "s"}},
  };
  // All three spellings must find both forms of the accented title, and "d" through its keyword,
  // where the needle is only the beginning of a longer word.
  for (const std::string& needle : {precomposed, decomposed, upperDecomposed}) {
    EXPECT_THAT(ids(CommandPalette::matching(items, "CAF" + needle)), ElementsAre("a", "b", "d"));
  }
  // Diacritics are not folded away.
  EXPECT_THAT(ids(CommandPalette::matching(items, "cafe")), ElementsAre("c"));
}

TEST_F(CommandPaletteTests, SelectionMovesAndWrapsWithinTheMatches) {
  CommandPalette palette = makePalette();
  palette.selectFirst();
  EXPECT_EQ(palette.selectedID(), "route.diagnostic");
  palette.moveSelection(-1);
  // One step back from the first command wraps to the last, and the step forward below wraps round
  // again.
  EXPECT_EQ(palette.selectedID(), "action.appearance");
  palette.moveSelection(1);
  EXPECT_EQ(palette.selectedID(), "route.diagnostic");
  // Six steps from the first command reach the seventh, the last of the pages.
  for (int press = 0; press < 6; ++press) {
    palette.moveSelection(1);
  }
  EXPECT_EQ(palette.selectedID(), "route.settings");

  // One match: both directions keep it.
  palette.setQuery("tovik");
  // Setting the query has already selected the match; no call to selectFirst() is needed.
  EXPECT_EQ(palette.selectedID(), "action.vavavo");
  palette.moveSelection(1);
  EXPECT_EQ(palette.selectedID(), "action.vavavo");
  palette.moveSelection(-1);
  EXPECT_EQ(palette.selectedID(), "action.vavavo");

  // No match: the selection is cleared, and stays cleared.
  palette.setQuery("zzz");
  EXPECT_EQ(palette.selectedID(), std::nullopt);
  palette.moveSelection(1);
  EXPECT_EQ(palette.selectedID(), std::nullopt);

  // Matches again, with nothing selected: the first is taken whatever the delta.
  palette.setQuery("disk");
  // The query change itself fills the empty selection, so the move below starts from this first
  // match and lands on the second.
  EXPECT_EQ(palette.selectedID(), "route.diskMap");
  palette.moveSelection(1);
  EXPECT_EQ(palette.selectedID(), "monitor.disk");
}

TEST_F(CommandPaletteTests, SelectionStaysAcrossAQueryChangeWhileItStillMatches) {
  CommandPalette palette = makePalette();
  palette.setQuery("disk");
  palette.moveSelection(1);
  ASSERT_EQ(palette.selectedID(), "monitor.disk");
  // Still a match though no longer first or at the same place.
  palette.setQuery("");
  // The selection follows the identifier, not the position: monitor.disk is second among the
  // "disk" matches, twelfth in the full catalogue and sixth among the "monitor" matches.
  EXPECT_EQ(palette.selectedID(), "monitor.disk");
  palette.setQuery("monitor");
  EXPECT_EQ(palette.selectedID(), "monitor.disk");
  // Dropped from the matches: the first remaining match.
  palette.setQuery("cpu");
  EXPECT_EQ(palette.selectedID(), "monitor.cpu");
}

TEST_F(CommandPaletteTests, ExecutingClosesFirstThenRuns) {
  CommandPalette palette = makePalette();
  // Starts on another page so that going to the monitor is a real change of route; the clear then
  // drops whatever this call logged.
  navigator.setRoute(AppRoute::cleanup);
  events.clear();
  palette.setQuery("sensors");
  palette.executeSelected();
  // The tab is set before the route, so the wanted tab is already in place when the route change
  // is announced.
  EXPECT_THAT(events, ElementsAre("close", "tab sensors", "route monitor"));

  events.clear();
  palette.setQuery("refresh");
  palette.executeSelected();
  EXPECT_THAT(events, ElementsAre("close", "refresh"));

  events.clear();
  palette.setQuery("vavavo");
  palette.executeSelected();
  // Opening the assistant changes neither route nor tab, so it leaves no event and is read from
  // the navigator instead.
  EXPECT_THAT(events, ElementsAre("close"));
  EXPECT_TRUE(navigator.assistantPanelOpen());

  events.clear();
  EXPECT_TRUE(palette.execute("action.guide"));
  EXPECT_THAT(events, ElementsAre("close", "guide"));

  // The status panel opens under the pointer for a click, at the window for Return.
  events.clear();
  EXPECT_TRUE(palette.execute("action.statusPanel"));
  palette.setQuery("status panel");
  palette.executeSelected();
  EXPECT_THAT(events, ElementsAre("close", "panel at pointer", "close", "panel at window"));

  // A click runs the clicked command, whatever is selected.
  events.clear();
  palette.setQuery("");
  EXPECT_TRUE(palette.execute("route.settings"));
  EXPECT_THAT(events, ElementsAre("close", "route settings"));

  // The web site is offered only while known, and opens its full address.
  events.clear();
  // With no address the command is not in the catalogue and execute() returns false. That it does
  // not close the palette either shows in the list below, which holds a single "close".
  EXPECT_FALSE(palette.execute("action.website"));
  websiteURL = "https://corvane.example.org/corvane/";
  EXPECT_TRUE(palette.execute("action.website"));
  EXPECT_THAT(events, ElementsAre("close", "open https://corvane.example.org/corvane/"));

  // Nothing matches: nothing runs and the palette stays open.
  events.clear();
  palette.setQuery("zzz");
  palette.executeSelected();
  EXPECT_TRUE(events.empty());
}

TEST_F(CommandPaletteTests, AppearanceCommandCyclesTheStoredChoice) {
  CommandPalette palette = makePalette();
  // Relies on the appearance command being last in the catalogue, with or without the web site.
  // The items are fetched on each call, so the subtitle reflects the value stored at that moment.
  const auto subtitle = [&palette] {
    const std::vector<CommandItem> items = palette.allItems();
    return items.back().subtitle.value_or("");
  };
  // The cycle runs system, light, dark and back to system. A missing value and an unknown one such
  // as "sepia" both count as System, so the next choice is light.
  const struct {
    std::optional<std::string> stored;
    std::string subtitle;
    std::string next;
  } cases[] = {
      {std::nullopt, "System", "light"}, {"system", "System", "light"}, {"light", "Light", "dark"},
      {"dark", "Dark", "system"},        {"sepia", "System", "light"},
  };
  for (const auto& [stored, expectedSubtitle, next] : cases) {
    if (stored) {
      ASSERT_TRUE(defaults.set("app.appearance", *stored).hasValue());
    } else {
      (void)defaults.remove("app.appearance");
    }
    EXPECT_EQ(subtitle(), expectedSubtitle) << stored.value_or("(none)");
    ASSERT_TRUE(palette.execute("action.appearance"));
    // Reads the result from the defaults, since the command's effect is the stored value; a
    // missing value would show as an empty string.
    EXPECT_EQ(defaults.string("app.appearance").valueOr(std::string()), next)
        << stored.value_or("(none)");
  }
}

}  // namespace
}  // namespace corvane
