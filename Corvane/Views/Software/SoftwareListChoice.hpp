// The choices the software page's header offers over its lists: which list is on show and the
// order of the application list.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class SoftwareListChoice : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of list choices")

 public:
  enum Kind { Apps, Tools };
  Q_ENUM(Kind)
  enum Order { BySize, ByName };
  Q_ENUM(Order)
};

}  // namespace corvane
