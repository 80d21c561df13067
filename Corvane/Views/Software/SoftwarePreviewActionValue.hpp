// One of the assistant's suggestions above the application list: an application to look at in the
// uninstall preview, and why.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct SoftwarePreviewActionValue {
  Q_GADGET
  QML_VALUE_TYPE(softwarePreviewAction)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString reason MEMBER reason)

 public:
  QString title;
  QString path;
  QString reason;

  friend bool operator==(const SoftwarePreviewActionValue&,
                         const SoftwarePreviewActionValue&) = default;
};

}  // namespace corvane
