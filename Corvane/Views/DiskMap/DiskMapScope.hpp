// What the disk map page's scope pills choose: the whole disk, the home folder or a chosen folder.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class DiskMapScope : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of the disk map page's scopes")

 public:
  enum Kind { WholeDisk, Home, Custom };
  Q_ENUM(Kind)
};

}  // namespace corvane
