// What assistive technologies are told about a window's items, for QML tests: the accessible tree
// as Qt's AT-SPI bridge reads it (from the window's accessible interface down), and a check that
// every item a person can reach — by Tab, or by a primary click on a mouse area or tap handler —
// is in that tree with a role and a non-empty name. Items marked Accessible.ignored are
// decorative by declaration and are passed over; as in the bridge, what lies inside them is not.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

class AccessibilityAudit : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // {role, name, description, focusable, checkable, checked, mixed, inTree} of `item` (role 0 and
  // empty texts when it has no accessible interface).
  Q_INVOKABLE [[nodiscard]] QVariantMap describe(QQuickItem* item) const {
    QVariantMap result{{QStringLiteral("role"), 0}, {QStringLiteral("name"), QString()}};
    QAccessibleInterface* face =
        item != nullptr ? QAccessible::queryAccessibleInterface(item) : nullptr;
    if (face == nullptr || !face->isValid()) {
      return result;
    }
    const QAccessible::State state = face->state();
    result = {{QStringLiteral("role"), static_cast<int>(face->role())},
              {QStringLiteral("name"), face->text(QAccessible::Name)},
              {QStringLiteral("description"), face->text(QAccessible::Description)},
              {QStringLiteral("focusable"), bool(state.focusable)},
              {QStringLiteral("checkable"), bool(state.checkable)},
              {QStringLiteral("checked"), bool(state.checked)},
              {QStringLiteral("mixed"), bool(state.checkStateMixed)},
              {QStringLiteral("inTree"),
               item->window() != nullptr && treeObjects(item->window()).contains(item)}};
    return result;
  }

  // One line for each reachable item under `root` that assistive technologies cannot name:
  // "<objectName or class>: <what is wrong>". Empty when all is well.
  Q_INVOKABLE [[nodiscard]] QStringList problems(QQuickItem* root) const {
    QStringList found;
    if (root == nullptr || root->window() == nullptr) {
      return {QStringLiteral("no window to audit")};
    }
    const QSet<QObject*> tree = treeObjects(root->window());
    QSet<QQuickItem*> checked;
    walk(root, [&](QQuickItem* item) {
      QQuickItem* target = nullptr;
      QString why;
      if (item->activeFocusOnTab()) {
        target = item;
        why = QStringLiteral("takes focus");
      } else if (QQuickItem* clicked = clickTarget(item)) {
        target = clicked;
        why = QStringLiteral("takes clicks");
      }
      if (target == nullptr || checked.contains(target) || isIgnored(target)) {
        return;
      }
      checked.insert(target);
      const QVariantMap facts = describe(target);
      const int role = facts.value(QStringLiteral("role")).toInt();
      const QString label = describeItem(target) + QStringLiteral(" (") + why + QStringLiteral(")");
      if (role == QAccessible::NoRole || role == QAccessible::Client) {
        found.append(label + QStringLiteral(": no role"));
      } else if (facts.value(QStringLiteral("name")).toString().trimmed().isEmpty()) {
        found.append(label + QStringLiteral(": no name"));
      } else if (!tree.contains(target)) {
        found.append(label + QStringLiteral(": not in the accessible tree"));
      }
    });
    return found;
  }

  // How many elements the window's accessible tree holds (a sanity check for the walk).
  Q_INVOKABLE [[nodiscard]] int treeSize(QQuickItem* root) const {
    return root != nullptr && root->window() != nullptr ? int(treeObjects(root->window()).size())
                                                        : 0;
  }

 private:
  template <typename Visit>
  static void walk(QQuickItem* item, const Visit& visit) {
    if (!item->isVisible() || !item->isEnabled()) {
      return;
    }
    visit(item);
    for (QQuickItem* child : item->childItems()) {
      walk(child, visit);
    }
  }

  static QObject* accessibleAttached(const QObject* item) {
    for (QObject* child : item->children()) {
      if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0) {
        return child;
      }
    }
    return nullptr;
  }

  static bool isIgnored(const QQuickItem* item) {
    const QObject* attached = accessibleAttached(item);
    return attached != nullptr && attached->property("ignored").toBool();
  }

  static bool takesPrimaryClicks(const QObject* object) {
    const QVariant buttons = object->property("acceptedButtons");
    return object->property("enabled").toBool() && buttons.isValid() &&
           (buttons.toInt() & Qt::LeftButton) != 0;
  }

  // The item that stands for a click `item` takes: a mouse area's own accessible element or its
  // parent; a tap handler's parent item. None when it takes no primary clicks.
  static QQuickItem* clickTarget(QQuickItem* item) {
    if (qstrcmp(item->metaObject()->className(), "QQuickMouseArea") == 0 &&
        takesPrimaryClicks(item)) {
      return accessibleAttached(item) != nullptr || item->parentItem() == nullptr
                 ? item
                 : item->parentItem();
    }
    for (QObject* child : item->children()) {
      if (qstrcmp(child->metaObject()->className(), "QQuickTapHandler") == 0 &&
          takesPrimaryClicks(child)) {
        return item;
      }
    }
    return nullptr;
  }

  static QString describeItem(const QQuickItem* item) {
    QString text = item->objectName().isEmpty()
                       ? QString::fromLatin1(item->metaObject()->className())
                       : item->objectName();
    for (const QQuickItem* parent = item->parentItem(); parent != nullptr;
         parent = parent->parentItem()) {
      if (!parent->objectName().isEmpty()) {
        return text + QStringLiteral(" in ") + parent->objectName();
      }
    }
    return text;
  }

  static QSet<QObject*> treeObjects(QQuickWindow* window) {
    QSet<QObject*> objects;
    collect(QAccessible::queryAccessibleInterface(window), objects, 0);
    return objects;
  }

  static void collect(QAccessibleInterface* face, QSet<QObject*>& objects, int depth) {
    // A cycle or a runaway tree ends the walk rather than the test.
    if (face == nullptr || !face->isValid() || depth > 200) {
      return;
    }
    objects.insert(face->object());
    for (int index = 0; index < face->childCount(); ++index) {
      collect(face->child(index), objects, depth + 1);
    }
  }
};
