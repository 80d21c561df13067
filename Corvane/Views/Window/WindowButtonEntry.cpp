/*
 * Maps each window control to the kind and item name that QML uses.
 */
#include "Views/Window/WindowButtonEntry.hpp"

namespace corvane {

WindowButtonEntry WindowButtonEntry::of(WindowControl control) {
  switch (control) {
    case WindowControl::close:
      return {WindowButtonKind::Close, QStringLiteral("close")};
    case WindowControl::minimize:
      return {WindowButtonKind::Minimize, QStringLiteral("minimize")};
    case WindowControl::maximize:
      return {WindowButtonKind::Maximize, QStringLiteral("maximize")};
  }
  // Reached only by a value that is no enumerator: kind Close, empty name.
  return {};
}

}  // namespace corvane
