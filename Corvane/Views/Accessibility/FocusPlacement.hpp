// Where the keyboard focus goes when part of the window appears or goes: the first useful control
// of a page, a phase of it or a sheet, and back to where it was when a sheet closes. The pages,
// their phases and the sheets share these few rules (CVFocusPlacement, CVSheetFocus), so focus is
// never left on nothing. QML reaches it as the `CVFocus` singleton.
#pragma once

#include <QObject>
#include <QQuickItem>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class FocusPlacement : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(CVFocus)
  QML_SINGLETON

 public:
  using QObject::QObject;

  // Whether `item` can take focus now: shown, enabled and in a window.
  Q_INVOKABLE [[nodiscard]] bool canTakeFocus(QQuickItem* item) const;

  // The first item inside `scope` that Tab stops at and that can take focus now, in the Tab
  // chain's order, passing over those that only inform (`informational: true`, such as the scan's
  // step list); null when there is none.
  Q_INVOKABLE [[nodiscard]] QQuickItem* firstControl(QQuickItem* scope) const;

  // The control `scope` names as its first in a `firstFocus` property; null when it names none.
  Q_INVOKABLE [[nodiscard]] QQuickItem* namedFirst(QQuickItem* scope) const;

  // Gives the focus to `preferred` when it can take it, else to the first control of `scope`.
  // False, changing nothing, when neither exists.
  Q_INVOKABLE bool place(QQuickItem* scope, QQuickItem* preferred = nullptr) const;

  // Moves the focus to the next (or, not `forward`, the previous) Tab stop inside `scope`,
  // going round at its ends, so Tab never leaves it: the focus trap of a modal overlay. From
  // outside the scope it moves to the scope's first control. False when the scope holds none.
  Q_INVOKABLE bool cycle(QQuickItem* scope, bool forward) const;

  // Gives the focus back to `previous` when it can still take it, else places it in `fallback`.
  Q_INVOKABLE bool restore(QQuickItem* previous, QQuickItem* fallback = nullptr) const;

  // The item with the keyboard focus in the window of `anyItem`; null for none.
  Q_INVOKABLE [[nodiscard]] QQuickItem* focusedItem(QQuickItem* anyItem) const;

  // Whether the window of `anyItem` has lost its focus: nothing has it, or only the window's
  // content or an item that is neither a Tab stop nor a control (a scope that kept the focus of a
  // control that went).
  Q_INVOKABLE [[nodiscard]] bool isLost(QQuickItem* anyItem) const;

  // Whether the focus lies on `scope` or inside it.
  Q_INVOKABLE [[nodiscard]] bool holdsFocus(QQuickItem* scope) const;

  // Places the focus in `scope` (on `preferred` first) when it is lost or lies inside `area` (no
  // area: only when lost), so appearing content never takes it from elsewhere; true when it
  // placed it.
  Q_INVOKABLE bool placeIfFree(QQuickItem* scope, QQuickItem* preferred = nullptr,
                               QQuickItem* area = nullptr) const;
};

}  // namespace corvane
