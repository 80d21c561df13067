// What the confirmation sheet shows for the current selection: its title and confirm button, and
// the paths of the items moved to the Trash (revocable) and of the items removed for good
// (permanent), in full and as shown, with each section's subtitle.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct CleanupConfirmationValue {
  Q_GADGET
  QML_VALUE_TYPE(cleanupConfirmation)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString actionTitle MEMBER actionTitle)
  Q_PROPERTY(bool canConfirm MEMBER canConfirm)
  Q_PROPERTY(bool hasRevocable MEMBER hasRevocable)
  Q_PROPERTY(bool hasPermanent MEMBER hasPermanent)
  Q_PROPERTY(QStringList revocablePaths MEMBER revocablePaths)
  Q_PROPERTY(QStringList permanentPaths MEMBER permanentPaths)
  Q_PROPERTY(QStringList revocableShownPaths MEMBER revocableShownPaths)
  Q_PROPERTY(QStringList permanentShownPaths MEMBER permanentShownPaths)
  Q_PROPERTY(QString revocableSubtitle MEMBER revocableSubtitle)
  Q_PROPERTY(QString permanentSubtitle MEMBER permanentSubtitle)

 public:
  // The keys the title and the button's text come from.
  QString titleKey;
  QString actionKey;
  QString title;
  QString actionTitle;
  bool canConfirm = false;
  bool hasRevocable = false;
  bool hasPermanent = false;
  QStringList revocablePaths;
  QStringList permanentPaths;
  QStringList revocableShownPaths;
  QStringList permanentShownPaths;
  QString revocableSubtitle;
  QString permanentSubtitle;

  friend bool operator==(const CleanupConfirmationValue&,
                         const CleanupConfirmationValue&) = default;
};

}  // namespace corvane
