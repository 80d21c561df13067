// One data folder of the tool uninstall sheet: its path, its size as text and whether it goes.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct CliUninstallDataRowValue {
  Q_GADGET
  QML_VALUE_TYPE(cliUninstallDataRow)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString size MEMBER size)
  Q_PROPERTY(bool checked MEMBER checked)

 public:
  QString path;
  QString size;
  bool checked = false;

  friend bool operator==(const CliUninstallDataRowValue&,
                         const CliUninstallDataRowValue&) = default;
};

}  // namespace corvane
