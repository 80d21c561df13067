/*
 * Plays a pack's sprites for the current mood. Changes of pack, mood or activity meet in
 * restartIfNeeded, which compares an identity string and, if it differs, loads the clip's frames
 * on a pool thread. The result is queued back to the application's thread, where applyLoad hands
 * it to the player and starts the ticker if the clip cycles. Size and saturation only repaint, as
 * they don't affect which frames are needed.
 */
#include "Services/Pet/PackPetSpriteView.hpp"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <algorithm>
#include <cmath>

#include "Services/Pet/PetArtworkSupport.hpp"
#include "Services/Pet/PetPackAnimation.hpp"
#include "Services/Pet/PetPackFrameCache.hpp"
#include "Services/Pet/PetPackStore.hpp"

namespace corvane {

PackPetSpriteView::PackPetSpriteView(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitWidth(size_);
  setImplicitHeight(size_ * 1.14);
  connect(&ticker_, &QTimer::timeout, this, [this] {
    player_.advance();
    update();
  });
}

void PackPetSpriteView::setPackId(const QString& id) {
  // The shortcut also requires a pack, so setting an id that was not found earlier searches the
  // store again.
  if (id == packId_ && pack_) {
    return;
  }
  packId_ = id;
  pack_.reset();
  for (const PetPack& pack : PetPackStore::shared().packs()) {
    if (QString::fromStdString(pack.manifest.id) == id) {
      pack_ = pack;
      break;
    }
  }
  Q_EMIT packIdChanged();
  restartIfNeeded();
}

void PackPetSpriteView::setPack(std::optional<PetPack> pack) {
  pack_ = std::move(pack);
  packId_ = pack_ ? QString::fromStdString(pack_->manifest.id) : QString();
  // Two packs can share an id and would give the same identity; clearing it forces a load of the
  // new pack's frames.
  runningIdentity_.clear();
  Q_EMIT packIdChanged();
  restartIfNeeded();
}

void PackPetSpriteView::setMood(const QString& mood) {
  if (mood == mood_) {
    return;
  }
  mood_ = mood;
  Q_EMIT moodChanged();
  restartIfNeeded();
}

void PackPetSpriteView::setNominalSize(qreal size) {
  if (size == size_) {
    return;
  }
  size_ = size;
  setImplicitWidth(size_);
  setImplicitHeight(size_ * 1.14);
  Q_EMIT nominalSizeChanged();
  update();
}

void PackPetSpriteView::setIsActive(bool active) {
  if (active == isActive_) {
    return;
  }
  isActive_ = active;
  Q_EMIT isActiveChanged();
  restartIfNeeded();
}

void PackPetSpriteView::setSaturation(double saturation) {
  saturation = std::clamp(saturation, 0.0, 1.0);
  if (saturation == saturation_) {
    return;
  }
  saturation_ = saturation;
  // The entries are keyed by frame alone, not by saturation, so the old greys would otherwise be
  // shown at the new setting.
  greyed_.clear();
  Q_EMIT saturationChanged();
  update();
}

QImage PackPetSpriteView::shown(const QImage& frame) {
  if (saturation_ >= 1) {
    return frame;
  }
  const auto found = greyed_.constFind(frame.cacheKey());
  if (found != greyed_.constEnd()) {
    return *found;
  }
  QImage grey = frame;
  petart::desaturate(grey, saturation_);
  greyed_.insert(frame.cacheKey(), grey);
  return grey;
}

QString PackPetSpriteView::identity() const {
  // Joins id, mood and activity, such as "fox-idle-true". Activity is included so that switching
  // it passes through a load, which stops the ticker and restarts it only if needed.
  return (pack_ ? QString::fromStdString(pack_->manifest.id) : QString()) + QLatin1Char('-') +
         mood_ + QLatin1Char('-') + (isActive_ ? QStringLiteral("true") : QStringLiteral("false"));
}

void PackPetSpriteView::restartIfNeeded() {
  if (!pack_) {
    ticker_.stop();
    runningIdentity_.clear();
    return;
  }
  const QString next = identity();
  if (next == runningIdentity_) {
    return;
  }
  runningIdentity_ = next;
  ticker_.stop();
  const PetMood mood = fromRaw<PetMood>(mood_.toStdString()).value_or(PetMood::idle);
  PetSpriteClip clip = PetPackAnimation::clip(mood, pack_->manifest);
  if (clip.frames.empty()) {
    clip.frames = {0};
  }
  // The number marks this load as the current one, and applyLoad passes it back to the player
  // along with the frames.
  const std::uint64_t generation = player_.beginLoad();
  QPointer<PackPetSpriteView> self(this);
  // A superseded load still runs to its end, filling the caches; only its result is dropped.
  QThreadPool::globalInstance()->start([self, generation, clip, pack = *pack_] {
    std::vector<QImage> frames;
    for (const std::int64_t index : clip.frames) {
      // A frame that can't be had is skipped, so the player may receive fewer frames than the clip
      // lists.
      if (auto frame = PetPackFrameCache::shared().image(
              pack.manifest.id, pack.directory, pack.spritesheetURL, index, pack.manifest)) {
        frames.push_back(std::move(*frame));
      }
    }
    // The view may be gone by now, so the call is posted to the application object, and `self` is
    // looked at only on that object's thread, where the check and the use can't be split by the
    // view's deletion.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, generation, pace = clip.fps, frames = std::move(frames)]() mutable {
          if (self) {
            self->applyLoad(generation, pace, std::move(frames));
          }
        },
        Qt::QueuedConnection);
  });
}

void PackPetSpriteView::applyLoad(std::uint64_t generation, double pace,
                                  std::vector<QImage> frames) {
  if (!player_.applyLoad(generation, pace, std::move(frames))) {
    return;
  }
  // These greys belong to the frames just replaced, and keeping them would let the cache grow with
  // each clip.
  greyed_.clear();
  Q_EMIT framesChanged();
  update();
  if (player_.cycles(isActive_)) {
    ticker_.start(
        static_cast<int>(std::lround(PetPackAnimation::frameDelay(player_.fps()) * 1000)));
  }
}

void PackPetSpriteView::paint(QPainter* painter) {
  const QPointF centre(width() / 2, height() / 2);
  const qreal s = size_;
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->setPen(Qt::NoPen);
  painter->setBrush(QColor::fromRgbF(0, 0, 0, 0.08));
  // Drawn ahead of the frame check, so the ground shadow appears even while no frame is available.
  painter->drawEllipse(QPointF(centre.x(), centre.y() + 0.42 * s), 0.18 * s, 0.0275 * s);
  const QImage frame = shown(player_.currentFrame());
  if (frame.isNull() || frame.width() < 1 || frame.height() < 1) {
    return;
  }
  const qreal side = 0.92 * s;
  // The smaller ratio fits the whole frame into the square without distortion. At size 100 the
  // side is 92, and a 192 × 208 frame is scaled by 92 / 208 to about 85 × 92.
  const qreal scale = std::min(side / frame.width(), side / frame.height());
  const QSizeF drawn(frame.width() * scale, frame.height() * scale);
  painter->drawImage(
      QRectF(QPointF(centre.x() - drawn.width() / 2, centre.y() - drawn.height() / 2), drawn),
      frame);
}

}  // namespace corvane
