/*
 * Keeps one frame's inputs in `frame_` and turns them into the shapes that `paint` draws. Most
 * setters go through `assign`, which ignores an equal value and otherwise notifies and calls
 * `rebuild`; that recomputes the scene and schedules the repaint. A new frame time also advances
 * the cape first, while drag motion is only stored until then. The shape queries read the same
 * `scene_` that gets painted.
 */
#include "Services/Pet/TovikPetBody.hpp"

#include <QPainter>
#include <QSizeF>
#include <algorithm>

#include <PlatformKit/RawRepresentable.hpp>

#include "Services/Pet/PetAssets.hpp"

namespace corvane {

TovikPetBody::TovikPetBody(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setOpaquePainting(false);
  connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
  connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
  // `frame_` already holds this size, so the call sets only the implicit size and returns early;
  // the first scene needs the explicit `rebuild`.
  setSize(frame_.size);
  rebuild();
}

template <typename Value>
void TovikPetBody::assign(Value& field, const Value& value) {
  if (field == value) {
    return;
  }
  field = value;
  // Handlers run before the rebuild: they see the new input but still the previous scene.
  Q_EMIT inputsChanged();
  rebuild();
}

void TovikPetBody::setSize(double size) {
  const double margin = tovikPetMargin(size);
  // The stack plus a margin on both sides: size 92 has margin 39, giving 193 by 214.16. This stays
  // ahead of the early return so that the constructor's call takes effect.
  setImplicitSize(1.25 * size + 2 * margin, 1.48 * size + 2 * margin);
  if (size == frame_.size) {
    return;
  }
  frame_.size = size;
  Q_EMIT sizeChanged();
  rebuild();
}

QString TovikPetBody::mood() const {
  const std::string_view raw = rawValue(frame_.mood);
  return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

void TovikPetBody::setMood(const QString& mood) {
  assign(frame_.mood, fromRaw<PetMood>(mood.toStdString()).value_or(PetMood::idle));
}

void TovikPetBody::setControllerLook(QPointF look) {
  assign(frame_.controllerLook, look);
}
void TovikPetBody::setLookVector(QPointF look) {
  assign(frame_.lookVector, look);
}
void TovikPetBody::setIsBlink(bool blink) {
  assign(frame_.isBlink, blink);
}
void TovikPetBody::setSpark(bool spark) {
  assign(frame_.spark, spark);
}
void TovikPetBody::setDimmed(bool dimmed) {
  assign(frame_.dimmed, dimmed);
}
void TovikPetBody::setSaturation(double saturation) {
  assign(frame_.saturation, std::clamp(saturation, 0.0, 1.0));
}

void TovikPetBody::setDragMotion(const PetDragMotion& motion) {
  // The drag moves the cape on the next frame.
  if (!(motion == drag_)) {
    drag_ = motion;
    Q_EMIT inputsChanged();
  }
}

void TovikPetBody::setFrameTime(double time) {
  // Setting the same time twice must not step the cape twice.
  if (time == frameTime_) {
    return;
  }
  frameTime_ = time;
  // The cape's size does not enter its step.
  frame_.cape = cape_.tick(time, 0.98 * frame_.size, 1.02 * frame_.size, drag_,
                           frame_.mood == PetMood::sleep);
  ++frameCount_;
  Q_EMIT frameTimeChanged();
  rebuild();
}

void TovikPetBody::resetCape() {
  // Both are cleared: resetting the simulation alone would leave the old cape on screen until the
  // next step, and the snapshot alone would be overwritten by that step.
  cape_.reset();
  frame_.cape = CapeClothSnapshot{};
  rebuild();
}

void TovikPetBody::rebuild() {
  frame_.motion = lifeMotion(frame_.mood, frameTime_);
  const double margin = tovikPetMargin(frame_.size);
  frame_.origin = QPointF(margin, margin);
  // The pet pack's frame takes this place once packs can be chosen.
  frame_.art = PetAssets::image(frame_.mood, PetSkin::knight).value_or(QImage());
  scene_ = tovikPetScene(frame_);
  const std::optional<QRect> changed = frames_.request(scene_);
  // No value asks for a full repaint, an empty rectangle for none, and otherwise only that part is
  // marked.
  if (!changed) {
    update();
  } else if (!changed->isEmpty()) {
    update(*changed);
  }
}

QStringList TovikPetBody::shapeRoles() const {
  QStringList roles;
  // A lambda cannot name itself, so it is passed in as `self`. A layer's role comes before those
  // of its children.
  const auto collect = [&roles](const auto& self, const std::vector<ArtworkShape>& shapes) -> void {
    for (const ArtworkShape& shape : shapes) {
      roles.push_back(QString::fromStdString(shape.role));
      self(self, shape.layer);
    }
  };
  collect(collect, scene_);
  return roles;
}

QVariantMap TovikPetBody::shape(const QString& role) const {
  const std::string wanted = role.toStdString();
  // Searched with the transforms of the layers it lies in.
  const auto search = [&wanted](const auto& self, const std::vector<ArtworkShape>& shapes,
                                const QTransform& outer) -> QVariantMap {
    for (const ArtworkShape& shape : shapes) {
      // `QTransform` products apply left to right: the shape's own transform first, then those of
      // the layers around it.
      const QTransform transform = shape.transform * outer;
      if (shape.role == wanted) {
        ArtworkShape placed = shape;
        placed.transform = transform;
        // Cleared on the copy so that the box measures the bare outline; the stroke width and
        // opacity returned come from the shape itself.
        placed.blur = 0;
        placed.stroke.reset();
        const QRectF box = artworkShapeBounds(placed).value_or(QRectF()).adjusted(1, 1, -1, -1);
        return {{QStringLiteral("x"), box.x()},
                {QStringLiteral("y"), box.y()},
                {QStringLiteral("width"), box.width()},
                {QStringLiteral("height"), box.height()},
                {QStringLiteral("opacity"), shape.opacity},
                {QStringLiteral("fill"), shape.fill ? QVariant(*shape.fill) : QVariant()},
                {QStringLiteral("strokeWidth"), shape.stroke ? shape.stroke->width : 0.0}};
      }
      QVariantMap inner = self(self, shape.layer, transform);
      if (!inner.isEmpty()) {
        return inner;
      }
    }
    return {};
  };
  return search(search, scene_, QTransform());
}

void TovikPetBody::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  frames_.paint(*painter, scene_);
  ++paintCount_;
  Q_EMIT painted();
}

}  // namespace corvane
