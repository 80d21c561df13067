// The scan activity card's artwork as a QML item: it paints one frame of the scene of `kind` from
// the values the card hands it. From frame to frame it paints again only the part that changes,
// and tells whether it can be seen at all, so the card runs its frame timer only then.
// `CVScanVectorArtwork { kind: CVScanKind.AITools; journey: page.journey; elapsed: card.elapsed;
// isScanning: true }`.
#pragma once

#include <QPointer>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QtQml/qqmlregistration.h>

#include "Services/Artwork/ScanArtworkFrames.hpp"
#include "Services/Artwork/ScanArtworkScene.hpp"
#include "Services/Artwork/TexturedQuad.hpp"
#include "Views/Scan/CVScanJourney.hpp"

class QSGGeometryNode;
class QSGTexture;

namespace corvane {

class CVScanVectorArtwork : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(corvane::CVScanKind::Kind kind READ kind WRITE setKind NOTIFY inputsChanged)
  Q_PROPERTY(corvane::CVScanJourney journey READ journey WRITE setJourney NOTIFY inputsChanged)
  // Empty for none.
  Q_PROPERTY(QString stageID READ stageID WRITE setStageID NOTIFY inputsChanged)
  Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY inputsChanged)
  Q_PROPERTY(bool isScanning READ isScanning WRITE setIsScanning NOTIFY inputsChanged)
  Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY inputsChanged)
  Q_PROPERTY(bool opaqueSupports READ opaqueSupports WRITE setOpaqueSupports NOTIFY inputsChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY inputsChanged)
  Q_PROPERTY(bool isDark READ isDark WRITE setIsDark NOTIFY inputsChanged)
  // How many frames have been painted (for checks that a still artwork stays still).
  Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)
  // The item and its ancestors are visible, and its window is shown, not minimised and not
  // covered.
  Q_PROPERTY(bool onScreen READ onScreen NOTIFY onScreenChanged)
  // Its window is drawn by the processor (see RenderingInSoftware), known after the first frame.
  Q_PROPERTY(bool renderedInSoftware READ renderedInSoftware NOTIFY renderedInSoftwareChanged)

 public:
  explicit CVScanVectorArtwork(QQuickItem* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CVScanVectorArtwork)

  [[nodiscard]] CVScanKind::Kind kind() const { return inputs_.kind; }
  void setKind(CVScanKind::Kind kind);
  [[nodiscard]] CVScanJourney journey() const { return CVScanJourney{inputs_.journey}; }
  void setJourney(const CVScanJourney& journey);
  [[nodiscard]] QString stageID() const { return stageID_; }
  void setStageID(const QString& stageID);
  [[nodiscard]] double elapsed() const { return inputs_.elapsed; }
  void setElapsed(double elapsed);
  [[nodiscard]] bool isScanning() const { return inputs_.isScanning; }
  void setIsScanning(bool scanning);
  [[nodiscard]] bool reduceMotion() const { return inputs_.reduceMotion; }
  void setReduceMotion(bool reduce);
  [[nodiscard]] bool opaqueSupports() const { return inputs_.opaqueSupports; }
  void setOpaqueSupports(bool opaque);
  [[nodiscard]] bool compact() const { return inputs_.compact; }
  void setCompact(bool compact);
  [[nodiscard]] bool isDark() const { return inputs_.isDark; }
  void setIsDark(bool dark);
  [[nodiscard]] int paintCount() const { return paintCount_; }
  [[nodiscard]] bool onScreen() const { return onScreen_; }
  [[nodiscard]] bool renderedInSoftware() const { return renderedInSoftware_; }

  // The roles of the shapes the current frame draws, in order.
  Q_INVOKABLE [[nodiscard]] QStringList shapeRoles() const;
  // One shape of the current frame by role: {x, y, width, height, radius, fill, stroke,
  // strokeWidth, dashed, symbol, text}; empty when the frame has no such shape.
  Q_INVOKABLE [[nodiscard]] QVariantMap shape(const QString& role) const;
  // Paints the whole frame again with its texts looked up anew (after a language change).
  Q_INVOKABLE void refreshTexts();

  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void inputsChanged();
  void painted();
  void onScreenChanged();
  void renderedInSoftwareChanged();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& value) override;
  QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <typename Value>
  void assign(Value& field, const Value& value);
  [[nodiscard]] ScanArtworkInputs currentInputs() const;
  // Asks for the next frame, to be painted where it differs from the last one asked for.
  void requestFrame();
  void watchWindow(QQuickWindow* window);
  void refreshOnScreen();
  // The item lies on the window's device pixels one texel to a pixel, unscaled and unrotated.
  [[nodiscard]] bool onWholePixels() const;
  // When `narrow`, draws only the part of the texture the frame's shapes reach, else all of it:
  // software OpenGL pays for every pixel a quad covers, even a clear one.
  void fitQuad(QSGGeometryNode& node, const QSGTexture& texture, bool narrow);
  // On the render thread: learns once how the window is drawn and tells the main thread.
  void learnRendering();

  QString stageID_;
  ScanArtworkInputs inputs_;
  // The frame last asked for, painted as it is rather than built once more.
  std::vector<ArtworkShape> scene_;
  int paintCount_ = 0;
  ScanArtworkFrames frames_;
  QPointer<QQuickWindow> watchedWindow_;
  bool onScreen_ = false;
  bool renderedInSoftware_ = false;
  // Touched on the render thread only.
  bool renderingKnown_ = false;
  // The quad the painted item's node draws over its whole texture, the texture's size then, and
  // the quad last set in its place.
  TexturedQuad wholeQuad_;
  QSize wholeTextureSize_;
  TexturedQuad fittedQuad_;
};

}  // namespace corvane
