// The window menu's commands as QML sees them, the `ShellCommands` singleton: the command table
// for the current route, guide state and language, the navigation menu's title, and `perform`.
// About and the guide replay are signals that the window answers.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/Navigation/MainShellCommands.hpp"

// The entry needs the menu enumeration declared here.
Q_MOC_INCLUDE("App/ShellCommandEntry.hpp")

namespace corvane {
class UsageGuideState;
struct ShellCommandEntry;
}  // namespace corvane

class QQmlEngine;
class QJSEngine;

namespace corvane {

class ShellCommandsObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(ShellCommands)
  QML_SINGLETON
  // Each a `shellCommand`, in menu order.
  Q_PROPERTY(QList<corvane::ShellCommandEntry> commands READ commands NOTIFY commandsChanged)
  Q_PROPERTY(QString navigationMenuTitle READ navigationMenuTitle NOTIFY commandsChanged)
  // Whether the first-run guide is on screen; every command but About, the guide replay and the
  // web site is disabled meanwhile.
  Q_PROPERTY(bool guidePresented READ guidePresented WRITE setGuidePresented NOTIFY commandsChanged)
  // The product web site; the web-site command is offered only while it is set.
  Q_PROPERTY(QString websiteURL READ websiteURL WRITE setWebsiteURL NOTIFY commandsChanged)

 public:
  // The window menu's groups (`ShellCommands.Application`).
  enum class Menu { Application, Navigation, Help };
  Q_ENUM(Menu)

  // The arguments must outlive the object.
  ShellCommandsObject(AppNavigator& navigator, UserDefaults& defaults,
                      NotificationCenter& notifications, MainQueue& mainQueue,
                      QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(ShellCommandsObject)

  // The QML singleton: the shared navigator, standard defaults, shared notifications and main
  // queue; window-first commands go through the main window router.
  static ShellCommandsObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  [[nodiscard]] QList<ShellCommandEntry> commands() const;
  [[nodiscard]] QString navigationMenuTitle() const;
  [[nodiscard]] bool guidePresented() const { return state_.guidePresented; }
  void setGuidePresented(bool presented);
  [[nodiscard]] QString websiteURL() const { return QString::fromStdString(state_.websiteURL); }
  void setWebsiteURL(const QString& url);

  // `guidePresented` follows whether `guide` is on screen, and the guide command replays it.
  // `guide` must outlive the object.
  void followGuide(UsageGuideState& guide);

  // Runs a command, chosen with the pointer when `byPointer`, else from the keyboard; false when
  // it is unknown or disabled.
  Q_INVOKABLE bool perform(const QString& id, bool byPointer = false);

 Q_SIGNALS:
  void commandsChanged();
  void aboutRequested();
  void guideReplayRequested();
  void quitRequested();

 private:
  [[nodiscard]] ShellCommandState state() const;

  AppNavigator& navigator_;
  UserDefaults& defaults_;
  ShellCommandState state_;
  MainShellCommands commands_;
  Connection routeObserver_;
  Connection defaultsObserver_;
  Connection localeObserver_;
  Connection guideObserver_;
};

}  // namespace corvane
