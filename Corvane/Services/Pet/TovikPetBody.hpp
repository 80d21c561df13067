// The pet's built-in body as a QML item: it paints the animated stack (cape, ground shadow and
// figure) of one frame. Each new `frameTime` steps the cape simulation once and moves the body
// with the mood's life motion; other inputs redraw the same frame. Only the part of the item that
// changes is painted again. The item lies `margin` beyond the stack on every side.
// `TovikPetBody { size: 92; mood: "idle"; frameTime: timeline.time }`.
#pragma once

#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include "Services/Artwork/ScanArtworkFrames.hpp"
#include "Services/Pet/CapeClothSim.hpp"
#include "Services/Pet/PetDragMotion.hpp"
#include "Services/Pet/PetMood.hpp"
#include "Services/Pet/TovikPetScene.hpp"

namespace corvane {

class TovikPetBody : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double size READ size WRITE setSize NOTIFY sizeChanged)
  // A mood's raw value; anything else is idle.
  Q_PROPERTY(QString mood READ mood WRITE setMood NOTIFY inputsChanged)
  Q_PROPERTY(
      QPointF controllerLook READ controllerLook WRITE setControllerLook NOTIFY inputsChanged)
  Q_PROPERTY(QPointF lookVector READ lookVector WRITE setLookVector NOTIFY inputsChanged)
  Q_PROPERTY(bool isBlink READ isBlink WRITE setIsBlink NOTIFY inputsChanged)
  Q_PROPERTY(bool spark READ spark WRITE setSpark NOTIFY inputsChanged)
  Q_PROPERTY(bool dimmed READ dimmed WRITE setDimmed NOTIFY inputsChanged)
  Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY inputsChanged)
  // As the drag container reports it.
  Q_PROPERTY(
      corvane::PetDragMotion dragMotion READ dragMotion WRITE setDragMotion NOTIFY inputsChanged)
  // Seconds since 1 January 2001.
  Q_PROPERTY(double frameTime READ frameTime WRITE setFrameTime NOTIFY frameTimeChanged)
  Q_PROPERTY(double margin READ margin NOTIFY sizeChanged)
  // How many frames have stepped the cape (for checks that a paused pet stays still).
  Q_PROPERTY(int frameCount READ frameCount NOTIFY frameTimeChanged)
  Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

 public:
  explicit TovikPetBody(QQuickItem* parent = nullptr);
  Q_DISABLE_COPY_MOVE(TovikPetBody)

  [[nodiscard]] double size() const { return frame_.size; }
  void setSize(double size);
  [[nodiscard]] QString mood() const;
  void setMood(const QString& mood);
  [[nodiscard]] QPointF controllerLook() const { return frame_.controllerLook; }
  void setControllerLook(QPointF look);
  [[nodiscard]] QPointF lookVector() const { return frame_.lookVector; }
  void setLookVector(QPointF look);
  [[nodiscard]] bool isBlink() const { return frame_.isBlink; }
  void setIsBlink(bool blink);
  [[nodiscard]] bool spark() const { return frame_.spark; }
  void setSpark(bool spark);
  [[nodiscard]] bool dimmed() const { return frame_.dimmed; }
  void setDimmed(bool dimmed);
  [[nodiscard]] double saturation() const { return frame_.saturation; }
  void setSaturation(double saturation);
  [[nodiscard]] PetDragMotion dragMotion() const { return drag_; }
  void setDragMotion(const PetDragMotion& motion);
  [[nodiscard]] double frameTime() const { return frameTime_; }
  void setFrameTime(double time);
  [[nodiscard]] double margin() const { return tovikPetMargin(frame_.size); }
  [[nodiscard]] int frameCount() const { return frameCount_; }
  [[nodiscard]] int paintCount() const { return paintCount_; }

  // Brings the cape to rest, as when the body leaves the screen.
  Q_INVOKABLE void resetCape();
  // The roles of the shapes the current frame draws, depth first.
  Q_INVOKABLE [[nodiscard]] QStringList shapeRoles() const;
  // One shape of the current frame by role: {x, y, width, height} of its outline in the item
  // (before its layer's opacity), opacity, fill, strokeWidth; empty when there is none.
  Q_INVOKABLE [[nodiscard]] QVariantMap shape(const QString& role) const;

  [[nodiscard]] const std::vector<ArtworkShape>& scene() const { return scene_; }
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void sizeChanged();
  void inputsChanged();
  void frameTimeChanged();
  void painted();

 private:
  template <typename Value>
  void assign(Value& field, const Value& value);
  void rebuild();

  TovikPetFrame frame_;
  PetDragMotion drag_;
  double frameTime_ = 0;
  int frameCount_ = 0;
  int paintCount_ = 0;
  CapeClothSim cape_;
  std::vector<ArtworkShape> scene_;
  ScanArtworkFrames frames_;
};

}  // namespace corvane
