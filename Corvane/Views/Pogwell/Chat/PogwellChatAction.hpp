// One action the assistant proposes under its reply, as its card shows it: the fields it draws
// read as texts (an absent detail or figure reads as empty), and `handover()` gives the action
// unchanged, absent fields left out, in the form the navigator's `handle` takes.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>

#include "Services/AI/TovikAction.hpp"

namespace corvane {

struct PogwellChatAction {
  Q_GADGET
  QML_VALUE_TYPE(pogwellChatAction)
  Q_PROPERTY(QString id READ id)
  // The kind's raw value, as the kind's style and the navigator read it.
  Q_PROPERTY(QString kind READ kind)
  Q_PROPERTY(QString title READ title)
  Q_PROPERTY(QString detail READ detail)
  Q_PROPERTY(QString metric READ metric)
  // The title, or the kind's button text when there is none.
  Q_PROPERTY(QString label MEMBER label)

 public:
  TovikAction action;
  QString label;

  [[nodiscard]] QString id() const;
  [[nodiscard]] QString kind() const;
  [[nodiscard]] QString title() const;
  [[nodiscard]] QString detail() const;
  [[nodiscard]] QString metric() const;
  Q_INVOKABLE [[nodiscard]] QVariantMap handover() const;

  friend bool operator==(const PogwellChatAction&, const PogwellChatAction&) = default;
};

}  // namespace corvane
