/*
 * Drives a window with simulated key presses and turns the focus trail into readable fault lines.
 * walk records the trail as Stop values; describe, problems and rowOrderProblems read that vector
 * afterwards and press no keys. The ring and visibility flags date from the moment of each stop,
 * while labels, roles and positions are read when the trail is examined, so examine it before the
 * scene changes. Nothing is kept between calls.
 */
#include "TabChainWalk.hpp"

#include <QAccessible>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QSet>
#include <QTest>
#include <algorithm>

#include "AccessibleFacts.hpp"

namespace corvane::testing::TabChainWalk {
namespace {

// Qt Quick can name the window's content item as the active focus item when no control has focus,
// so that counts as nothing focused.
QQuickItem* focusedItem(QQuickWindow* window) {
  QQuickItem* item = window->activeFocusItem();
  return item == window->contentItem() ? nullptr : item;
}

bool isAllowed(const QQuickItem* item, const QStringList& allowed) {
  return allowed.contains(item->objectName()) || allowed.contains(AccessibleFacts::label(item));
}

bool isCovered(const QQuickItem* target, const QSet<const QQuickItem*>& reached) {
  return std::any_of(reached.begin(), reached.end(), [&](const QQuickItem* stop) {
    return stop == target || stop->isAncestorOf(target) || target->isAncestorOf(stop);
  });
}

}  // namespace

std::vector<Stop> walk(QQuickItem* root, bool backwards, int limit) {
  std::vector<Stop> stops;
  QQuickWindow* window = root != nullptr ? root->window() : nullptr;
  if (window == nullptr) {
    return stops;
  }
  // A QPointer, as a key handler may destroy this item during the walk; it then reads null and no
  // focus is restored.
  const QPointer<QQuickItem> start = focusedItem(window);
  QSet<QQuickItem*> seen;
  bool lastWasNothing = false;
  for (int press = 0; press < limit; ++press) {
    if (backwards) {
      // Qt reports Shift+Tab as Key_Backtab, so the backwards press sends that key along with the
      // modifier.
      QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    } else {
      QTest::keyClick(window, Qt::Key_Tab);
    }
    // Handlers that place focus a moment later (Qt.callLater) have their say first.
    QCoreApplication::processEvents();
    QQuickItem* item = focusedItem(window);
    if (item == nullptr) {
      // Only two empty presses in a row end the walk. Going A, nothing, B, nothing, nothing gives
      // four stops: the last press adds none.
      if (lastWasNothing) {
        break;
      }
      lastWasNothing = true;
      stops.push_back({});
      continue;
    }
    lastWasNothing = false;
    if (seen.contains(item)) {
      break;
    }
    seen.insert(item);
    stops.push_back(
        {item, AccessibleFacts::showsFocusRing(item), AccessibleFacts::isOnScreen(item)});
  }
  // The walk leaves the focus where it found it, so a test goes on from there.
  if (start != nullptr && focusedItem(window) != start) {
    start->forceActiveFocus(Qt::OtherFocusReason);
  }
  return stops;
}

QVariantList describe(const std::vector<Stop>& stops, const QQuickItem* root) {
  QVariantList list;
  for (const Stop& stop : stops) {
    QQuickItem* item = stop.item.data();
    const QVariantMap facts = AccessibleFacts::describe(item);
    list.append(QVariantMap{
        {QStringLiteral("item"), QVariant::fromValue<QObject*>(item)},
        {QStringLiteral("label"), AccessibleFacts::label(item)},
        {QStringLiteral("name"), facts.value(QStringLiteral("name"))},
        {QStringLiteral("role"), facts.value(QStringLiteral("role"))},
        {QStringLiteral("roleName"), facts.value(QStringLiteral("roleName"))},
        {QStringLiteral("focusRing"), stop.focusRing},
        {QStringLiteral("onScreen"), stop.onScreen},
        {QStringLiteral("inRoot"),
         item != nullptr && root != nullptr && (item == root || root->isAncestorOf(item))}});
  }
  return list;
}

QStringList problems(QQuickItem* root, const std::vector<Stop>& stops, const QStringList& allowed) {
  QStringList found;
  if (root == nullptr || root->window() == nullptr) {
    return {QStringLiteral("no window to walk")};
  }
  QSet<const QQuickItem*> reached;
  QString previous = QStringLiteral("the start");
  for (const Stop& stop : stops) {
    const QQuickItem* item = stop.item.data();
    if (item == nullptr) {
      found.append(QStringLiteral("Tab after ") + previous +
                   QStringLiteral(" leaves focus on nothing"));
      previous = QStringLiteral("nothing");
      continue;
    }
    // Allowed items are added too, before they are passed over, because they can still cover a
    // click target.
    reached.insert(item);
    previous = AccessibleFacts::label(item);
    if (isAllowed(item, allowed)) {
      continue;
    }
    // A stop off screen gets just this line, even when its ring is missing as well.
    if (!stop.onScreen) {
      found.append(previous + QStringLiteral(": has focus off screen"));
    } else if (!stop.focusRing) {
      found.append(previous + QStringLiteral(": has focus but shows no focus ring"));
    }
  }
  // Several items may lead to the same click target; the set keeps it to one line.
  QSet<const QQuickItem*> clickTargets;
  AccessibleFacts::walkShown(root, [&](QQuickItem* item) {
    if (isAllowed(item, allowed) || !AccessibleFacts::isDrawn(item)) {
      return;
    }
    // A list or scope that hands its focus on to an item inside it counts as reached.
    const bool handedOn = std::any_of(reached.begin(), reached.end(), [&](const QQuickItem* stop) {
      return item->isAncestorOf(stop);
    });
    if (item->activeFocusOnTab() && !reached.contains(item) && !handedOn) {
      found.append(AccessibleFacts::label(item) +
                   QStringLiteral(": takes focus but Tab never reaches it"));
    }
    QQuickItem* target = AccessibleFacts::clickTarget(item);
    // A target that takes Tab focus itself is left to the check above.
    if (target != nullptr && !clickTargets.contains(target) &&
        !AccessibleFacts::isIgnored(target) && !isAllowed(target, allowed) &&
        !target->activeFocusOnTab() && !isCovered(target, reached)) {
      clickTargets.insert(target);
      found.append(AccessibleFacts::label(target) +
                   QStringLiteral(": takes clicks but no key press reaches it"));
    }
  });
  return found;
}

QStringList rowOrderProblems(QQuickItem* list, const std::vector<Stop>& stops) {
  QStringList found;
  auto* content = list->property("contentItem").value<QQuickItem*>();
  if (content == nullptr) {
    return {QStringLiteral("not a list: ") + AccessibleFacts::label(list)};
  }
  int previousRow = -1;
  QString previous;
  for (const Stop& stop : stops) {
    QQuickItem* item = stop.item.data();
    if (item == nullptr || !list->isAncestorOf(item)) {
      continue;
    }
    // indexAt expects coordinates of the list's content, which moves as the list scrolls, so the
    // centre is mapped there and not to the list.
    const QPointF centre = item->mapToItem(content, QPointF(item->width() / 2, item->height() / 2));
    // Stays -1 when no row lies at that point, which then counts as before a row already seen.
    int row = -1;
    QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, row), Q_ARG(qreal, centre.x()),
                              Q_ARG(qreal, centre.y()));
    const QString label = AccessibleFacts::label(item);
    // Rows 0, 2, 1, 3 give one line, for row 1: previousRow stays at 2, and 3 then passes. Equal
    // rows pass, so one row may hold several stops.
    if (row < previousRow) {
      found.append(label + QStringLiteral(" (row ") + QString::number(row) +
                   QStringLiteral(") comes after ") + previous + QStringLiteral(" (row ") +
                   QString::number(previousRow) + QStringLiteral(")"));
    }
    previousRow = std::max(previousRow, row);
    previous = label;
  }
  return found;
}

}  // namespace corvane::testing::TabChainWalk
