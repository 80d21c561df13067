// What the in-app preview panel shows of a file: its name and facts (kind and size), the picture
// or the text when it is one, and the note under them (why nothing is shown, or that the text is
// cut short). Read once when the panel opens.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct CleanupFilePreview;

struct CleanupQuickLookValue {
  Q_GADGET
  QML_VALUE_TYPE(cleanupQuickLook)
  Q_PROPERTY(bool isImage MEMBER isImage)
  Q_PROPERTY(bool isText MEMBER isText)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString facts MEMBER facts)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString imageSource MEMBER imageSource)
  Q_PROPERTY(QString message MEMBER message)

 public:
  bool isImage = false;
  bool isText = false;
  QString name;
  QString facts;
  QString text;
  // A data URL of the picture.
  QString imageSource;
  QString message;

  // The panel's values for a preview read from disk; shared by every page that previews files.
  [[nodiscard]] static CleanupQuickLookValue of(const CleanupFilePreview& preview);

  friend bool operator==(const CleanupQuickLookValue&, const CleanupQuickLookValue&) = default;
};

}  // namespace corvane
