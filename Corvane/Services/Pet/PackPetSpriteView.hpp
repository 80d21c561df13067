// The pet drawn as the sprites of an installed pack: the mood's clip, loaded through the frame
// cache on a worker and cycled at the clip's pace while `isActive`, over a soft ground shadow.
// The pack is the store's pack named by `packId`, or one set from C++.
#pragma once

#include <QHash>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <optional>

#include <QtQml/qqmlregistration.h>

#include "Services/Pet/PetPack.hpp"
#include "Services/Pet/PetSpritePlayer.hpp"

namespace corvane {

class PackPetSpriteView : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString packId READ packId WRITE setPackId NOTIFY packIdChanged)
  Q_PROPERTY(QString mood READ mood WRITE setMood NOTIFY moodChanged)
  Q_PROPERTY(qreal size READ nominalSize WRITE setNominalSize NOTIFY nominalSizeChanged)
  Q_PROPERTY(bool isActive READ isActive WRITE setIsActive NOTIFY isActiveChanged)
  // 1 full colour, 0 grey: the pet view's dimming, applied to every frame as to the knight.
  Q_PROPERTY(double saturation READ saturation WRITE setSaturation NOTIFY saturationChanged)
  Q_PROPERTY(int frameCount READ frameCount NOTIFY framesChanged)

 public:
  explicit PackPetSpriteView(QQuickItem* parent = nullptr);

  [[nodiscard]] QString packId() const { return packId_; }
  void setPackId(const QString& id);
  // Plays `pack` directly, bypassing the store.
  void setPack(std::optional<PetPack> pack);
  [[nodiscard]] QString mood() const { return mood_; }
  void setMood(const QString& mood);
  [[nodiscard]] qreal nominalSize() const { return size_; }
  void setNominalSize(qreal size);
  [[nodiscard]] bool isActive() const { return isActive_; }
  void setIsActive(bool active);
  [[nodiscard]] double saturation() const { return saturation_; }
  void setSaturation(double saturation);
  [[nodiscard]] int frameCount() const { return static_cast<int>(player_.frames().size()); }
  [[nodiscard]] const PetSpritePlayer& player() const { return player_; }

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void packIdChanged();
  void moodChanged();
  void nominalSizeChanged();
  void isActiveChanged();
  void saturationChanged();
  void framesChanged();

 private:
  [[nodiscard]] QString identity() const;
  void restartIfNeeded();
  void applyLoad(std::uint64_t generation, double pace, std::vector<QImage> frames);
  // `frame` at the saturation in force, greyed once per frame and saturation.
  [[nodiscard]] QImage shown(const QImage& frame);

  QString packId_;
  std::optional<PetPack> pack_;
  QString mood_ = QStringLiteral("idle");
  qreal size_ = 92;
  bool isActive_ = true;
  double saturation_ = 1;
  // The greyed frames by the source frame's cache key, for `saturation_`.
  QHash<qint64, QImage> greyed_;
  QString runningIdentity_;
  PetSpritePlayer player_;
  QTimer ticker_;
};

}  // namespace corvane
