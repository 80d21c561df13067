// What the AI tool cleanup page lists, as QML reads it: the issue lines, the sections with their
// groups, the open groups' candidate rows, a tool's ages and the confirmation sheet's resources.
// Every text is already in the interface language; a value that has nothing to show keeps its
// empty fields.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Foundation/Theme/CVTone.hpp"

namespace corvane {

// A scan issue: its text and its reason code.
struct AIToolCleanupIssue {
  Q_GADGET
  QML_VALUE_TYPE(aiToolCleanupIssue)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString code MEMBER code)

 public:
  QString text;
  QString code;

  friend bool operator==(const AIToolCleanupIssue&, const AIToolCleanupIssue&) = default;
};

// One conversation age a tool's picker offers: its raw value, which setAge takes back, and title.
struct AIToolCleanupAgeOption {
  Q_GADGET
  QML_VALUE_TYPE(aiToolCleanupAgeOption)
  Q_PROPERTY(QString age MEMBER age)
  Q_PROPERTY(QString title MEMBER title)

 public:
  QString age;
  QString title;

  friend bool operator==(const AIToolCleanupAgeOption&, const AIToolCleanupAgeOption&) = default;
};

// One candidate row of an open group.
struct AIToolCleanupRow {
  Q_GADGET
  QML_VALUE_TYPE(aiToolCleanupRow)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(bool cleaned MEMBER cleaned)
  Q_PROPERTY(QString cleanedText MEMBER cleanedText)
  Q_PROPERTY(bool canSelect MEMBER canSelect)
  Q_PROPERTY(bool selected MEMBER selected)
  Q_PROPERTY(bool inUse MEMBER inUse)
  Q_PROPERTY(bool showsStateTag MEMBER showsStateTag)
  Q_PROPERTY(QString stateText MEMBER stateText)
  Q_PROPERTY(corvane::CVTone::Tone stateTone MEMBER stateTone)
  Q_PROPERTY(QString statusLine MEMBER statusLine)
  Q_PROPERTY(QString modifiedLine MEMBER modifiedLine)
  Q_PROPERTY(QString modelLine MEMBER modelLine)
  Q_PROPERTY(QString worktreeLine MEMBER worktreeLine)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString shownPath MEMBER shownPath)
  Q_PROPERTY(QString sizeText MEMBER sizeText)
  Q_PROPERTY(QString fullSizeText MEMBER fullSizeText)
  Q_PROPERTY(bool hasTool MEMBER hasTool)
  Q_PROPERTY(bool manageable MEMBER manageable)
  Q_PROPERTY(QString revealLabel MEMBER revealLabel)
  Q_PROPERTY(bool divider MEMBER divider)

 public:
  QString id;
  QString title;
  bool cleaned = false;
  QString cleanedText;
  bool canSelect = false;
  bool selected = false;
  bool inUse = false;
  bool showsStateTag = false;
  QString stateText;
  // Ready is a success, in use a warning, anything else neutral.
  CVTone::Tone stateTone = CVTone::Tone::Neutral;
  QString statusLine;
  QString modifiedLine;
  QString modelLine;
  QString worktreeLine;
  QString path;
  QString shownPath;
  QString sizeText;
  QString fullSizeText;
  bool hasTool = false;
  // A command-line tool not yet uninstalled: the row offers its uninstall sheet.
  bool manageable = false;
  QString revealLabel;
  // Another row follows in the group.
  bool divider = false;

  friend bool operator==(const AIToolCleanupRow&, const AIToolCleanupRow&) = default;
};

// One group of a section; the rows only while it is open.
struct AIToolCleanupGroupValue {
  Q_GADGET
  QML_VALUE_TYPE(aiToolCleanupGroup)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString summary MEMBER summary)
  Q_PROPERTY(bool displayOnly MEMBER displayOnly)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString markerLabel MEMBER markerLabel)
  Q_PROPERTY(bool checked MEMBER checked)
  Q_PROPERTY(QString checkboxTitle MEMBER checkboxTitle)
  Q_PROPERTY(QString detailsLabel MEMBER detailsLabel)
  Q_PROPERTY(bool expanded MEMBER expanded)
  Q_PROPERTY(bool hasAgePicker MEMBER hasAgePicker)
  Q_PROPERTY(QString age MEMBER age)
  Q_PROPERTY(QList<corvane::AIToolCleanupAgeOption> ages MEMBER ages)
  Q_PROPERTY(QString ageLabel MEMBER ageLabel)
  Q_PROPERTY(bool showsEligible MEMBER showsEligible)
  Q_PROPERTY(QString eligibleText MEMBER eligibleText)
  Q_PROPERTY(bool eligibleZero MEMBER eligibleZero)
  Q_PROPERTY(QString eligibleLabel MEMBER eligibleLabel)
  Q_PROPERTY(bool isLast MEMBER isLast)
  Q_PROPERTY(QList<corvane::AIToolCleanupRow> rows MEMBER rows)
  Q_PROPERTY(int moreCount MEMBER moreCount)
  Q_PROPERTY(QString moreText MEMBER moreText)
  Q_PROPERTY(QString emptyText MEMBER emptyText)

 public:
  QString id;
  QString title;
  QString summary;
  // Nothing in the group can be chosen: a marker stands for the checkbox.
  bool displayOnly = false;
  QString symbol;
  QString markerLabel;
  bool checked = false;
  QString checkboxTitle;
  QString detailsLabel;
  bool expanded = false;
  bool hasAgePicker = false;
  // The tool's chosen age (a raw value), and every age in order.
  QString age;
  QList<AIToolCleanupAgeOption> ages;
  QString ageLabel;
  bool showsEligible = false;
  QString eligibleText;
  bool eligibleZero = false;
  QString eligibleLabel;
  // The section's last group.
  bool isLast = false;
  QList<AIToolCleanupRow> rows;
  // The rows beyond the limit, and the show-more button's text.
  int moreCount = 0;
  QString moreText;
  // Shown in place of the rows of an open group that lists none.
  QString emptyText;

  friend bool operator==(const AIToolCleanupGroupValue&, const AIToolCleanupGroupValue&) = default;
};

// One section in page order: its raw value, title, issue lines and groups.
struct AIToolCleanupSectionValue {
  Q_GADGET
  QML_VALUE_TYPE(aiToolCleanupSection)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QList<corvane::AIToolCleanupIssue> issues MEMBER issues)
  Q_PROPERTY(QList<corvane::AIToolCleanupGroupValue> groups MEMBER groups)

 public:
  QString id;
  QString title;
  QList<AIToolCleanupIssue> issues;
  QList<AIToolCleanupGroupValue> groups;

  friend bool operator==(const AIToolCleanupSectionValue&,
                         const AIToolCleanupSectionValue&) = default;
};

// One resource the confirmation sheet lists: its path, the path as shown and its size.
struct AIToolCleanupConfirmResource {
  Q_GADGET
  QML_VALUE_TYPE(aiToolCleanupConfirmResource)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString shown MEMBER shown)
  Q_PROPERTY(QString bytes MEMBER bytes)

 public:
  QString path;
  QString shown;
  QString bytes;

  friend bool operator==(const AIToolCleanupConfirmResource&,
                         const AIToolCleanupConfirmResource&) = default;
};

}  // namespace corvane
