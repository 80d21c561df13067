// The Tab chain of a window as a keyboard user meets it: real Tab (or Shift+Tab) presses, the
// item that has focus after each, whether a person sees that item and its focus ring, and which
// controls no key press ever reaches.
#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace corvane::testing::TabChainWalk {

// One stop of the walk: the item focused after a press (null when focus went nowhere).
struct Stop {
  QPointer<QQuickItem> item;
  bool focusRing = false;
  bool onScreen = false;
};

// Presses Tab (Shift+Tab when `backwards`) in the window of `root`, from wherever focus is,
// until focus comes back to an item it already reached, stays on nothing twice, or `limit`
// presses were made. Each stop is recorded once, in the order reached. The focus then goes back
// to where it was.
[[nodiscard]] std::vector<Stop> walk(QQuickItem* root, bool backwards, int limit = 200);

// {item, label, name, role, roleName, focusRing, onScreen, inRoot} of each stop.
[[nodiscard]] QVariantList describe(const std::vector<Stop>& stops, const QQuickItem* root);

// One line for each fault the walk shows: a stop with no ring or off screen, focus dropped to
// nothing, an item under `root` that takes Tab focus but was never reached (nor handed its focus
// on to an item inside it), an item that takes
// clicks while no reached item is it, holds it or lies inside it. Items whose objectName or label
// is in `allowed` are passed over (say, rows reached by the arrow keys instead).
[[nodiscard]] QStringList problems(QQuickItem* root, const std::vector<Stop>& stops,
                                   const QStringList& allowed);

// One line for each stop inside `list` (a ListView) whose row comes before the row of the stop
// inside it reached just before: Tab leaving the order the rows are read in.
[[nodiscard]] QStringList rowOrderProblems(QQuickItem* list, const std::vector<Stop>& stops);

}  // namespace corvane::testing::TabChainWalk
