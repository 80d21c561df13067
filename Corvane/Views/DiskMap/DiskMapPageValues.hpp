// What the disk map page shows, as QML reads it: the scan card, the volume header, the scope
// pills, the toolbar, the info popover, the empty canvas's message, the list's rows and extras and
// the floating detail strip. Every text is already in the interface language; a value that has
// nothing to show keeps its empty fields.
#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Views/DiskMap/DiskMapScope.hpp"

namespace corvane {

// The scan card: shown full before the first scan, compact over a map.
struct DiskMapScanCard {
  Q_GADGET
  QML_VALUE_TYPE(diskMapCard)
  Q_PROPERTY(bool shown MEMBER shown)
  Q_PROPERTY(bool compact MEMBER compact)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString detail MEMBER detail)
  Q_PROPERTY(QString identifier MEMBER identifier)
  Q_PROPERTY(bool startsScan MEMBER startsScan)
  Q_PROPERTY(bool stops MEMBER stops)

 public:
  bool shown = false;
  bool compact = false;
  QString title;
  QString detail;
  QString identifier;
  bool startsScan = false;
  bool stops = false;

  friend bool operator==(const DiskMapScanCard&, const DiskMapScanCard&) = default;
};

// A mounted volume the header's menu offers.
struct DiskMapVolumeChoice {
  Q_GADGET
  QML_VALUE_TYPE(diskMapVolumeChoice)
  Q_PROPERTY(QString mountPath MEMBER mountPath)
  Q_PROPERTY(QString title MEMBER title)

 public:
  QString mountPath;
  QString title;

  friend bool operator==(const DiskMapVolumeChoice&, const DiskMapVolumeChoice&) = default;
};

// The volume holding the scope; empty without one.
struct DiskMapHeader {
  Q_GADGET
  QML_VALUE_TYPE(diskMapHeader)
  Q_PROPERTY(bool hasVolume MEMBER hasVolume)
  Q_PROPERTY(QString headline MEMBER headline)
  Q_PROPERTY(QString freeText MEMBER freeText)
  Q_PROPERTY(bool showsBar MEMBER showsBar)
  Q_PROPERTY(double usedFraction MEMBER usedFraction)
  Q_PROPERTY(double purgeableFraction MEMBER purgeableFraction)
  Q_PROPERTY(QList<corvane::DiskMapVolumeChoice> volumes MEMBER volumes)

 public:
  bool hasVolume = false;
  QString headline;
  QString freeText;
  bool showsBar = false;
  double usedFraction = 0;
  double purgeableFraction = 0;
  QList<DiskMapVolumeChoice> volumes;

  friend bool operator==(const DiskMapHeader&, const DiskMapHeader&) = default;
};

// The scope pills: the active scope and each pill's title.
struct DiskMapScopes {
  Q_GADGET
  QML_VALUE_TYPE(diskMapScopes)
  Q_PROPERTY(corvane::DiskMapScope::Kind kind MEMBER kind)
  Q_PROPERTY(QString wholeDisk MEMBER wholeDisk)
  Q_PROPERTY(QString home MEMBER home)
  Q_PROPERTY(QString custom MEMBER custom)
  Q_PROPERTY(QString customTooltip MEMBER customTooltip)

 public:
  DiskMapScope::Kind kind = DiskMapScope::WholeDisk;
  QString wholeDisk;
  QString home;
  QString custom;
  QString customTooltip;

  friend bool operator==(const DiskMapScopes&, const DiskMapScopes&) = default;
};

// One step of the trail to the current folder.
struct DiskMapCrumb {
  Q_GADGET
  QML_VALUE_TYPE(diskMapCrumb)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(bool current MEMBER current)
  Q_PROPERTY(bool enabled MEMBER enabled)
  Q_PROPERTY(bool chevron MEMBER chevron)

 public:
  QString path;
  QString title;
  bool current = false;
  bool enabled = false;
  bool chevron = false;

  friend bool operator==(const DiskMapCrumb&, const DiskMapCrumb&) = default;
};

// The toolbar over the map; empty while there is no current folder.
struct DiskMapToolbarValue {
  Q_GADGET
  QML_VALUE_TYPE(diskMapToolbar)
  Q_PROPERTY(QList<corvane::DiskMapCrumb> crumbs MEMBER crumbs)
  Q_PROPERTY(QString summary MEMBER summary)
  Q_PROPERTY(QString childCount MEMBER childCount)
  Q_PROPERTY(QString zeroItems MEMBER zeroItems)
  Q_PROPERTY(bool showsRescan MEMBER showsRescan)

 public:
  QList<DiskMapCrumb> crumbs;
  QString summary;
  QString childCount;
  QString zeroItems;
  bool showsRescan = false;

  friend bool operator==(const DiskMapToolbarValue&, const DiskMapToolbarValue&) = default;
};

// One figure of the info popover.
struct DiskMapInfoRow {
  Q_GADGET
  QML_VALUE_TYPE(diskMapInfoRow)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString value MEMBER value)

 public:
  QString label;
  QString value;

  friend bool operator==(const DiskMapInfoRow&, const DiskMapInfoRow&) = default;
};

// The info popover; empty while there is no current folder.
struct DiskMapInfo {
  Q_GADGET
  QML_VALUE_TYPE(diskMapInfo)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QList<corvane::DiskMapInfoRow> rows MEMBER rows)
  Q_PROPERTY(QString issues MEMBER issues)
  Q_PROPERTY(QString unaccountedDetail MEMBER unaccountedDetail)

 public:
  QString path;
  QList<DiskMapInfoRow> rows;
  QString issues;
  QString unaccountedDetail;

  friend bool operator==(const DiskMapInfo&, const DiskMapInfo&) = default;
};

// What the canvas says when the current folder has nothing to draw.
struct DiskMapCanvasMessage {
  Q_GADGET
  QML_VALUE_TYPE(diskMapCanvasMessage)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString explanation MEMBER explanation)
  Q_PROPERTY(bool offersList MEMBER offersList)

 public:
  QString title;
  QString explanation;
  bool offersList = false;

  friend bool operator==(const DiskMapCanvasMessage&, const DiskMapCanvasMessage&) = default;
};

// One child of the current folder in the list.
struct DiskMapListRow {
  Q_GADGET
  QML_VALUE_TYPE(diskMapListRow)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(bool isDirectory MEMBER isDirectory)
  Q_PROPERTY(QString sizeText MEMBER sizeText)
  Q_PROPERTY(QColor swatch MEMBER swatch)
  Q_PROPERTY(bool selected MEMBER selected)
  Q_PROPERTY(QString revealLabel MEMBER revealLabel)

 public:
  QString path;
  QString name;
  // The symbol drawn before the name.
  QString symbol;
  bool isDirectory = false;
  QString sizeText;
  QColor swatch;
  bool selected = false;
  QString revealLabel;

  friend bool operator==(const DiskMapListRow&, const DiskMapListRow&) = default;
};

// What the list shows beside its rows.
struct DiskMapListExtras {
  Q_GADGET
  QML_VALUE_TYPE(diskMapListExtras)
  Q_PROPERTY(bool showsUnaccounted MEMBER showsUnaccounted)
  Q_PROPERTY(QString unaccountedText MEMBER unaccountedText)
  Q_PROPERTY(QColor unaccountedSwatch MEMBER unaccountedSwatch)
  Q_PROPERTY(QString emptyText MEMBER emptyText)
  Q_PROPERTY(bool showsMore MEMBER showsMore)

 public:
  bool showsUnaccounted = false;
  QString unaccountedText;
  QColor unaccountedSwatch;
  QString emptyText;
  bool showsMore = false;

  friend bool operator==(const DiskMapListExtras&, const DiskMapListExtras&) = default;
};

// The floating detail strip.
struct DiskMapHud {
  Q_GADGET
  QML_VALUE_TYPE(diskMapHud)
  Q_PROPERTY(bool shown MEMBER shown)
  Q_PROPERTY(bool pinned MEMBER pinned)
  Q_PROPERTY(QColor swatch MEMBER swatch)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString sizeText MEMBER sizeText)
  Q_PROPERTY(QString location MEMBER location)
  Q_PROPERTY(QString path MEMBER path)

 public:
  bool shown = false;
  bool pinned = false;
  QColor swatch;
  QString symbol;
  QString title;
  QString sizeText;
  QString location;
  QString path;

  friend bool operator==(const DiskMapHud&, const DiskMapHud&) = default;
};

}  // namespace corvane
