// Checks of what a screen reader reads in a window's accessible tree: names that are words of the
// interface language rather than internal ids, and roles whose states tell what the control is
// (a switch on or off, the chosen one of a set of choices, how far progress is).
#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>
#include <QStringList>

namespace corvane::testing::AccessibleTreeAudit {

// Why `text`, read out for `item`, looks like an internal id rather than words: it is the item's
// objectName, a dotted or snake_case token ("workbench.navigation", "scan_failed"), a camelCase
// word ("userCache") or a QML type name. Empty when it reads as words.
[[nodiscard]] QString idLike(const QString& text, const QQuickItem* item);

// One line per element of the tree under `root` whose name or description is wrong: missing on
// a control or focusable element, an id (`idLike`), or not in `language` ("en", "zh-Hans"; the
// shown-text rules, with `allowed` the names a fixture shows).
[[nodiscard]] QStringList nameProblems(QQuickItem* root, const QString& language,
                                       const QStringList& allowed);

// One line per element of the tree under `root` whose role and states disagree: a check box or
// radio button that is not checkable, a pressed button that is not checkable, a progress bar,
// slider or spin box without a value inside its range, a set of two or more sibling radio buttons
// or page tabs of which not exactly one is marked chosen.
[[nodiscard]] QStringList stateProblems(QQuickItem* root);

// What is wrong with `item` as a switch that is `on`: it must be in the tree, named, a check box
// or checkable button, and read as checked exactly when on.
[[nodiscard]] QStringList switchProblems(QQuickItem* item, bool on);

// What is wrong with `choices` as one set of which the one at `chosen` is current: each is a
// radio button, page tab, list or menu item or checkable button, and only that one reads as
// checked or selected.
[[nodiscard]] QStringList choiceProblems(const QList<QQuickItem*>& choices, int chosen);

// What is wrong with `item` as a progress bar at `value` between `minimum` and `maximum`.
[[nodiscard]] QStringList progressProblems(QQuickItem* item, double value, double minimum,
                                           double maximum);

}  // namespace corvane::testing::AccessibleTreeAudit
