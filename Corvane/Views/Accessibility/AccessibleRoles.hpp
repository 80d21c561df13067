// Which accessible roles stand for a control (something a person works, or a progress bar they
// follow) rather than text or a container: such an element needs a name, and holding the focus
// it is where the keyboard is. Shared by the focus placement and its tests.
#pragma once

#include <QAccessible>

namespace corvane::AccessibleRoles {

[[nodiscard]] inline bool isControl(int role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Dial:
    case QAccessible::ProgressBar:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
      return true;
    default:
      return false;
  }
}

}  // namespace corvane::AccessibleRoles
