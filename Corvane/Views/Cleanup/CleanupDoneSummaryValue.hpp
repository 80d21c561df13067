// What the summary after a Trash run shows: its title and summary line, the failed items grouped
// by why they failed, the error texts, and whether the failed items can be reviewed in the
// preview. Empty (`shown` false) outside the done phase.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

struct CleanupFailureEntry {
  Q_GADGET
  QML_VALUE_TYPE(cleanupFailureEntry)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString path MEMBER path)

 public:
  QString name;
  QString path;

  friend bool operator==(const CleanupFailureEntry&, const CleanupFailureEntry&) = default;
};

// The failures of one kind: "<kind title> · <count>", the kind's reason and its entries.
struct CleanupFailureGroupValue {
  Q_GADGET
  QML_VALUE_TYPE(cleanupFailureGroup)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString reason MEMBER reason)
  Q_PROPERTY(QList<corvane::CleanupFailureEntry> failures MEMBER failures)

 public:
  QString title;
  QString reason;
  QList<CleanupFailureEntry> failures;

  friend bool operator==(const CleanupFailureGroupValue&,
                         const CleanupFailureGroupValue&) = default;
};

struct CleanupDoneSummaryValue {
  Q_GADGET
  QML_VALUE_TYPE(cleanupDoneSummary)
  Q_PROPERTY(bool shown MEMBER shown)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString summaryLine MEMBER summaryLine)
  Q_PROPERTY(QString storageHelp MEMBER storageHelp)
  Q_PROPERTY(int succeeded MEMBER succeeded)
  Q_PROPERTY(int failureCount MEMBER failureCount)
  Q_PROPERTY(bool canReview MEMBER canReview)
  Q_PROPERTY(QString unprocessedText MEMBER unprocessedText)
  Q_PROPERTY(QString reviewText MEMBER reviewText)
  Q_PROPERTY(QList<corvane::CleanupFailureGroupValue> failureGroups MEMBER failureGroups)
  Q_PROPERTY(QString errorsText MEMBER errorsText)

 public:
  bool shown = false;
  // The keys the title and the summary line come from (the line's key is empty when none is
  // shown).
  QString titleKey;
  QString summaryKey;
  QString title;
  QString summaryLine;
  // The summary line's help text; empty when nothing succeeded.
  QString storageHelp;
  int succeeded = 0;
  int failureCount = 0;
  bool canReview = false;
  QString unprocessedText;
  QString reviewText;
  // By kind in the kind's declaration order.
  QList<CleanupFailureGroupValue> failureGroups;
  // The error texts, one a line; empty when there are none.
  QString errorsText;

  friend bool operator==(const CleanupDoneSummaryValue&, const CleanupDoneSummaryValue&) = default;
};

}  // namespace corvane
