// What assistive technologies and keyboard users meet in a window, for QML tests: the accessible
// tree as Qt's AT-SPI bridge reads it (from the window's accessible interface down), the Tab
// chain as real key presses walk it, and the accessibility events the application sends.
// `problems` checks that every item a person can reach — by Tab, or by a primary click on a mouse
// area or tap handler — is in that tree with a role and a non-empty name. Items marked
// Accessible.ignored are decorative by declaration and are passed over; as in the bridge, what
// lies inside them is not.
#pragma once

#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "AccessibleEventLog.hpp"
#include "AccessibleFacts.hpp"
#include "AccessibleTreeAudit.hpp"
#include "TabChainWalk.hpp"

class AccessibilityAudit : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // {role, roleName, name, description, focusable, focused, checkable, checked, mixed,
  // selectable, selected, expandable, expanded, pressed, editable, readOnly, modal, hasValue,
  // value, minimum, maximum, actions, inTree} of `item` (role 0 and empty texts when it has no
  // accessible interface).
  Q_INVOKABLE [[nodiscard]] QVariantMap describe(QQuickItem* item) const {
    return corvane::testing::AccessibleFacts::describe(item);
  }

  // One line for each reachable item under `root` that assistive technologies cannot name:
  // "<objectName or class>: <what is wrong>". Empty when all is well.
  Q_INVOKABLE [[nodiscard]] QStringList problems(QQuickItem* root) const {
    namespace facts = corvane::testing::AccessibleFacts;
    QStringList found;
    if (root == nullptr || root->window() == nullptr) {
      return {QStringLiteral("no window to audit")};
    }
    const QSet<QObject*> tree = facts::treeObjects(root->window());
    QSet<QQuickItem*> checked;
    facts::walkShown(root, [&](QQuickItem* item) {
      QQuickItem* target = nullptr;
      QString why;
      if (item->activeFocusOnTab()) {
        target = item;
        why = QStringLiteral("takes focus");
      } else if (QQuickItem* clicked = facts::clickTarget(item)) {
        target = clicked;
        why = QStringLiteral("takes clicks");
      }
      if (target == nullptr || checked.contains(target) || facts::isIgnored(target)) {
        return;
      }
      checked.insert(target);
      const QVariantMap described = facts::describe(target);
      const int role = described.value(QStringLiteral("role")).toInt();
      const QString label = facts::label(target) + QStringLiteral(" (") + why + QStringLiteral(")");
      if (role == QAccessible::NoRole || role == QAccessible::Client) {
        found.append(label + QStringLiteral(": no role"));
      } else if (described.value(QStringLiteral("name")).toString().trimmed().isEmpty()) {
        found.append(label + QStringLiteral(": no name"));
      } else if (!tree.contains(target)) {
        found.append(label + QStringLiteral(": not in the accessible tree"));
      }
    });
    return found;
  }

  // How many elements the window's accessible tree holds (a sanity check for the walk).
  Q_INVOKABLE [[nodiscard]] int treeSize(QQuickItem* root) const {
    return root != nullptr && root->window() != nullptr
               ? int(corvane::testing::AccessibleFacts::treeObjects(root->window()).size())
               : 0;
  }

  // The facts of `describe` plus {item, label} for every element of the tree that stands for
  // `root` or an item inside it, in tree order.
  Q_INVOKABLE [[nodiscard]] QVariantList tree(QQuickItem* root) const {
    namespace facts = corvane::testing::AccessibleFacts;
    QVariantList list;
    for (QAccessibleInterface* face : facts::treeUnder(root)) {
      QVariantMap described = facts::describe(face);
      auto* item = qobject_cast<QQuickItem*>(face->object());
      described.insert(QStringLiteral("item"), QVariant::fromValue<QObject*>(item));
      described.insert(QStringLiteral("label"), facts::label(item));
      list.append(described);
    }
    return list;
  }

  // Presses Tab (Shift+Tab when `backwards`) from wherever focus is until focus comes back to an
  // item already reached: {item, label, name, role, roleName, focusRing, onScreen, inRoot} of each
  // item focused, in order. The focus then goes back to where it was.
  Q_INVOKABLE [[nodiscard]] QVariantList tabChain(QQuickItem* root, bool backwards = false) const {
    namespace walk = corvane::testing::TabChainWalk;
    return walk::describe(walk::walk(root, backwards), root);
  }

  // Walks the Tab chain as `tabChain` does and gives one line for each control of the ListView
  // `list` reached before a control of a row above it.
  Q_INVOKABLE [[nodiscard]] QStringList rowOrderProblems(QQuickItem* list) const {
    namespace walk = corvane::testing::TabChainWalk;
    return walk::rowOrderProblems(list, walk::walk(list, false));
  }

  // Walks the Tab chain as `tabChain` does and gives one line for each fault: an item that has
  // focus without a visible ring or off screen, focus dropped to nothing, an item under `root`
  // that takes Tab focus but is never reached, an item that takes clicks that no reached item
  // stands for. Items named (objectName or label) in `allowed` are passed over.
  Q_INVOKABLE [[nodiscard]] QStringList focusProblems(QQuickItem* root,
                                                      const QStringList& allowed = {},
                                                      bool backwards = false) const {
    namespace walk = corvane::testing::TabChainWalk;
    return walk::problems(root, walk::walk(root, backwards), allowed);
  }

  // The names and descriptions under `root` that are missing on a control, internal ids or not
  // in `language` ("en", "zh-Hans"), and the roles whose states disagree (see
  // AccessibleTreeAudit); `allowed` holds names the fixture shows. Empty when all is well.
  Q_INVOKABLE [[nodiscard]] QStringList treeProblems(QQuickItem* root, const QString& language,
                                                     const QStringList& allowed = {}) const {
    namespace audit = corvane::testing::AccessibleTreeAudit;
    return audit::nameProblems(root, language, allowed) + audit::stateProblems(root);
  }

  // The names and descriptions part of `treeProblems` alone.
  Q_INVOKABLE [[nodiscard]] QStringList nameProblems(QQuickItem* root, const QString& language,
                                                     const QStringList& allowed = {}) const {
    return corvane::testing::AccessibleTreeAudit::nameProblems(root, language, allowed);
  }

  // The roles and states part of `treeProblems` alone.
  Q_INVOKABLE [[nodiscard]] QStringList stateProblems(QQuickItem* root) const {
    return corvane::testing::AccessibleTreeAudit::stateProblems(root);
  }

  // The texts shown under `root` that no screen reader reads (neither in the tree themselves nor
  // named or described by the control they label); `allowed` texts are passed over.
  Q_INVOKABLE [[nodiscard]] QStringList unreadTexts(QQuickItem* root,
                                                    const QStringList& allowed = {}) const {
    return corvane::testing::AccessibleTreeAudit::unreadTexts(root, allowed);
  }

  // Why `text` read out for `item` looks like an internal id; empty when it reads as words.
  Q_INVOKABLE [[nodiscard]] QString idLike(const QString& text, QQuickItem* item = nullptr) const {
    return corvane::testing::AccessibleTreeAudit::idLike(text, item);
  }

  // What is wrong with `item` as a switch that is `on`; empty when it reads right.
  Q_INVOKABLE [[nodiscard]] QStringList switchProblems(QQuickItem* item, bool on) const {
    return corvane::testing::AccessibleTreeAudit::switchProblems(item, on);
  }

  // What is wrong with `choices` (items) as one set whose current choice is at `chosen`.
  Q_INVOKABLE [[nodiscard]] QStringList choiceProblems(const QVariantList& choices,
                                                       int chosen) const {
    QList<QQuickItem*> items;
    for (const QVariant& choice : choices) {
      items.append(qobject_cast<QQuickItem*>(qvariant_cast<QObject*>(choice)));
    }
    return corvane::testing::AccessibleTreeAudit::choiceProblems(items, chosen);
  }

  // What is wrong with `item` as a progress bar at `value` of `minimum`...`maximum`.
  Q_INVOKABLE [[nodiscard]] QStringList progressProblems(QQuickItem* item, double value,
                                                         double minimum, double maximum) const {
    return corvane::testing::AccessibleTreeAudit::progressProblems(item, value, minimum, maximum);
  }

  // Records every accessibility event from now on (forgetting earlier ones) until `stopEvents`.
  // False when no assistive technology is on, so Qt sends none: such tests run on the
  // accessibility bus (tst_*Announcements.qml, see scripts/with-accessibility-bus.sh).
  Q_INVOKABLE bool startEvents() { return events_.start(); }
  Q_INVOKABLE void stopEvents() { events_.stop(); }

  // {type, typeName, role, roleName, name, description, objectName, object, value, states} of
  // each event recorded, oldest first; only those named `typeName` ("NameChanged", "Focus",
  // "ValueChanged", "StateChanged", "Alert", ...) unless empty.
  Q_INVOKABLE [[nodiscard]] QVariantList events(const QString& typeName = {}) const {
    return events_.entries(typeName);
  }

  // What a screen reader would have announced since `startEvents`, in order.
  Q_INVOKABLE [[nodiscard]] QStringList announcements() const { return events_.announcements(); }

 private:
  corvane::testing::AccessibleEventLog events_;
};
