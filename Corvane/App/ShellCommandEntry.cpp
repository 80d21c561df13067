/*
 * Converts a shell command from the navigation service into the value type that QML reads, turning
 * its strings into `QString` and its menu into the QML enumeration.
 */
#include "App/ShellCommandEntry.hpp"

namespace corvane {
namespace {

// With no default label, a compiler can warn about an unhandled new menu; such a value would land
// in Application.
ShellCommandsObject::Menu menuOf(ShellMenu menu) {
  switch (menu) {
    case ShellMenu::navigation:
      return ShellCommandsObject::Menu::Navigation;
    case ShellMenu::help:
      return ShellCommandsObject::Menu::Help;
    case ShellMenu::application:
      break;
  }
  return ShellCommandsObject::Menu::Application;
}

}  // namespace

// The initialisers are positional and must follow the member order: swapping two of the strings or
// flags would still compile.
ShellCommandEntry ShellCommandEntry::from(const ShellCommand& command) {
  return ShellCommandEntry{QString::fromStdString(command.id),
                           menuOf(command.menu),
                           QString::fromStdString(command.title),
                           QString::fromStdString(command.shortcut),
                           QString::fromStdString(command.alternateShortcut),
                           command.enabled,
                           command.windowFirst,
                           command.separatorBefore};
}

}  // namespace corvane
