// What the menu bar panel shows, as QML reads it: the header, a metric card, the battery row and a
// process row. Every text is already in the interface language.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QtQml/qqmlregistration.h>

#include "Services/Navigation/AppNavigatorObject.hpp"

namespace corvane {

// The named colour a card or the score is drawn in.
class PanelTint : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of the panel's tints")

 public:
  enum Tint { Secondary, Green, Orange, Mint, Red, Blue, Cyan, Purple };
  Q_ENUM(Tint)
};

// What a card draws under its value.
class PanelGraphic : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of the panel's card graphics")

 public:
  enum Graphic { CoreBars, Fill, Sparkline, FanReading };
  Q_ENUM(Graphic)
};

struct PanelHeaderValue {
  Q_GADGET
  QML_VALUE_TYPE(panelHeader)
  Q_PROPERTY(QString score MEMBER score)
  Q_PROPERTY(bool hasTotal MEMBER hasTotal)
  Q_PROPERTY(QString status MEMBER status)
  Q_PROPERTY(QString subtitle MEMBER subtitle)
  Q_PROPERTY(QString explanation MEMBER explanation)
  Q_PROPERTY(corvane::PanelTint::Tint tint MEMBER tint)
  Q_PROPERTY(QStringList facts MEMBER facts)
  Q_PROPERTY(QString uptime MEMBER uptime)

 public:
  QString score;
  bool hasTotal = false;
  QString status;
  QString subtitle;
  QString explanation;
  PanelTint::Tint tint = PanelTint::Secondary;
  QStringList facts;
  QString uptime;

  friend bool operator==(const PanelHeaderValue&, const PanelHeaderValue&) = default;
};

struct PanelCardValue {
  Q_GADGET
  QML_VALUE_TYPE(panelCard)
  Q_PROPERTY(corvane::AppNavigatorObject::Tab tab MEMBER tab)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(corvane::PanelTint::Tint tint MEMBER tint)
  Q_PROPERTY(QString badge MEMBER badge)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(QString unit MEMBER unit)
  Q_PROPERTY(QString caption MEMBER caption)
  Q_PROPERTY(corvane::PanelGraphic::Graphic graphic MEMBER graphic)
  Q_PROPERTY(QList<double> series MEMBER series)
  // A number, or undefined without one.
  Q_PROPERTY(QVariant maximum MEMBER maximum)
  Q_PROPERTY(QVariant fill MEMBER fill)
  Q_PROPERTY(QString toolTip MEMBER toolTip)

 public:
  AppNavigatorObject::Tab tab = AppNavigatorObject::Tab::Dashboard;
  QString title;
  QString symbol;
  PanelTint::Tint tint = PanelTint::Mint;
  // Empty when the card shows none.
  QString badge;
  QString value;
  QString unit;
  QString caption;
  PanelGraphic::Graphic graphic = PanelGraphic::Sparkline;
  QList<double> series;
  QVariant maximum;
  QVariant fill;
  QString toolTip;

  friend bool operator==(const PanelCardValue&, const PanelCardValue&) = default;
};

struct PanelBatteryValue {
  Q_GADGET
  QML_VALUE_TYPE(panelBattery)
  Q_PROPERTY(bool shown MEMBER shown)
  Q_PROPERTY(QString charge MEMBER charge)
  Q_PROPERTY(QString status MEMBER status)
  // The ring's share from 0 to 1, or undefined without a reading.
  Q_PROPERTY(QVariant arc MEMBER arc)
  Q_PROPERTY(bool charging MEMBER charging)

 public:
  // False when the machine has no battery: the row is absent.
  bool shown = false;
  QString charge;
  QString status;
  QVariant arc;
  bool charging = false;

  friend bool operator==(const PanelBatteryValue&, const PanelBatteryValue&) = default;
};

struct PanelProcessValue {
  Q_GADGET
  QML_VALUE_TYPE(panelProcess)
  Q_PROPERTY(qint64 pid MEMBER pid)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(QString toolTip MEMBER toolTip)
  Q_PROPERTY(QString icon MEMBER icon)

 public:
  qint64 pid = 0;
  QString name;
  QString value;
  QString toolTip;
  // The image source of its application's icon; empty for none.
  QString icon;

  friend bool operator==(const PanelProcessValue&, const PanelProcessValue&) = default;
};

}  // namespace corvane
