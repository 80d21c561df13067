// One row of the cleanup preview list as the list view shows it: a category's header, its caution
// note, one of its items, or the row that lists more of them. Every text is already in the
// interface language; fields a kind does not use keep their empty values.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QtQml/qqmlregistration.h>

#include "Foundation/Theme/CVTone.hpp"

namespace corvane {

// An item's status tag: its text, the tone it is drawn in and the help text behind it.
struct CleanupStatusTag {
  Q_GADGET
  QML_VALUE_TYPE(cleanupStatusTag)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(corvane::CVTone::Tone tone MEMBER tone)
  Q_PROPERTY(QString tip MEMBER tip)

 public:
  QString text;
  CVTone::Tone tone = CVTone::Tone::Tertiary;
  QString tip;

  friend bool operator==(const CleanupStatusTag&, const CleanupStatusTag&) = default;
};

class CleanupPreviewRowKind : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of row kinds")

 public:
  enum Kind { Header, Caution, Item, More };
  Q_ENUM(Kind)
};

// Each property is a role of the row model, named like the property.
struct CleanupPreviewRow {
  Q_GADGET
  Q_PROPERTY(QString rowID MEMBER id)
  Q_PROPERTY(corvane::CleanupPreviewRowKind::Kind kind MEMBER kind)
  Q_PROPERTY(QString category MEMBER category)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString help MEMBER help)
  Q_PROPERTY(int count MEMBER count)
  Q_PROPERTY(QString sizeText MEMBER sizeText)
  Q_PROPERTY(QString systemImage MEMBER systemImage)
  Q_PROPERTY(bool checked MEMBER checked)
  Q_PROPERTY(bool partial MEMBER partial)
  Q_PROPERTY(bool checkEnabled MEMBER checkEnabled)
  Q_PROPERTY(bool expanded MEMBER expanded)
  Q_PROPERTY(bool caution MEMBER caution)
  Q_PROPERTY(bool endsCard MEMBER endsCard)
  Q_PROPERTY(QString itemID MEMBER itemID)
  Q_PROPERTY(QString path MEMBER path)
  Q_PROPERTY(int titleLines MEMBER titleLines)
  Q_PROPERTY(QString location MEMBER location)
  Q_PROPERTY(QString refusal MEMBER refusal)
  Q_PROPERTY(QString browserEffect MEMBER browserEffect)
  Q_PROPERTY(QString whatItIs MEMBER whatItIs)
  Q_PROPERTY(QString sizeNote MEMBER sizeNote)
  Q_PROPERTY(corvane::CleanupStatusTag tag MEMBER tag)
  Q_PROPERTY(bool selectable MEMBER selectable)
  Q_PROPERTY(QStringList paths MEMBER paths)
  Q_PROPERTY(bool pathsExpanded MEMBER pathsExpanded)
  Q_PROPERTY(bool last MEMBER last)
  Q_PROPERTY(bool separator MEMBER separator)
  Q_PROPERTY(int limit MEMBER limit)

 public:
  using Kind = CleanupPreviewRowKind::Kind;

  // "header:<category>", "caution:<category>", "item:<category>:<item id>", "more:<category>".
  QString id;
  Kind kind = Kind::Header;
  // The category's raw value.
  QString category;

  // Headers: the category's title and what it holds; items: the item's title. Caution rows:
  // the note; more rows: the button's text.
  QString title;
  QString help;
  // Headers: the number of items; more rows: the items not listed.
  int count = 0;
  QString sizeText;
  QString systemImage;
  bool checked = false;
  // Headers: some of the tickable items are ticked, not all.
  bool partial = false;
  bool checkEnabled = false;
  bool expanded = false;
  bool caution = false;
  // Caution rows: the group has no items, so the note ends the card.
  bool endsCard = false;

  // Items.
  QString itemID;
  QString path;
  int titleLines = 1;
  QString location;
  QString refusal;
  QString browserEffect;
  QString whatItIs;
  QString sizeNote;
  CleanupStatusTag tag;
  bool selectable = false;
  QStringList paths;
  bool pathsExpanded = false;
  // The last item of the whole group; another listed item follows.
  bool last = false;
  bool separator = false;

  // More rows: the limit in force.
  int limit = 0;

  friend bool operator==(const CleanupPreviewRow&, const CleanupPreviewRow&) = default;
};

}  // namespace corvane
