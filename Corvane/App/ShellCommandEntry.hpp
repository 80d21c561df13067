// One command of the window menu as QML reads it (`shellCommand`): its id for `perform`, its menu,
// its title in the interface language, its key sequences and its state.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "App/ShellCommandsObject.hpp"
#include "Services/Navigation/MainShellCommands.hpp"

namespace corvane {

struct ShellCommandEntry {
  Q_GADGET
  QML_VALUE_TYPE(shellCommand)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(corvane::ShellCommandsObject::Menu menu MEMBER menu)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString shortcut MEMBER shortcut)
  Q_PROPERTY(QString alternateShortcut MEMBER alternateShortcut)
  Q_PROPERTY(bool enabled MEMBER enabled)
  Q_PROPERTY(bool windowFirst MEMBER windowFirst)
  Q_PROPERTY(bool separatorBefore MEMBER separatorBefore)

 public:
  QString id;
  ShellCommandsObject::Menu menu = ShellCommandsObject::Menu::Application;
  QString title;
  QString shortcut;
  QString alternateShortcut;
  bool enabled = true;
  bool windowFirst = false;
  bool separatorBefore = false;

  [[nodiscard]] static ShellCommandEntry from(const ShellCommand& command);

  friend bool operator==(const ShellCommandEntry&, const ShellCommandEntry&) = default;
};

}  // namespace corvane
