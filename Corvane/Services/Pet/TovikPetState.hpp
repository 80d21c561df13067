// The pet view's derived values for QML: from the view's inputs, the application's and the host
// window's state and the look controller's gaze, whether the pet is live, whether its eyes
// follow the pointer, and the gaze and closed-eye flag its face shows.
#pragma once

#include <QObject>
#include <QPointF>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Services/Pet/PetViewDerived.hpp"

namespace corvane {

// Holds the inputs and a cached copy of what `derivePetView` made of them. A setter that changes
// an input refreshes the cache, so the derived getters only read it. The derived properties have
// no setter, and QML can change them only through the inputs.
class TovikPetState : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString mood READ mood WRITE setMood NOTIFY changed)
  Q_PROPERTY(double size READ size WRITE setSize NOTIFY changed)
  Q_PROPERTY(bool tracksLook READ tracksLook WRITE setTracksLook NOTIFY changed)
  Q_PROPERTY(bool animates READ animates WRITE setAnimates NOTIFY changed)
  Q_PROPERTY(bool dimmed READ dimmed WRITE setDimmed NOTIFY changed)
  Q_PROPERTY(bool appActive READ appActive WRITE setAppActive NOTIFY changed)
  Q_PROPERTY(
      bool hostWindowVisible READ hostWindowVisible WRITE setHostWindowVisible NOTIFY changed)
  Q_PROPERTY(QPointF look READ look WRITE setLook NOTIFY changed)
  Q_PROPERTY(bool blink READ blink WRITE setBlink NOTIFY changed)
  Q_PROPERTY(bool live READ live NOTIFY changed)
  Q_PROPERTY(bool lookEnabled READ lookEnabled NOTIFY changed)
  Q_PROPERTY(QPointF lookVector READ lookVector NOTIFY changed)
  Q_PROPERTY(bool isBlink READ isBlink NOTIFY changed)

 public:
  using QObject::QObject;

  // The text as last set; the mood parsed from it is in `inputs_`.
  [[nodiscard]] QString mood() const { return mood_; }
  void setMood(const QString& mood);
  [[nodiscard]] double size() const { return inputs_.size; }
  void setSize(double size);
  [[nodiscard]] bool tracksLook() const { return inputs_.tracksLook; }
  void setTracksLook(bool tracks);
  [[nodiscard]] bool animates() const { return inputs_.animates; }
  void setAnimates(bool animates);
  [[nodiscard]] bool dimmed() const { return inputs_.dimmed; }
  void setDimmed(bool dimmed);
  [[nodiscard]] bool appActive() const { return inputs_.appActive; }
  void setAppActive(bool active);
  [[nodiscard]] bool hostWindowVisible() const { return inputs_.hostWindowVisible; }
  void setHostWindowVisible(bool visible);
  [[nodiscard]] QPointF look() const { return inputs_.look; }
  // Shown as given while awake; asleep, `lookVector` stays at (0, 0) whatever is set here.
  void setLook(QPointF look);
  [[nodiscard]] bool blink() const { return inputs_.blink; }
  void setBlink(bool blink);

  [[nodiscard]] bool live() const { return derived_.live; }
  [[nodiscard]] bool lookEnabled() const { return derived_.lookEnabled; }
  [[nodiscard]] QPointF lookVector() const { return derived_.lookVector; }
  [[nodiscard]] bool isBlink() const { return derived_.isBlink; }

 Q_SIGNALS:
  // Shared by every property, so one changed input makes bindings on the others evaluate again
  // too.
  void changed();

 private:
  // Defined in the source file, beside the setters that use it, so other files cannot instantiate
  // it.
  template <typename Value>
  void assign(Value& field, const Value& value);

  QString mood_ = QStringLiteral("idle");
  // `PetViewInputs` leaves `animates` off; turned on here, with the application and window flags
  // on by default, a new state is live from the start.
  PetViewInputs inputs_ = [] {
    PetViewInputs inputs;
    inputs.animates = true;
    return inputs;
  }();
  // Must stay declared after `inputs_`: members are initialised in declaration order, and this one
  // reads it.
  PetViewDerived derived_ = derivePetView(inputs_);
};

}  // namespace corvane
