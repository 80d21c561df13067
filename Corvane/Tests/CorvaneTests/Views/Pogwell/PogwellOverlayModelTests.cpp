/*
 * Checks the overlay model that ties together the pet, its chat, the popups and the menus. Stored
 * preferences, posted notifications, window visibility and direct calls go in; what comes out is
 * read from the recorded pet calls, the model's signals, its geometry and the drag keys written
 * back to the preferences. The fixture's makeModel() forgets the calls made during setup, and
 * takePetCalls() empties the list, so each comparison covers just the steps since the last look.
 * Expected geometry starts from an overlay of 960 by 760 with a dock inset of 76, unless a test
 * resizes it.
 */
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include "Foundation/Identity/ShellNotifications.hpp"
#include "PogwellOverlayFixture.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"
#include "Views/Window/MainWindowVisibilityObserver.hpp"

namespace corvane {
namespace {

using PogwellOverlayModelTests = testing::PogwellOverlayFixture;
using Calls = std::vector<std::string>;

// 80.64 wide and 106.56 high; the limits expected below are derived from these.
constexpr double petWidth = 1.12 * 72;
constexpr double petHeight = 1.48 * 72;

TEST_F(PogwellOverlayModelTests, FirstPlacementAndClampWriteBothKeys) {
  struct Case {
    const char* name;
    std::optional<QPointF> stored;
    QSizeF overlay;
    QPointF expected;
  };
  // Offsets count from the bottom right corner, negative to the left and up. The reach is the
  // overlay less the pet and a margin of 12 on both sides: 960 - 80.64 - 24 gives -855.36, and 760
  // - 106.56 - 24 gives -629.44.
  const double farX = -(960 - petWidth - 24);
  const double farY = -(760 - petHeight - 24);
  // An offset of (0, 0) is treated like missing keys and raised to -76, whereas (40, 30) is
  // clamped to (0, 0) and stays there. An axis without room falls back to 0 by itself: 100 - 80.64
  // - 24 is below zero, so x becomes 0 while y keeps its -200.
  for (const Case& c : {
           Case{"no keys: raised by the dock inset", std::nullopt, {960, 760}, {0, -76}},
           Case{"back at the corner: raised again", QPointF(0, 0), {960, 760}, {0, -76}},
           Case{"written on a larger screen", QPointF(-5000, -5000), {960, 760}, {farX, farY}},
           Case{"right of and below the corner", QPointF(40, 30), {960, 760}, {0, 0}},
           Case{"an overlay too small on both axes", std::nullopt, {100, 120}, {0, 0}},
           Case{"too narrow only", QPointF(-50, -200), {100, 760}, {0, -200}},
       }) {
    (void)defaults.remove("pet.drag.x");
    (void)defaults.remove("pet.drag.y");
    if (c.stored) {
      (void)defaults.set("pet.drag.x", c.stored->x());
      (void)defaults.set("pet.drag.y", c.stored->y());
    }
    // makeModel() sets a size of its own before the case's size is applied, so the keys are
    // written again afterwards to give the placement the case's exact input.
    auto model = makeModel();
    model->setOverlaySize(c.overlay);
    if (c.stored) {  // The resize may have clamped them already.
      (void)defaults.set("pet.drag.x", c.stored->x());
      (void)defaults.set("pet.drag.y", c.stored->y());
    } else {
      (void)defaults.remove("pet.drag.x");
      (void)defaults.remove("pet.drag.y");
    }
    model->petLayerAppeared();
    EXPECT_DOUBLE_EQ(keys().x(), c.expected.x()) << c.name;
    EXPECT_DOUBLE_EQ(keys().y(), c.expected.y()) << c.name;
  }
}

TEST_F(PogwellOverlayModelTests, TheDockedPetSitsAtTheMarginsAboveTheInset) {
  auto model = makeModel();
  model->petLayerAppeared();
  // Right edge at 948 and bottom edge at 672: the inset comes on top of the margin.
  const QRectF frame = model->petFrame();
  EXPECT_NEAR(frame.x() + frame.width(), 960 - 12, 1e-9);
  EXPECT_NEAR(frame.y() + frame.height(), 760 - 12 - 76, 1e-9);
  EXPECT_DOUBLE_EQ(frame.width(), petWidth);
  EXPECT_DOUBLE_EQ(frame.height(), petHeight);
}

TEST_F(PogwellOverlayModelTests, DragsStopAtTheMarginsAndSaveOnlyAtTheEnd) {
  auto model = makeModel();
  model->petLayerAppeared();

  // The drag is added to the saved offset: (0, -76) and (-3000, 20) make (-3000, -56), and x is
  // then clamped to -855.36. The left edge is 960 - 12 - 80.64 - 855.36 = 12.
  model->applyLiveDrag({-3000, 20});
  EXPECT_EQ(keys(), QPointF(0, -76)) << "nothing is written during the drag";
  EXPECT_DOUBLE_EQ(model->petFrame().left(), 12) << "the pet stops at the left margin";
  EXPECT_DOUBLE_EQ(model->petFrame().bottom(), 760 - 12 - 56);

  // Takes the whole translation since the start, not the last step. The live part must return to
  // zero once it is saved, or it would be added to the frame twice.
  model->endDrag({-3000, 20});
  EXPECT_EQ(keys(), QPointF(-(960 - petWidth - 24), -56)) << "the clamped offset is saved";
  EXPECT_EQ(model->liveDrag(), QSizeF(0, 0));

  // The new limits are -(400 - 80.64 - 24) = -295.36 for x and -169.44 for y, so x is pulled in
  // and -56 stays.
  model->setOverlaySize({400, 300});
  const QPointF shrunk = keys();
  EXPECT_DOUBLE_EQ(shrunk.x(), -(400 - petWidth - 24));
  EXPECT_DOUBLE_EQ(shrunk.y(), -56) << "still inside";
  // A height of 120 leaves no room for 106.56 and the margins. The clamped 0 replaces the stored
  // -56, which is why the larger sizes below can't bring it back.
  model->setOverlaySize({400, 120});
  EXPECT_EQ(keys().y(), 0) << "too low for the pet";
  model->setOverlaySize({400, 300});
  EXPECT_EQ(keys(), QPointF(shrunk.x(), 0));
  model->setOverlaySize({960, 760});
  EXPECT_EQ(keys(), QPointF(shrunk.x(), 0)) << "enlarging does not move the pet back";

  // Back to the docked place above the inset, not to the bare corner.
  model->resetPosition();
  EXPECT_EQ(keys(), QPointF(0, -76));
}

// Cloud and off ask for a key, local only for a local model, and local first accepts either. A key
// of blanks counts as none, and a local model does not help in cloud or off.
TEST_F(PogwellOverlayModelTests, ThePetShowsByModeAndKey) {
  struct Case {
    const char* name;
    AISettings::Mode mode;
    const char* key;
    const char* localModel;
    bool shows;
  };
  for (const Case& c : {
           Case{"cloud with a key", AISettings::Mode::cloud, "k", "", true},
           Case{"cloud with a blank key", AISettings::Mode::cloud, " \n\t", "llama", false},
           Case{"off with a key: dimmed, not hidden", AISettings::Mode::off, "k", "", true},
           Case{"off without a key", AISettings::Mode::off, "", "llama", false},
           Case{"local first with a key", AISettings::Mode::localFirst, "k", "", true},
           Case{"local first with a local model", AISettings::Mode::localFirst, "", "llama", true},
           Case{"local first with neither", AISettings::Mode::localFirst, "", "", false},
           Case{"local only ignores the key", AISettings::Mode::localOnly, "k", "", false},
           Case{"local only with a local model", AISettings::Mode::localOnly, "", "llama", true},
       }) {
    settings.mode = c.mode;
    settings.apiKey = c.key;
    settings.localModel = c.localModel;
    settings.enabled = false;  // never consulted
    auto model = makeModel();
    EXPECT_EQ(model->shouldShowPet(), c.shows) << c.name;
  }
}

TEST_F(PogwellOverlayModelTests, RemovingTheKeyClosesTheChatAndStopsThePet) {
  auto model = makeModel();
  // Created before the chat is opened, so the count of 2 below is one request to open and one to
  // close.
  QSignalSpy requests(model.get(), &PogwellOverlayModel::openRequested);
  model->toggleChat();
  ASSERT_TRUE(model->isOpen());
  takePetCalls();

  // The changed setting takes effect through the notice, on which the model reads the settings
  // again.
  settings.apiKey = "";
  center.post(std::string(NotificationName::aiSettingsDidChange));
  EXPECT_FALSE(model->shouldShowPet());
  EXPECT_FALSE(model->isOpen());
  ASSERT_EQ(requests.count(), 2);
  EXPECT_FALSE(requests.last().at(0).toBool());
  const Calls calls = takePetCalls();
  ASSERT_FALSE(calls.empty());
  // Closing the chat may tell the pet something too, so only the last call is fixed: nothing may
  // follow the stop.
  EXPECT_EQ(calls.back(), "stop");

  settings.apiKey = "k";
  center.post(std::string(NotificationName::aiSettingsDidChange));
  EXPECT_TRUE(model->shouldShowPet());
  EXPECT_EQ(takePetCalls(), Calls{}) << "the pet layer's arrival starts it again, not the notice";
}

TEST_F(PogwellOverlayModelTests, ModeOffDimsAndTellsTheCoordinatorOnChangesOnly) {
  auto model = makeModel();
  QSignalSpy preferences(model.get(), &PogwellOverlayModel::preferencesChanged);
  ASSERT_FALSE(model->aiOff());

  // The calls are read right after set() returns, with no queue drained in between: the change
  // reaches the model within the call.
  ASSERT_TRUE(defaults.set("ai.mode", std::string("off")).hasValue());
  EXPECT_TRUE(model->aiOff());
  EXPECT_EQ(takePetCalls(), Calls{"aiOff"});
  EXPECT_EQ(preferences.count(), 1);

  ASSERT_TRUE(defaults.set("ai.mode", std::string("off")).hasValue());
  EXPECT_EQ(takePetCalls(), Calls{}) << "the same value again is no change";

  // Either key alone turns the AI off. Mode cloud lifts the first reason and gives "aiOn", then
  // ai.enabled = false brings in the second and gives "aiOff".
  ASSERT_TRUE(defaults.set("ai.mode", std::string("cloud")).hasValue());
  ASSERT_TRUE(defaults.set("ai.enabled", false).hasValue());
  EXPECT_TRUE(model->aiOff());
  EXPECT_EQ(takePetCalls(), (Calls{"aiOn", "aiOff"}));

  ASSERT_TRUE(defaults.set("pet.drag.x", -10.0).hasValue());
  EXPECT_EQ(takePetCalls(), Calls{}) << "other keys change nothing";
}

TEST_F(PogwellOverlayModelTests, AnAddressNoticeReachesThePetAndTheChatOnce) {
  auto model = makeModel();
  const std::string name(MonitorAIAssist::ipExitChangedNotification);
  // The payload's "line" is passed on as it is, to the pet as an announcement and to the chat as a
  // message.
  center.post(name, {{"line", std::string("Exit address changed to 203.0.113.9")}});
  EXPECT_EQ(takePetCalls(), Calls{"announce Exit address changed to 203.0.113.9"});
  const QList<PogwellChatMessage> messages = model->chat()->messages();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0].content, "Exit address changed to 203.0.113.9");

  // Neither payload has a usable text: the first holds a number under "line", the second lacks the
  // key. Both must leave the chat's list at one message as well.
  center.post(name, {{"line", 42}});
  center.post(name, {{"to", std::string("203.0.113.9")}});
  EXPECT_EQ(takePetCalls(), Calls{}) << "a missing line or one that is not text is ignored";
  EXPECT_EQ(model->chat()->messages().size(), 1);
}

TEST_F(PogwellOverlayModelTests, ALanguageChangeClearsTheBubbleAndRefreshesTheReport) {
  auto model = makeModel();
  QSignalSpy texts(model.get(), &PogwellOverlayModel::languageChanged);
  // The model reacts to a change of the stored value, so writing "en" a second time below must not
  // refresh the report again.
  ASSERT_TRUE(defaults.set("app.language", std::string("en")).hasValue());
  EXPECT_EQ(takePetCalls(), Calls{"clearBanter"});
  EXPECT_EQ(reportRefreshes, 1);
  EXPECT_EQ(texts.count(), 1);

  ASSERT_TRUE(defaults.set("app.language", std::string("en")).hasValue());
  EXPECT_EQ(reportRefreshes, 1) << "no change, no refresh";
}

TEST_F(PogwellOverlayModelTests, TheWindowsVisibilityStartsAndStopsThePet) {
  auto model = makeModel();
  // Reports made by hand first, to pin the mapping: false stops the pet and true starts it.
  model->windowVisibilityReported(false);
  model->windowVisibilityReported(true);
  EXPECT_EQ(takePetCalls(), (Calls{"stop", "start"}));

  // Only the overlay's own window is watched: another window's changes do nothing.
  QWindow main;
  QWindow other;
  MainWindowVisibilityObserver observer;
  observer.setMinimisationHidden(true);
  // The probe answers for exposure in place of the platform, and it names main alone, so that
  // windows shown elsewhere can't change the result.
  observer.setExposureProbe([&main](const QWindow& window) { return &window == &main; });
  QObject::connect(&observer, &MainWindowVisibilityObserver::visibilityReported, model.get(),
                   &PogwellOverlayModel::windowVisibilityReported);
  // Shown before the observer is attached, so that attaching reports a visible window and the pet
  // starts.
  main.show();
  observer.attach(&main);
  EXPECT_EQ(takePetCalls(), Calls{"start"});
  other.show();
  other.showMinimized();
  other.hide();
  // Repeated starts are tolerated here, and so is no call; a "stop" would mean that the other
  // window was mistaken for the main one.
  for (const std::string& call : takePetCalls()) {
    EXPECT_EQ(call, "start") << "the main window is still visible";
  }
  main.hide();
  const Calls calls = takePetCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back(), "stop");
}

TEST_F(PogwellOverlayModelTests, ThePetLayerRunsItsEightSteps) {
  // Set before the model exists, so that the sequence below contains "aiOff" without a change
  // during the test.
  ASSERT_TRUE(defaults.set("ai.enabled", false).hasValue());
  auto model = makeModel();
  model->setIsOpen(true);
  takePetCalls();
  model->petLayerAppeared();
  // The order matters: the pet is started, then told the state it may have missed while its layer
  // was away. The placement writes the drag keys and makes no call, so it leaves no entry here.
  EXPECT_EQ(takePetCalls(), (Calls{"start", "chatOpen", "clearBanter", "refresh", "aiOff",
                                   "notSending", "refresh"}));
  model->petLayerLeft();
  EXPECT_EQ(takePetCalls(), Calls{"stop"});
}

TEST_F(PogwellOverlayModelTests, TheChatMovesBetweenClosedCollapsedAndOpen) {
  // One model runs through all the steps, so each starts from the state the one before it left;
  // reordering them changes what they test.
  auto model = makeModel();
  QSignalSpy requests(model.get(), &PogwellOverlayModel::openRequested);
  struct Step {
    const char* name;
    // A pointer to a member function, so that a step can name the slot it calls.
    void (PogwellOverlayModel::*move)();
    bool open;
    bool pill;
  };
  for (const Step& s : {
           Step{"click on the pet opens", &PogwellOverlayModel::toggleChat, true, false},
           Step{"collapse shows the pill", &PogwellOverlayModel::collapseChat, false, true},
           Step{"the pill's click opens", &PogwellOverlayModel::openChat, true, false},
           Step{"open chat never closes", &PogwellOverlayModel::openChat, true, false},
           Step{"close leaves only the pet", &PogwellOverlayModel::closeChat, false, false},
           Step{"collapse again", &PogwellOverlayModel::collapseChat, false, true},
           Step{"a click on the pet opens from the pill", &PogwellOverlayModel::toggleChat, true,
                false},
           Step{"and closes", &PogwellOverlayModel::toggleChat, false, false},
       }) {
    (model.get()->*s.move)();
    EXPECT_EQ(model->isOpen(), s.open) << s.name;
    EXPECT_EQ(model->showPill(), s.pill) << s.name;
    // The last request must agree with isOpen(), since whoever listens to the signal learns of the
    // new state from it.
    EXPECT_EQ(requests.last().at(0).toBool(), s.open) << s.name;
  }

  // The navigator opening the chat leaves the pill as it was; the panel takes precedence.
  model->collapseChat();
  // Sets the open state alone, unlike openChat(), which also takes the pill away. Both flags are
  // then true, and popupKind() settles it for the panel.
  model->setIsOpen(true);
  EXPECT_TRUE(model->showPill());
  EXPECT_EQ(PogwellOverlayModel::popupKind(model->isOpen(), model->showPill(), true), "panel");
}

TEST_F(PogwellOverlayModelTests, AtMostOnePopupShows) {
  struct Case {
    bool open, pill, line;
    const char* shows;
  };
  // All eight combinations: the panel wins over the pill, and the pill over the bubble's line.
  for (const Case& c : {
           Case{false, false, false, ""},
           Case{false, false, true, "bubble"},
           Case{false, true, false, "pill"},
           Case{false, true, true, "pill"},
           Case{true, false, false, "panel"},
           Case{true, false, true, "panel"},
           Case{true, true, false, "panel"},
           Case{true, true, true, "panel"},
       }) {
    EXPECT_EQ(PogwellOverlayModel::popupKind(c.open, c.pill, c.line), c.shows)
        << c.open << c.pill << c.line;
  }
}

// The bubble is 160, 210 or 330 wide for windows of 300, 500 and 960, and its text has 28 less. A
// text that fits keeps its measured width on one line: 302 of 302. At 302.5 it no longer fits, so
// it gets the full 302 and up to six lines.
TEST_F(PogwellOverlayModelTests, TheBubbleFollowsTheWindowWidth) {
  struct Case {
    double window;
    double measured;
    double preferred;
    double textWidth;
    int lines;
  };
  for (const Case& c : {
           Case{960, 100, 330, 100, 1},
           Case{960, 302, 330, 302, 1},
           Case{960, 302.5, 330, 302, 6},
           Case{300, 120, 160, 120, 1},
           Case{300, 133, 160, 132, 6},
           Case{500, 900, 210, 182, 6},
       }) {
    auto model = makeModel();
    model->setOverlaySize({c.window, 700});
    EXPECT_DOUBLE_EQ(model->bubbleFrame().width(), c.preferred) << c.window;
    const PogwellOverlayRules::BubbleText text = model->bubbleText(c.measured);
    EXPECT_DOUBLE_EQ(text.width, c.textWidth) << c.window << " " << c.measured;
    EXPECT_EQ(text.lineLimit, c.lines) << c.window << " " << c.measured;
  }
}

// Writes an entry as item, title, on or off, and a tick if checked; a divider becomes
// "divider||off". It also checks on the way that the symbol agrees with the checked flag, so each
// call is a test of its own.
QStringList describe(const QList<PogwellMenuEntry>& entries) {
  QStringList lines;
  for (const PogwellMenuEntry& entry : entries) {
    EXPECT_EQ(entry.symbol, entry.checked ? "checkmark" : "") << entry.item.toStdString();
    lines << entry.item + "|" + entry.title + "|" + (entry.enabled ? "on" : "off") +
                 (entry.checked ? "|✓" : "");
  }
  return lines;
}

TEST_F(PogwellOverlayModelTests, ThePanelMenuFollowsTheState) {
  // These are the process-wide defaults, not the fixture's; the labels expected first are the
  // English ones.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  auto model = makeModel();
  EXPECT_EQ(model->intensityLabel(), "Std");
  // Headers, the model line and the divider can't be chosen. "Clear chat" is missing because the
  // chat has no messages yet.
  EXPECT_EQ(describe(model->panelMenu()),
            (QStringList{"header.intensity|Intensity|off",
                         "intensity.light|Light · Short answers, fewer suggestions|on",
                         "intensity.standard|Standard · Balanced answers and suggestions|on|✓",
                         "intensity.deep|Deep · Thinks longer, more suggestions|on",
                         "header.model|Model (edit in Settings)|off", "model|M|off", "divider||off",
                         "reset|Reset position|on"}));

  // The identifier is the one the menu entry carries, so the menu and the handler must use the
  // same strings.
  model->chooseMenuItem("intensity.deep");
  EXPECT_EQ(model->chat()->intensity(), "deep");
  EXPECT_EQ(model->intensityLabel(), "Deep");
  model->chat()->appendNotice("hello");
  QStringList menu = describe(model->panelMenu());
  EXPECT_EQ(menu.last(), "clear|Clear chat|on") << "offered once there are messages";
  EXPECT_TRUE(menu.contains("intensity.deep|Deep · Thinks longer, more suggestions|on|✓"));
  model->chooseMenuItem("clear");
  EXPECT_TRUE(model->chat()->messages().isEmpty());

  // The menu asks the environment for the language each time it is built, so no new model is
  // needed. The standard defaults still say "en", which shows that these titles do not come from
  // there.
  language = AppLanguage::chinese;
  settings.apiKey = "";
  // Makes the chat take in the emptied key; without an endpoint the model line shows a placeholder
  // text instead of the name "M".
  model->chat()->reloadSettings();
  menu = describe(model->panelMenu());
  EXPECT_TRUE(menu.contains("header.intensity|强度|off"));
  EXPECT_TRUE(menu.contains("header.model|模型（设置里改）|off"));
  EXPECT_TRUE(menu.contains("model|未配置|off")) << "no endpoint";
  EXPECT_EQ(menu.last(), "reset|位置复位|on");
  EXPECT_EQ(model->texts().minimizeChat, "收起对话");
}

TEST_F(PogwellOverlayModelTests, ThePetMenuOpensTheChatAndKeepsItOpen) {
  auto model = makeModel();
  language = AppLanguage::english;
  const QList<PogwellPetMenuEntry> menu = model->petMenu();
  ASSERT_EQ(menu.size(), 3);
  EXPECT_EQ(menu[0].title, "Open chat");
  EXPECT_EQ(menu[1].title, "Reset position");
  EXPECT_EQ(menu[2].item, "settings");
  // Chosen twice on purpose: a toggle behind this entry would close the chat again.
  model->chooseMenuItem("open");
  model->chooseMenuItem("open");
  EXPECT_TRUE(model->isOpen());
}

TEST_F(PogwellOverlayModelTests, SendingIsMirroredIntoThePet) {
  auto model = makeModel();
  model->chat()->setIncludeMonitorContext(false);
  model->chat()->setInput("hello");
  model->chat()->send();
  // Runs the work that send() queued, so that the fake client holds a request, number 0, to be
  // answered below.
  queue.drain();
  ASSERT_TRUE(model->chat()->isSending());
  // Each change of the sending state reaches the pet as the new state and then a refresh, so the
  // refresh already sees it.
  EXPECT_EQ(takePetCalls(), (Calls{"sending", "refresh"}));
  client.reply(0, "Hi.", {});
  queue.drain();
  EXPECT_EQ(takePetCalls(), (Calls{"notSending", "refresh"}));
}

}  // namespace
}  // namespace corvane
