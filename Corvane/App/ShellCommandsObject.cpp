/*
 * Presents the command table to QML and runs the commands chosen there. The list is not cached:
 * each read builds it from `state()`, and `commandsChanged` tells QML to read again after a change
 * of route, language, guide or web site. `perform` checks against a state built the same way and
 * passes the command to `commands_`, whose actions either call application services or emit
 * signals for the window.
 */
#include "App/ShellCommandsObject.hpp"

#include <QDesktopServices>
#include <QUrl>

#include "App/ShellCommandEntry.hpp"
#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Services/MenuBar/MenuBarController.hpp"
#include "Services/Navigation/MainWindowRouter.hpp"
#include "Services/Update/AppUpdateObject.hpp"
#include "Views/Guide/UsageGuideState.hpp"

namespace corvane {
// The actions capture `this` and turn About, the guide replay and quitting into signals, so how
// these are shown or carried out stays with whoever is connected.
ShellCommandsObject::ShellCommandsObject(AppNavigator& navigator, UserDefaults& defaults,
                                         NotificationCenter& notifications, MainQueue& mainQueue,
                                         QObject* parent)
    : QObject(parent),
      navigator_(navigator),
      defaults_(defaults),
      commands_({.navigator = &navigator,
                 .notifications = &notifications,
                 .mainQueue = &mainQueue,
                 .openMainWindow = [] { MainWindowRouter::openMainWindow(); },
                 .showAbout = [this] { Q_EMIT aboutRequested(); },
                 .replayGuide = [this] { Q_EMIT guideReplayRequested(); },
                 .openURL =
                     [](const std::string& url) {
                       QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
                     },
                 .quit = [this] { Q_EMIT quitRequested(); },
                 .toggleStatusPanel =
                     [](CommandTrigger trigger) {
                       MenuBarController::shared().toggleWindowPanel(trigger);
                     }}) {
  // The new route is not stored here, since `state()` reads it from the navigator; QML only needs
  // telling to read again.
  routeObserver_ = navigator_.changed().connect([this](AppNavigator::Property property) {
    if (property == AppNavigator::Property::route) {
      Q_EMIT commandsChanged();
    }
  });
  // Titles follow the language; the navigation menu's title follows the stored choice itself.
  const auto onLanguage = [this](const Notification&) { Q_EMIT commandsChanged(); };
  // The handler does not look at which default changed, so an unrelated setting also makes QML
  // read the commands again.
  defaultsObserver_ = observeOnObject(
      notifications, std::string(UserDefaults::didChangeNotification), *this, onLanguage);
  localeObserver_ = observeOnObject(
      notifications, std::string(LanguageResolver::localeDidChangeNotification), *this, onLanguage);
}

// QML calls this factory for the singleton and takes ownership of the object, which therefore has
// no parent. The guide and web site are set before QML first reads the commands.
ShellCommandsObject* ShellCommandsObject::create(QQmlEngine*, QJSEngine*) {
  auto* object = new ShellCommandsObject(AppNavigator::shared(), UserDefaults::standard(),
                                         NotificationCenter::shared(), MainQueue::shared());
  object->followGuide(UsageGuideState::shared());
  object->setWebsiteURL(AppUpdateObject::websiteURL());
  return object;
}

// The current value is copied first because the signal reports only later changes. Both handlers
// hold `guide` by reference. Calling this again would add a second replay connection, while
// `guideObserver_` is replaced.
void ShellCommandsObject::followGuide(UsageGuideState& guide) {
  setGuidePresented(guide.isPresented());
  guideObserver_ =
      guide.changed().connect([this, &guide] { setGuidePresented(guide.isPresented()); });
  connect(this, &ShellCommandsObject::guideReplayRequested, this, [&guide] { guide.replay(); });
}

// `state_` holds only the guide and web-site values that the setters maintain; the route is filled
// into the copy, so it cannot go stale.
ShellCommandState ShellCommandsObject::state() const {
  ShellCommandState state = state_;
  state.route = navigator_.route();
  return state;
}

QList<ShellCommandEntry> ShellCommandsObject::commands() const {
  QList<ShellCommandEntry> list;
  for (const ShellCommand& command : MainShellCommands::commands(state())) {
    list.append(ShellCommandEntry::from(command));
  }
  return list;
}

QString ShellCommandsObject::navigationMenuTitle() const {
  // Read from this object's defaults rather than the shared resolver, whose cache may not have
  // seen the change that asks for the new title yet.
  const auto stored = defaults_.string(LanguageResolver::storedLanguageKey);
  // Without a stored choice the resolver receives nothing and the system's preferred language to
  // go by.
  return QString::fromStdString(MainShellCommands::navigationMenuTitle(resolvedAppLanguage(
      stored ? std::optional<std::string>(*stored) : std::nullopt, systemPreferredAppLanguage())));
}

void ShellCommandsObject::setGuidePresented(bool presented) {
  // Signalling only real changes spares QML a rebuild of the whole list when the guide reports the
  // same state twice.
  if (state_.guidePresented != presented) {
    state_.guidePresented = presented;
    Q_EMIT commandsChanged();
  }
}

void ShellCommandsObject::setWebsiteURL(const QString& url) {
  if (state_.websiteURL != url.toStdString()) {
    state_.websiteURL = url.toStdString();
    Q_EMIT commandsChanged();
  }
}

// The state is taken afresh, so a command disabled since QML last read the list is judged by its
// present state.
bool ShellCommandsObject::perform(const QString& id, bool byPointer) {
  return commands_.perform(id.toStdString(), state(),
                           byPointer ? CommandTrigger::pointer : CommandTrigger::keyboard);
}

}  // namespace corvane
