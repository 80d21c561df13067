// One residual of the application uninstall sheet as its preview lists it: what and where it is,
// its size, whether it is ticked or locked, and why it stays or what to know about it. Texts are
// in the interface language.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct UninstallResidualRowValue {
  Q_GADGET
  QML_VALUE_TYPE(uninstallResidualRow)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString kindTitle MEMBER kindTitle)
  Q_PROPERTY(QString size MEMBER size)
  Q_PROPERTY(bool checked MEMBER checked)
  Q_PROPERTY(bool locked MEMBER locked)
  Q_PROPERTY(QString retention MEMBER retention)
  Q_PROPERTY(QString hint MEMBER hint)
  Q_PROPERTY(bool showSeparator MEMBER showSeparator)

 public:
  QString id;
  QString name;
  QString path;
  QString kindTitle;
  QString size;
  bool checked = false;
  bool locked = false;
  // Why the item stays; empty when it can go.
  QString retention;
  // The retention, else the item's note.
  QString hint;
  // Another row follows.
  bool showSeparator = false;

  friend bool operator==(const UninstallResidualRowValue&,
                         const UninstallResidualRowValue&) = default;
};

}  // namespace corvane
