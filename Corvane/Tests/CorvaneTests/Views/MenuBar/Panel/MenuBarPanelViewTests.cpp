// The menu bar panel as the application shows it: drawn from a sample machine in both languages
// and appearances at the smallest and largest height (saved as snapshots/menubar-panel-*.png for
// people to look at), its window placed under the tray icon, navigating through the controller,
// its view state kept across a language change, and a process row's quit and copy.
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "App/ApplicationSetup.hpp"
#include "Foundation/Theme/AppAppearance.hpp"
#include "MenuBarPanelSample.hpp"
#include "Services/MenuBar/QuickMenuBarPanel.hpp"
#include "ShownTextAudit.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"
#include "Views/MenuBar/Panel/MenuBarPanelModel.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Checks the menu bar panel on three levels: the model's values over the sample snapshot, the
// arithmetic that places the panel, and the real window opened through the QML engine. The fixture
// builds each model from hand-made collaborators, so a test steers it by emitting on a signal,
// advancing a manual clock or changing the set of quittable pids, and reads the quits back from a
// list. Language and appearance are written to the standard user defaults, which outlast a test,
// so tests that change them put them back. Window effects are read after the event loop has been
// turned a few times.
void settle() {
  for (int turn = 0; turn < 5; ++turn) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
}

// The model's source holds the address of `published` and lambdas that capture `this`, so a model
// must not outlive its fixture. Each test keeps its model as a local, which ends before the
// members do.
class MenuBarPanelViewTests : public ::testing::Test {
 protected:
  std::unique_ptr<MenuBarPanelModel> makeModel() {
    return std::make_unique<MenuBarPanelModel>(MenuBarPanelModel::Source{
        .current = testing::menuBarPanelSample(),
        .snapshotChanged = &published,
        .clock = clock,
        .notifications = &NotificationCenter::shared(),
        .score =
            [](const MonitorSnapshot&) {
              // A constant score that ignores its snapshot keeps these tests independent of how
              // real scores are worked out.
              return MenuBarPanelModel::Score{72, {"cpu_high", "trash_warn"}};
            },
        .isSafeToQuit = [this](std::int64_t pid) { return quittable.contains(pid); },
        .quit = [this](const TovikAction& action) { quits.push_back(action); },
        .iconOf =
            [](std::int64_t pid) {
              return pid == 812 ? QStringLiteral("image://themeicon/firefox") : QString();
            }});
  }

  Signal<const MonitorSnapshot&> published;
  // Only Firefox's pid may be quit at first. The `isSafeToQuit` lambda looks into this set at each
  // call, so a pid inserted later counts without building a new model.
  std::set<std::int64_t> quittable{812};
  std::vector<TovikAction> quits;
  // Starts at the moment the sample's readings were taken and moves only when a test advances it.
  std::shared_ptr<ManualClock> clock =
      std::make_shared<ManualClock>(testing::liveReadingsSampleTime);
};

TEST_F(MenuBarPanelViewTests, DrawnInBothLanguagesAndAppearancesAtBothHeights) {
  UserDefaults& defaults = UserDefaults::standard();
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  const std::filesystem::path folder = CORVANE_SNAPSHOT_DIR;
  std::filesystem::create_directories(folder);
  // The sample machine's programs, processor, graphics and system.
  const QStringList sampleNames = {
      "Firefox",  "code",         "gnome-shell",   "corvane",
      "pipewire", "hidden sixth", "Core i7-8650U", "Intel UHD Graphics 620",
      "Debian 12"};
  // Two languages, two appearances and two heights give eight images. Both settings are stored
  // before the model and view of that round are built, and each round builds its own.
  for (const char* language : {"en", "zh-Hans"}) {
    ASSERT_TRUE(defaults.set("app.language", language).hasValue());
    for (const bool dark : {false, true}) {
      ASSERT_TRUE(defaults.set(storedAppearanceKey, dark ? "dark" : "light").hasValue());
      for (const int height : {360, 728}) {
        auto model = makeModel();
        QQuickWindow window;
        window.resize(360, height);
        QQmlComponent component(&engine);
        component.setData("import Corvane\nMenuBarPanelView {}", QUrl());
        // Initial properties are set before the component completes, so bindings do not first run
        // without a model. The view gets the height as well as the window, because `setParentItem`
        // below does not resize an item.
        std::unique_ptr<QObject> object(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue(model.get())},
             {QStringLiteral("height"), height}}));
        auto* view = qobject_cast<QQuickItem*>(object.get());
        // A QML error leaves no object, and the cast passes the null on, so the component's error
        // text is what explains the failure.
        ASSERT_NE(view, nullptr) << component.errorString().toStdString();
        view->setParentItem(window.contentItem());
        window.show();
        settle();
        const QImage image = window.grabWindow();
        ASSERT_FALSE(image.isNull());
        const std::string file = std::string("menubar-panel-") + language + "-" +
                                 std::to_string(height) + (dark ? "-dark.png" : "-light.png");
        EXPECT_TRUE(image.save(QString::fromStdString((folder / file).string()))) << file;
        // The problems are joined into one string and compared with the empty one, so a failure
        // prints each reported text instead of just a count.
        EXPECT_EQ(testing::ShownTextAudit::problems(window.contentItem(),
                                                    QString::fromLatin1(language), sampleNames)
                      .join('\n')
                      .toStdString(),
                  "")
            << file << ": texts not in the interface language";
        // The view goes while the window it is parented to and the model it reads are still alive.
        object.reset();
      }
    }
  }
  // Later tests in this process read the same defaults, so the loop's last values, zh-Hans and
  // dark, must not stay behind.
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  ASSERT_TRUE(defaults.set(storedAppearanceKey, "light").hasValue());
}

TEST_F(MenuBarPanelViewTests, ALanguageChangeKeepsTheMetricAndTheOpeningTime) {
  UserDefaults& defaults = UserDefaults::standard();
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
  auto model = makeModel();
  model->setProcessMetric(QStringLiteral("cpu"));
  const double openedAt = model->openedAt();
  const QString englishTitle = model->cards().at(1).title;
  // Two rows prove that the metric took effect: the sample has two processes by processor but six
  // by memory.
  EXPECT_EQ(model->processes().size(), 2);
  EXPECT_EQ(model->processes().front().value, "48.5%");
  // Without this step a model that read the clock again on a language change would still give the
  // same opening time, and the check below would prove nothing.
  clock->advance(3s);
  ASSERT_TRUE(defaults.set("app.language", "zh-Hans").hasValue());
  settle();
  EXPECT_EQ(model->processMetric(), "cpu");
  EXPECT_EQ(model->openedAt(), openedAt);
  // The title must differ, or the unchanged metric and time could simply mean that the language
  // change never reached the model.
  EXPECT_NE(model->cards().at(1).title, englishTitle);
  EXPECT_EQ(model->processMonitorTab(), static_cast<int>(MonitorTab::cpu));
  ASSERT_TRUE(defaults.set("app.language", "en").hasValue());
}

TEST_F(MenuBarPanelViewTests, TheModelShowsFiveProcessesAndHidesAMissingBattery) {
  auto model = makeModel();
  // No metric was chosen, so the rows come from the memory list. It holds six processes and the
  // sixth, "hidden sixth", is cut off.
  EXPECT_EQ(model->processes().size(), 5);
  EXPECT_TRUE(model->battery().shown);
  MonitorSnapshot desktop = testing::menuBarPanelSample();
  // The battery value stays set and only its flag changes, so the model has to look at `isPresent`
  // and not merely at whether a battery was reported.
  desktop.battery->isPresent = false;
  published.emit(desktop);
  settle();
  EXPECT_FALSE(model->battery().shown);
}

TEST_F(MenuBarPanelViewTests, ARowShowsItsIconQuitsOnlyWhatTheRulesAllowAndCopies) {
  auto model = makeModel();
  EXPECT_EQ(model->processes().at(0).icon, "image://themeicon/firefox");
  EXPECT_EQ(model->processes().at(1).icon, "");
  // Rows: Firefox 812, code 940, gnome-shell 77, corvane 1201, pipewire 1300.
  EXPECT_TRUE(model->canQuitProcess(0));
  // Row 2 is pid 77, which is not in `quittable` yet.
  EXPECT_FALSE(model->canQuitProcess(2));
  // With five rows the valid indexes are 0 to 4, so -1 and 5 lie just outside at either end and
  // must answer false without touching a row.
  EXPECT_FALSE(model->canQuitProcess(-1));
  EXPECT_FALSE(model->canQuitProcess(5));
  model->quitProcess(2);
  EXPECT_TRUE(quits.empty()) << "the rules are asked again";
  // Asked when the menu opens, not remembered from an earlier look.
  quittable.insert(77);
  // Row 2 was refused above. It is allowed now that pid 77 is in the set, which a remembered
  // answer would miss.
  EXPECT_TRUE(model->canQuitProcess(2));

  model->quitProcess(0);
  ASSERT_EQ(quits.size(), 1U);
  const TovikAction& quit = quits.front();
  EXPECT_EQ(quit.kind, TovikAction::Kind::quitProcess);
  EXPECT_EQ(quit.title, "Firefox");
  EXPECT_EQ(quit.detail, "PID 812");
  EXPECT_EQ(quit.processPID, 812);
  EXPECT_FALSE(quit.id.empty());
  // A quit from the panel is identified by its pid alone, so the action's other identifying fields
  // must stay unset.
  EXPECT_FALSE(quit.appName || quit.bundleID || quit.appPath || quit.processName || quit.metric);

  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  model->copyProcess(0);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Firefox (PID 812)"));
  // Row 7 does not exist. The clipboard keeps the text of the earlier copy and is not emptied.
  model->copyProcess(7);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Firefox (PID 812)"));
}

TEST(MenuBarPanelPlacementTests, UnderTheIconInsideTheScreen) {
  const QRect screen(0, 0, 1920, 1080);
  const QSize size(360, 728);
  // The panel is centred below the icon: the integer centre of 1000 to 1023 is 1011, and 1011 -
  // 180 = 831. Its top is the icon's lower edge, 0 + 24.
  EXPECT_EQ(QuickMenuBarPanel::placement(size, QRect(1000, 0, 24, 24), {}, screen),
            QPoint(831, 24));
  // At the right edge it is pushed back in; on a bottom panel it opens above the icon.
  EXPECT_EQ(QuickMenuBarPanel::placement(size, QRect(1900, 0, 20, 24), {}, screen),
            QPoint(1560, 24));
  // There is no room below an icon at y = 1050, so the panel's bottom meets the icon's top: 1050 -
  // 728 = 322.
  EXPECT_EQ(QuickMenuBarPanel::placement(size, QRect(1000, 1050, 24, 30), {}, screen),
            QPoint(831, 322));
  // Unknown icon: at the pointer.
  EXPECT_EQ(QuickMenuBarPanel::placement(size, std::nullopt, QPoint(500, 40), screen),
            QPoint(320, 40));
  // From the main window's keyboard command: its top right corner where asked, kept on screen.
  EXPECT_EQ(
      QuickMenuBarPanel::placement(size, std::nullopt, QPoint(500, 40), screen, QPoint(1048, 98)),
      QPoint(688, 98));
  // Both axes are clamped here: 200 - 360 = -160 becomes 0, and y = 700 becomes 1080 - 728 = 352,
  // the lowest top that still fits.
  EXPECT_EQ(
      QuickMenuBarPanel::placement(size, std::nullopt, QPoint(500, 40), screen, QPoint(200, 700)),
      QPoint(0, 352));
  // The icon's place wins over the window's.
  EXPECT_EQ(QuickMenuBarPanel::placement(size, QRect(1000, 0, 24, 24), {}, screen, QPoint(0, 0)),
            QPoint(831, 24));
}

TEST(MenuBarPanelWindowTests, TheWindowNavigatesAndReportsItsClose) {
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  std::vector<std::pair<AppRoute, std::optional<MonitorTab>>> pages;
  MenuBarPanelRequest request;
  request.height = 464;
  request.navigate = [&pages](AppRoute route, std::optional<MonitorTab> tab) {
    pages.emplace_back(route, tab);
  };
  std::unique_ptr<MenuBarPanel> panel = QuickMenuBarPanel::open(engine, request);
  ASSERT_NE(panel, nullptr);
  settle();
  EXPECT_TRUE(panel->isShown());
  int closed = 0;
  panel->onClosed = [&closed] { ++closed; };

  QQuickWindow* window = nullptr;
  // The panel's window is not handed out, so it is found by object name. The visibility test
  // passes over a window of that name which is already closed.
  for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
    if (candidate->objectName() == "menuBarPanel" && candidate->isVisible()) {
      window = qobject_cast<QQuickWindow*>(candidate);
    }
  }
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->height(), 464);
  // The route and tab cross from QML as plain integers, so this call takes the same form as one
  // made by the panel's controls.
  QMetaObject::invokeMethod(window, "navigate", Q_ARG(int, static_cast<int>(AppRoute::monitor)),
                            Q_ARG(int, static_cast<int>(MonitorTab::sensors)));
  // A tab of -1 means no tab and must arrive as an empty optional, not as a `MonitorTab` made from
  // -1.
  QMetaObject::invokeMethod(window, "navigate", Q_ARG(int, static_cast<int>(AppRoute::cleanup)),
                            Q_ARG(int, -1));
  EXPECT_EQ(pages,
            (std::vector<std::pair<AppRoute, std::optional<MonitorTab>>>{
                {AppRoute::monitor, MonitorTab::sensors}, {AppRoute::cleanup, std::nullopt}}));
  window->close();
  settle();
  EXPECT_FALSE(panel->isShown());
  EXPECT_EQ(closed, 1);
  // `closed` is declared after `panel` and would be destroyed first, so the panel is ended here
  // while the counter its callback writes to still exists.
  panel.reset();
  settle();
}

// Escape closes the panel's window whichever of its controls has the keyboard focus.
TEST(MenuBarPanelWindowTests, EscapeClosesItFromAnyControl) {
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  MenuBarPanelRequest request;
  request.height = 728;
  request.navigate = [](AppRoute, std::optional<MonitorTab>) {};
  // The card's object name is built from the tab's number, so the test follows the enum if its
  // values change.
  const std::string card = "card_" + std::to_string(static_cast<int>(MonitorTab::cpu));
  // `c_str()` gives the list's elements one type, `const char*`, which the loop needs to deduce
  // it. Each is then copied into a string.
  for (const std::string name :
       {"settingsButton", card.c_str(), "metric_cpu", "openMonitorButton"}) {
    // Escape closes the panel, so each control gets a newly opened one. The request is reused
    // unchanged.
    std::unique_ptr<MenuBarPanel> panel = QuickMenuBarPanel::open(engine, request);
    ASSERT_NE(panel, nullptr);
    settle();
    QQuickWindow* window = nullptr;
    for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
      if (candidate->objectName() == "menuBarPanel" && candidate->isVisible()) {
        window = qobject_cast<QQuickWindow*>(candidate);
      }
    }
    ASSERT_NE(window, nullptr) << name;
    auto* control = testing::findItem(window->contentItem(), QString::fromStdString(name));
    ASSERT_NE(control, nullptr) << name;
    control->forceActiveFocus(Qt::TabFocusReason);
    // Without this check Escape could close the window through some other focused item, and the
    // control named here would go untested.
    ASSERT_TRUE(control->hasActiveFocus()) << name;
    QTest::keyClick(window, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(panel->isShown()) << name;
    panel.reset();
    settle();
  }
}

}  // namespace
}  // namespace corvane
