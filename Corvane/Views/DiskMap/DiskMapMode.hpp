// How the disk map page shows the current folder: as the treemap or as a sorted list.
#pragma once

#include <QObject>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class DiskMapMode : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of the disk map page's modes")

 public:
  enum Mode { Map, List };
  Q_ENUM(Mode)
};

}  // namespace corvane
