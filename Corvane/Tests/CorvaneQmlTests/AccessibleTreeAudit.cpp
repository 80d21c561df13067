/*
 * Audits the accessible tree that Qt exposes for Qt Quick items and reports each problem as a line
 * of text, so an empty list means nothing was found. The checks that take a root cover a subtree:
 * names and states are read from its accessible elements, while unread texts are found by walking
 * the visual items and asking what the nearest accessible ancestor says. The other checks compare
 * given items with the state the caller expects, using the facts AccessibleFacts describes. Checks
 * append and carry on, so one element can yield several lines.
 */
#include "AccessibleTreeAudit.hpp"

#include <QAccessible>
#include <QHash>
#include <QRegularExpression>
#include <QVariantMap>
#include <cmath>

#include "AccessibleFacts.hpp"
#include "ShownTextAudit.hpp"
#include "Views/Accessibility/AccessibleRoles.hpp"

namespace corvane::testing::AccessibleTreeAudit {
namespace {

// Roles that mean little without a number: stateProblems requires a value interface with a valid
// value and range from these.
bool hasValueRole(int role) {
  return role == QAccessible::ProgressBar || role == QAccessible::Slider ||
         role == QAccessible::SpinBox || role == QAccessible::Dial;
}

// Not controls, yet a screen reader says their name as it enters them: a heading, a tab strip,
// a scroll bar or a dialog with none is read as a bare role.
bool namesWhatFollows(int role) {
  return role == QAccessible::Heading || role == QAccessible::PageTabList ||
         role == QAccessible::ScrollBar || role == QAccessible::Dialog;
}

// Roles of which one among siblings should be chosen. stateProblems groups just these by parent;
// choiceProblems accepts list items, menu items and checkable buttons as well, because there the
// caller says which items form the set.
bool isChoiceRole(int role) {
  return role == QAccessible::RadioButton || role == QAccessible::PageTab;
}

// Names the element in a report line. An accessible element need not be a Qt Quick item, so others
// go by their class name; that fallback reads the backing object, which must exist.
QString elementLabel(QAccessibleInterface* face) {
  const auto* item = qobject_cast<const QQuickItem*>(face->object());
  const QString who = item != nullptr
                          ? AccessibleFacts::label(item)
                          : QString::fromLatin1(face->object()->metaObject()->className());
  return who + QStringLiteral(" (") + AccessibleFacts::roleName(face->role()) + QStringLiteral(")");
}

bool nearly(double a, double b) {
  return std::abs(a - b) <= 1e-6 * std::max(1.0, std::abs(b));
}

QString textProblem(const QString& text, const QQuickItem* item, const QString& language,
                    const QStringList& allowed) {
  // The id check goes first, so a leaked id is reported as an id rather than as text in the wrong
  // language.
  if (const QString why = idLike(text, item); !why.isEmpty()) {
    return why;
  }
  return ShownTextAudit::problem(text, language, allowed);
}

}  // namespace

QString idLike(const QString& text, const QQuickItem* item) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    return {};
  }
  // An exact match with the objectName counts even when it looks like an ordinary word, such as
  // "Sidebar", which the pattern below would let through.
  if (item != nullptr && trimmed == item->objectName()) {
    return QStringLiteral("named by its id (") + trimmed + QStringLiteral(")");
  }
  // Compiled once and anchored at both ends, so the whole trimmed text must be one token:
  // "scan_failed" matches through its underscore and "userCache" through its inner capital, while
  // "Scan failed" has a space and passes. The lookahead exempts versions, since "v2.4" would
  // otherwise match as a dotted token.
  static const QRegularExpression token(
      "^(?!v\\d+(?:\\.\\d+)*$)"                                    // v2.4 is a version
      "(?:[a-z][a-z0-9]*(?:[A-Z][a-z0-9]*)*(?:[._][A-Za-z0-9]+)+"  // workbench.navigation
      "|[a-z]+(?:[A-Z][a-z0-9]+)+"                                 // userCache
      "|Q(?:Quick|Qml)\\w+|\\w+_QML(?:TYPE)?_\\d+)$");             // type names
  return token.match(trimmed).hasMatch()
             ? QStringLiteral("an internal id (") + trimmed + QStringLiteral(")")
             : QString();
}

QStringList nameProblems(QQuickItem* root, const QString& language, const QStringList& allowed) {
  QStringList found;
  // The popup's own node around `root` is where the focus lands as it opens.
  for (QQuickItem* item = root; item != nullptr; item = item->parentItem()) {
    // The class is matched by its name, which needs no private Qt header. The search starts at
    // `root` itself and ends at the nearest popup, so popups further out are not judged.
    if (item->inherits("QQuickPopupItem")) {
      QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(item);
      if (frame != nullptr && frame->text(QAccessible::Name).trimmed().isEmpty()) {
        found.append(elementLabel(frame) + QStringLiteral(": the popup around it has no name"));
      }
      break;
    }
  }
  for (QAccessibleInterface* face : AccessibleFacts::treeUnder(root)) {
    if (face->state().invisible) {
      continue;
    }
    const auto* item = qobject_cast<const QQuickItem*>(face->object());
    const QString name = face->text(QAccessible::Name);
    const QString description = face->text(QAccessible::Description);
    const QString who = elementLabel(face);
    if (name.trimmed().isEmpty()) {
      // A missing name is a fault just for elements a user can operate or focus, or whose name
      // introduces what follows. A purely structural element may stay unnamed.
      if (corvane::AccessibleRoles::isControl(face->role()) || face->state().focusable ||
          namesWhatFollows(face->role())) {
        found.append(who + QStringLiteral(": no name"));
      }
    } else if (const QString why = textProblem(name, item, language, allowed); !why.isEmpty()) {
      found.append(who + QStringLiteral(": name ") + why + QStringLiteral(": ") + name);
    }
    // Compared after trimming, and only for a non-empty name; otherwise an element with neither
    // text would count as repeating itself.
    if (!name.trimmed().isEmpty() && description.trimmed() == name.trimmed()) {
      found.append(who + QStringLiteral(": the description repeats the name: ") + name);
    }
    if (const QString why = textProblem(description, item, language, allowed); !why.isEmpty()) {
      found.append(who + QStringLiteral(": description ") + why + QStringLiteral(": ") +
                   description);
    }
  }
  return found;
}

QStringList stateProblems(QQuickItem* root) {
  QStringList found;
  // Sibling choices, by the element they sit in: how many there are and how many read as chosen.
  QHash<QObject*, QPair<int, int>> choices;
  // Holds the label of the last choice seen under each parent, as every insert replaces the one
  // before. It stands for the whole set in the report.
  QHash<QObject*, QString> choiceLabels;
  for (QAccessibleInterface* face : AccessibleFacts::treeUnder(root)) {
    if (face->state().invisible) {
      continue;
    }
    const int role = face->role();
    const QAccessible::State state = face->state();
    const QString who = elementLabel(face);
    if ((role == QAccessible::CheckBox || role == QAccessible::RadioButton) && !state.checkable) {
      found.append(who + QStringLiteral(": not checkable, so its state is never told"));
    }
    // A pressed or mixed state on a button that does not declare itself checkable contradicts its
    // own role.
    if (role == QAccessible::Button && (state.checked || state.checkStateMixed) &&
        !state.checkable) {
      found.append(who + QStringLiteral(": reads as pressed without being checkable"));
    }
    if (hasValueRole(role)) {
      QAccessibleValueInterface* value = face->valueInterface();
      // The null test must come first, as the second half calls through the pointer.
      if (value == nullptr || !value->currentValue().isValid()) {
        found.append(who + QStringLiteral(": no value"));
      } else {
        const double current = value->currentValue().toDouble();
        const double minimum = value->minimumValue().toDouble();
        const double maximum = value->maximumValue().toDouble();
        // Written as a negated comparison so that an empty range, such as 0 to 0, fails along with
        // a reversed one and with bounds that are not numbers. A value of 120 in 0 to 100 is
        // reported as "value 120 outside 0...100".
        if (!(minimum < maximum) || current < minimum || current > maximum) {
          found.append(
              who +
              QStringLiteral(": value %1 outside %2...%3").arg(current).arg(minimum).arg(maximum));
        }
      }
    }
    if (isChoiceRole(role)) {
      QAccessibleInterface* parent = face->parent();
      // Choices without a parent share the null key and are counted as one set. Radio buttons and
      // page tabs under the same parent are also counted together.
      QObject* key = parent != nullptr ? parent->object() : nullptr;
      auto& counts = choices[key];
      counts.first += 1;
      counts.second += (state.checked || state.selected) ? 1 : 0;
      choiceLabels.insert(key, who);
    }
  }
  // Runs after the walk because a set can be judged only when all its members are counted. QHash
  // has no fixed order, so the order of these lines may differ between runs.
  for (auto it = choices.cbegin(); it != choices.cend(); ++it) {
    const auto [count, chosen] = it.value();
    // A lone choice is not judged. Three tabs with none selected give count 3 and chosen 0,
    // reported as the last tab "and its 2 sibling choices: 0 marked chosen, not one".
    if (count >= 2 && chosen != 1) {
      found.append(choiceLabels.value(it.key()) +
                   QStringLiteral(" and its %1 sibling choices: %2 marked chosen, not one")
                       .arg(count - 1)
                       .arg(chosen));
    }
  }
  return found;
}

QStringList unreadTexts(QQuickItem* root, const QStringList& allowed) {
  QStringList found;
  if (root == nullptr) {
    return found;
  }
  // Collapses line breaks and runs of spaces, so a text laid out differently from its accessible
  // name still compares equal.
  const auto simplified = [](const QString& text) { return text.simplified(); };
  AccessibleFacts::walkShown(root, [&](QQuickItem* item) {
    // Text items are recognised by their properties rather than their class: a string `text`
    // together with a `font`. A missing `echoMode` converts to 0, the normal mode, so plain labels
    // stay in while password-style fields are skipped.
    const QVariant text = item->property("text");
    if (!item->property("font").isValid() || text.typeId() != QMetaType::QString ||
        item->property("echoMode").toInt() != 0 || !AccessibleFacts::isDrawn(item)) {
      return;
    }
    const QString shown = simplified(text.toString());
    if (shown.isEmpty() || allowed.contains(shown)) {
      return;
    }
    // Climbs from the text itself to the first item whose accessible attachment is not ignored.
    // That item alone decides: the return below ends the search whether or not it speaks the text,
    // so an outer ancestor cannot make up for it.
    for (QQuickItem* reader = item; reader != nullptr; reader = reader->parentItem()) {
      const QObject* attached = AccessibleFacts::accessibleAttached(reader);
      if (attached == nullptr || attached->property("ignored").toBool()) {
        continue;
      }
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(reader);
      // Name and description are joined because either may carry the text. Without an interface
      // the result is empty, which cannot contain `shown`, so the text is reported as not read.
      const QString said = face == nullptr ? QString()
                                           : simplified(face->text(QAccessible::Name) + u' ' +
                                                        face->text(QAccessible::Description));
      if (!said.contains(shown)) {
        found.append(AccessibleFacts::label(item) + QStringLiteral(": not read: ") + shown);
      }
      return;
    }
    // Reached when the climb ran out of parents, meaning that no ancestor exposes the text at all.
    found.append(AccessibleFacts::label(item) + QStringLiteral(": not in the tree: ") + shown);
  });
  return found;
}

QStringList switchProblems(QQuickItem* item, bool on) {
  const QVariantMap facts = AccessibleFacts::describe(item);
  const QString who = AccessibleFacts::label(item);
  const int role = facts.value(QStringLiteral("role")).toInt();
  QStringList found;
  if (!facts.value(QStringLiteral("inTree")).toBool()) {
    found.append(who + QStringLiteral(": not in the accessible tree"));
  }
  if (facts.value(QStringLiteral("name")).toString().trimmed().isEmpty()) {
    found.append(who + QStringLiteral(": no name"));
  }
  if (role != QAccessible::CheckBox && role != QAccessible::Button) {
    found.append(who + QStringLiteral(": a ") + facts.value(QStringLiteral("roleName")).toString() +
                 QStringLiteral(", not a switch"));
  }
  // The checked state is compared only for a checkable item; otherwise the one cause would be
  // reported twice.
  if (!facts.value(QStringLiteral("checkable")).toBool()) {
    found.append(who + QStringLiteral(": not checkable, so on and off read alike"));
  } else if (facts.value(QStringLiteral("checked")).toBool() != on) {
    found.append(who + (on ? QStringLiteral(": reads off while on")
                           : QStringLiteral(": reads on while off")));
  }
  return found;
}

QStringList choiceProblems(const QList<QQuickItem*>& items, int chosen) {
  QStringList found;
  // Judges each item by its position in the list. With `chosen` outside the list, such as -1, no
  // item is expected to be marked, so any marked one is reported.
  for (int index = 0; index < items.size(); ++index) {
    const QVariantMap facts = AccessibleFacts::describe(items.at(index));
    const QString who = AccessibleFacts::label(items.at(index));
    const int role = facts.value(QStringLiteral("role")).toInt();
    const bool checkable = facts.value(QStringLiteral("checkable")).toBool();
    // Roles differ in how they tell the choice: a radio button is checked, a page tab is selected.
    // Either one counts.
    const bool marked = facts.value(QStringLiteral("checked")).toBool() ||
                        facts.value(QStringLiteral("selected")).toBool();
    if (!facts.value(QStringLiteral("inTree")).toBool()) {
      found.append(who + QStringLiteral(": not in the accessible tree"));
    }
    if (!isChoiceRole(role) && role != QAccessible::ListItem && role != QAccessible::MenuItem &&
        !(role == QAccessible::Button && checkable)) {
      found.append(who + QStringLiteral(": a ") +
                   facts.value(QStringLiteral("roleName")).toString() +
                   QStringLiteral(", not a choice"));
    }
    if (index == chosen && !marked) {
      found.append(who + QStringLiteral(": the current choice, not marked chosen"));
    } else if (index != chosen && marked) {
      found.append(who + QStringLiteral(": marked chosen while another choice is current"));
    }
  }
  return found;
}

QStringList progressProblems(QQuickItem* item, double value, double minimum, double maximum) {
  const QVariantMap facts = AccessibleFacts::describe(item);
  const QString who = AccessibleFacts::label(item);
  QStringList found;
  if (!facts.value(QStringLiteral("inTree")).toBool()) {
    found.append(who + QStringLiteral(": not in the accessible tree"));
  }
  if (facts.value(QStringLiteral("role")).toInt() != QAccessible::ProgressBar) {
    found.append(who + QStringLiteral(": a ") + facts.value(QStringLiteral("roleName")).toString() +
                 QStringLiteral(", not a progress bar"));
  }
  // Stops here without a value, as the three comparisons below would only repeat the same fault.
  if (!facts.value(QStringLiteral("hasValue")).toBool()) {
    found.append(who + QStringLiteral(": tells no value"));
    return found;
  }
  // Tests validity as well as the number, because a missing fact converts to 0 and would pass when
  // 0 is expected. An actual 0.43 against 0.42 reads "value 0.43, not 0.42".
  const auto check = [&](const char* what, const QString& key, double expected) {
    const double actual = facts.value(key).toDouble();
    if (!facts.value(key).isValid() || !nearly(actual, expected)) {
      found.append(who + QStringLiteral(": %1 %2, not %3")
                             .arg(QLatin1String(what))
                             .arg(facts.value(key).toString())
                             .arg(expected));
    }
  };
  check("value", QStringLiteral("value"), value);
  check("minimum", QStringLiteral("minimum"), minimum);
  check("maximum", QStringLiteral("maximum"), maximum);
  return found;
}

}  // namespace corvane::testing::AccessibleTreeAudit
