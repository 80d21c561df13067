// The entries of the overlay's two menus in the interface language. `item` names the choice
// handed back to the overlay model ("divider" draws a rule). The pet menu's entries are always
// enabled and never checkable, so they carry neither field and the menu reads them as such.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct PogwellMenuEntry {
  Q_GADGET
  QML_VALUE_TYPE(pogwellMenuEntry)
  Q_PROPERTY(QString item MEMBER item)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(bool enabled MEMBER enabled)
  Q_PROPERTY(bool checked MEMBER checked)
  Q_PROPERTY(QString symbol MEMBER symbol)

 public:
  QString item;
  QString title;
  bool enabled = false;
  bool checked = false;
  // "checkmark" beside the checked entry.
  QString symbol;

  friend bool operator==(const PogwellMenuEntry&, const PogwellMenuEntry&) = default;
};

struct PogwellPetMenuEntry {
  Q_GADGET
  QML_VALUE_TYPE(pogwellPetMenuEntry)
  Q_PROPERTY(QString item MEMBER item)
  Q_PROPERTY(QString title MEMBER title)

 public:
  QString item;
  QString title;

  friend bool operator==(const PogwellPetMenuEntry&, const PogwellPetMenuEntry&) = default;
};

}  // namespace corvane
