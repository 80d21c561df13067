// The rows of the software page's lists (tier headers, applications, tools, the empty row) as a
// keyed row model, so a sizing update keeps the list's delegates and its scroll place. Each field
// of a row is a role of its own; fields a kind does not use keep their empty values.
#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Foundation/Theme/CVTone.hpp"
#include "Views/Components/KeyedRowListModel.hpp"

namespace corvane {

class SoftwareListRowKind : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of row kinds")

 public:
  enum Kind { Tier, Unmeasured, App, Tool, Empty };
  Q_ENUM(Kind)
};

struct SoftwareListRow {
  Q_GADGET
  Q_PROPERTY(QString rowID MEMBER id)
  Q_PROPERTY(corvane::SoftwareListRowKind::Kind kind MEMBER kind)
  Q_PROPERTY(QString tier MEMBER tier)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString subtitle MEMBER subtitle)
  Q_PROPERTY(QString countText MEMBER countText)
  Q_PROPERTY(bool collapsed MEMBER collapsed)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(QString bundleIdentifier MEMBER bundleIdentifier)
  Q_PROPERTY(QString version MEMBER version)
  Q_PROPERTY(QString sizeText MEMBER sizeText)
  Q_PROPERTY(QString sizeDetail MEMBER sizeDetail)
  Q_PROPERTY(QString sizeHelp MEMBER sizeHelp)
  Q_PROPERTY(QString tag MEMBER tag)
  Q_PROPERTY(QString sourceKey MEMBER sourceKey)
  Q_PROPERTY(corvane::CVTone::Tone tagTone MEMBER tagTone)
  Q_PROPERTY(bool gone MEMBER gone)
  Q_PROPERTY(bool focused MEMBER focused)
  Q_PROPERTY(QString actionKey MEMBER actionKey)
  Q_PROPERTY(QString actionHelp MEMBER actionHelp)
  Q_PROPERTY(QString iconSource MEMBER iconSource)
  Q_PROPERTY(QString toolID MEMBER toolID)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(bool cleaned MEMBER cleaned)
  Q_PROPERTY(QString channel MEMBER channel)
  Q_PROPERTY(bool running MEMBER running)
  Q_PROPERTY(bool guarded MEMBER guarded)
  Q_PROPERTY(QString subtitleHelp MEMBER subtitleHelp)
  Q_PROPERTY(QString packageId MEMBER packageId)
  Q_PROPERTY(QString totalText MEMBER totalText)
  Q_PROPERTY(QString splitText MEMBER splitText)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(bool first MEMBER first)
  Q_PROPERTY(bool separator MEMBER separator)

 public:
  using Kind = SoftwareListRowKind::Kind;

  // "tier:<tier>", "unmeasured", "empty", an application's path or a tool's id.
  QString id;
  Kind kind = Kind::Empty;

  // Tier and unmeasured headers; `tier` is the tier's raw value.
  QString tier;
  QString title;
  QString subtitle;
  QString countText;
  bool collapsed = false;

  // Applications and tools.
  QString name;
  QString path;
  QString bundleIdentifier;
  QString version;
  QString sizeText;
  QString sizeDetail;
  QString sizeHelp;
  // The text keys of the tag and of the source's spoken name.
  QString tag;
  QString sourceKey;
  CVTone::Tone tagTone = CVTone::Tone::Neutral;
  bool gone = false;
  bool focused = false;
  QString actionKey;
  QString actionHelp;
  QString iconSource;

  // Tools.
  QString toolID;
  QString symbol;
  bool cleaned = false;
  QString channel;
  bool running = false;
  // The tool may not be uninstalled.
  bool guarded = false;
  QString subtitleHelp;
  QString packageId;
  QString totalText;
  QString splitText;

  // The empty row.
  QString text;

  // The first row of its group, and a row another row of the group follows.
  bool first = false;
  bool separator = false;

  friend bool operator==(const SoftwareListRow&, const SoftwareListRow&) = default;
};

class SoftwareListRowModel : public KeyedRowListModel<SoftwareListRow> {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The software page's model owns its row models")

 public:
  using KeyedRowListModel::KeyedRowListModel;

  // The position of the row with `rowID`, or -1.
  [[nodiscard]] Q_INVOKABLE int indexOf(const QString& rowID) const { return positionOf(rowID); }
};

}  // namespace corvane
