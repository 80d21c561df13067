/*
 * Turns the card's inputs into a scene of shapes and repaints as little of it as each frame needs.
 * The setters go through `assign`, whose signal runs `requestFrame`; that rebuilds `scene_` and
 * asks `frames_` which part changed, and `paint` later draws the stored scene. `updatePaintNode`
 * adjusts the node the base class made, choosing its texture sampling and trimming its quad.
 * Separately, window and visibility changes feed `refreshOnScreen`, and the first frame that can
 * tell how the window is drawn reports it to the main thread.
 */
#include "Views/Scan/CVScanVectorArtwork.hpp"

#include <QPainter>
#include <QSGGeometryNode>
#include <QSGRendererInterface>
#include <QSGTextureMaterial>
#include <cmath>

#include "Views/Scan/RenderingInSoftware.hpp"

namespace corvane {

CVScanVectorArtwork::CVScanVectorArtwork(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setOpaquePainting(false);
  // A changed input rebuilds the scene at once, while Qt gathers the resulting updates into a
  // later repaint.
  connect(this, &CVScanVectorArtwork::inputsChanged, this, &CVScanVectorArtwork::requestFrame);
  connect(this, &QQuickItem::widthChanged, this, &CVScanVectorArtwork::requestFrame);
  connect(this, &QQuickItem::heightChanged, this, &CVScanVectorArtwork::requestFrame);
  // A move can take the item on or off whole pixels, which decides how its texture is sampled.
  connect(this, &QQuickItem::xChanged, this, [this] { update(); });
  connect(this, &QQuickItem::yChanged, this, [this] { update(); });
}

// The answer from `frames_` has three cases: no value repaints the whole item, an empty rectangle
// means nothing changed and schedules nothing, and any other rectangle repaints just that part.
void CVScanVectorArtwork::requestFrame() {
  scene_ = scanArtworkScene(currentInputs());
  const std::optional<QRect> changed = frames_.request(scene_);
  if (!changed) {
    update();
  } else if (!changed->isEmpty()) {
    update(*changed);
  }
}

void CVScanVectorArtwork::learnRendering() {
  if (renderingKnown_ || window() == nullptr) {
    return;
  }
  const std::optional<bool> software = isRenderedInSoftware(*window());
  // No answer yet leaves `renderingKnown_` false, so the next frame asks again.
  if (!software) {
    return;
  }
  renderingKnown_ = true;
  // The property and its signal belong to the main thread, so the result is queued there; with
  // `this` as context, the call is dropped if the item is destroyed first.
  QMetaObject::invokeMethod(
      this,
      [this, software = *software] {
        if (renderedInSoftware_ != software) {
          renderedInSoftware_ = software;
          Q_EMIT renderedInSoftwareChanged();
        }
      },
      Qt::QueuedConnection);
}

void CVScanVectorArtwork::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  // The window is null when the item leaves its scene, which ends the watching and turns
  // `onScreen` off.
  if (change == ItemSceneChange) {
    watchWindow(value.window);
  } else if (change == ItemVisibleHasChanged) {
    refreshOnScreen();
  }
}

QSGNode* CVScanVectorArtwork::updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) {
  node = QQuickPaintedItem::updatePaintNode(node, data);
  learnRendering();
  // The software renderer's node draws its image itself, with no material.
  const QSGRendererInterface* renderer = window()->rendererInterface();
  // A null node or one of another kind gives a null cast and is returned as the base class left
  // it.
  auto* geometryNode = dynamic_cast<QSGGeometryNode*>(node);
  if (renderer == nullptr || !QSGRendererInterface::isApiRhiBased(renderer->graphicsApi()) ||
      geometryNode == nullptr) {
    return node;
  }
  // Sampled at texel centres a linear filter gives each texel as it is, as a nearest one does,
  // and software OpenGL samples a nearest one at a fraction of the cost.
  const bool wholePixels = onWholePixels();
  // Linear filtering is needed only when texels fall between pixels, and only if the item asks for
  // smoothing.
  const QSGTexture::Filtering filtering =
      smooth() && !wholePixels ? QSGTexture::Linear : QSGTexture::Nearest;
  const QSGTexture* texture = nullptr;
  for (QSGMaterial* material : {geometryNode->material(), geometryNode->opaqueMaterial()}) {
    auto* textured = dynamic_cast<QSGOpaqueTextureMaterial*>(material);
    if (textured == nullptr) {
      continue;
    }
    texture = textured->texture();
    // The material is marked dirty only on a real change, so a steady frame costs no extra
    // material update.
    if (textured->filtering() != filtering) {
      textured->setFiltering(filtering);
      geometryNode->markDirty(QSGNode::DirtyMaterial);
    }
  }
  if (texture != nullptr) {
    fitQuad(*geometryNode, *texture, wholePixels);
  }
  return node;
}

void CVScanVectorArtwork::fitQuad(QSGGeometryNode& node, const QSGTexture& texture, bool narrow) {
  QSGGeometry* geometry = node.geometry();
  // The corners are read as four textured points below, so any other vertex layout is left
  // untouched.
  if (geometry == nullptr || geometry->vertexCount() != 4 ||
      geometry->sizeOfVertex() != int(sizeof(QSGGeometry::TexturedPoint2D))) {
    return;
  }
  // In a textured rectangle's strip, vertex 0 is the top left corner and vertex 3 the bottom
  // right.
  const QSGGeometry::TexturedPoint2D* corners = geometry->vertexDataAsTexturedPoint2D();
  const TexturedQuad drawn{
      QRectF(QPointF(corners[0].x, corners[0].y), QPointF(corners[3].x, corners[3].y)),
      QRectF(QPointF(corners[0].tx, corners[0].ty), QPointF(corners[3].tx, corners[3].ty)),
  };
  // The item lays its quad down afresh when its size or texture changes.
  if (drawn != fittedQuad_ || texture.textureSize() != wholeTextureSize_) {
    // A quad equal to `fittedQuad_` is the one set here last time, perhaps already trimmed, and
    // must not be taken for the whole: a later shape outside it would be cut off.
    wholeQuad_ = drawn;
    wholeTextureSize_ = texture.textureSize();
  }
  std::optional<TexturedQuad> fitted;
  if (narrow) {
    if (const std::optional<QRectF> reach = artworkShapeBounds(scene_)) {
      fitted = wholeQuad_.covering(*reach, wholeTextureSize_);
    }
  }
  // Without a trimmed quad, whether not asked for or not to be had, the whole one is put back.
  const TexturedQuad wanted = fitted.value_or(wholeQuad_);
  if (wanted != drawn) {
    QSGGeometry::updateTexturedRectGeometry(geometry, wanted.rect, wanted.source);
    node.markDirty(QSGNode::DirtyGeometry);
  }
  fittedQuad_ = wanted;
}

// Maps the item's origin and both edges to the scene: edges that keep their length and direction
// rule out scaling and rotation, then position and size must be whole in device pixels. At a ratio
// of 1.5, x = 10 lands on pixel 15 and passes, while x = 5 lands on 7.5 and fails.
bool CVScanVectorArtwork::onWholePixels() const {
  const QQuickWindow* shownIn = window();
  if (shownIn == nullptr) {
    return false;
  }
  const double ratio = shownIn->effectiveDevicePixelRatio();
  const QPointF origin = mapToScene(QPointF(0, 0));
  const QPointF across = mapToScene(QPointF(width(), 0)) - origin;
  const QPointF down = mapToScene(QPointF(0, height())) - origin;
  const auto whole = [ratio](double value) { return value * ratio == std::round(value * ratio); };
  return across == QPointF(width(), 0) && down == QPointF(0, height()) && whole(origin.x()) &&
         whole(origin.y()) && whole(width()) && whole(height());
}

void CVScanVectorArtwork::watchWindow(QQuickWindow* window) {
  if (watchedWindow_ == window) {
    return;
  }
  if (watchedWindow_ != nullptr) {
    // The old window must lose both filter and connections, or its events would go on refreshing
    // this item.
    watchedWindow_->removeEventFilter(this);
    disconnect(watchedWindow_, nullptr, this, nullptr);
  }
  watchedWindow_ = window;
  if (window != nullptr) {
    // Covering and uncovering the window arrive as expose events only.
    window->installEventFilter(this);
    connect(window, &QWindow::visibilityChanged, this, &CVScanVectorArtwork::refreshOnScreen);
  }
  refreshOnScreen();
}

// Only looks at the event and passes it on, so the window still handles its own expose.
bool CVScanVectorArtwork::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::Expose) {
    refreshOnScreen();
  }
  return QQuickPaintedItem::eventFilter(watched, event);
}

// Works the state out afresh from all its conditions, so callers may run it in any order and as
// often as they like; the signal goes out only when the result flips.
void CVScanVectorArtwork::refreshOnScreen() {
  const QQuickWindow* window = watchedWindow_;
  const bool shown = isVisible() && window != nullptr && window->isExposed() &&
                     window->visibility() != QWindow::Hidden &&
                     window->visibility() != QWindow::Minimized;
  if (shown != onScreen_) {
    onScreen_ = shown;
    Q_EMIT onScreenChanged();
  }
}

// Setting an equal value stops here, with no signal and no new scene, so bindings may write the
// same input repeatedly.
template <typename Value>
void CVScanVectorArtwork::assign(Value& field, const Value& value) {
  if (field == value) {
    return;
  }
  field = value;
  Q_EMIT inputsChanged();
}

void CVScanVectorArtwork::setKind(CVScanKind::Kind kind) {
  assign(inputs_.kind, kind);
}
void CVScanVectorArtwork::setJourney(const CVScanJourney& journey) {
  assign(inputs_.journey, journey.value);
}
void CVScanVectorArtwork::setStageID(const QString& stageID) {
  assign(stageID_, stageID);
}
void CVScanVectorArtwork::setElapsed(double elapsed) {
  // A negative time is held at 0, so -0.5 and 0 count as the same input.
  assign(inputs_.elapsed, std::max(0.0, elapsed));
}
void CVScanVectorArtwork::setIsScanning(bool scanning) {
  assign(inputs_.isScanning, scanning);
}
void CVScanVectorArtwork::setReduceMotion(bool reduce) {
  assign(inputs_.reduceMotion, reduce);
}
void CVScanVectorArtwork::setOpaqueSupports(bool opaque) {
  assign(inputs_.opaqueSupports, opaque);
}
void CVScanVectorArtwork::setCompact(bool compact) {
  assign(inputs_.compact, compact);
}
void CVScanVectorArtwork::setIsDark(bool dark) {
  assign(inputs_.isDark, dark);
}

// Adds what is not kept in `inputs_`: the stage id, passed on only when not empty, and the item's
// size at this moment.
ScanArtworkInputs CVScanVectorArtwork::currentInputs() const {
  ScanArtworkInputs inputs = inputs_;
  if (!stageID_.isEmpty()) {
    inputs.stageID = stageID_.toStdString();
  }
  inputs.size = QSizeF(width(), height());
  return inputs;
}

QStringList CVScanVectorArtwork::shapeRoles() const {
  QStringList roles;
  for (const ArtworkShape& shape : scanArtworkScene(currentInputs())) {
    roles.push_back(QString::fromStdString(shape.role));
  }
  return roles;
}

// Builds the scene anew and takes the first shape with this role. The box is the upright bounds
// after the transform, so a 10 × 10 square turned by 45° reports about 14.1 each way, while radius
// and stroke width stay untransformed.
QVariantMap CVScanVectorArtwork::shape(const QString& role) const {
  for (const ArtworkShape& shape : scanArtworkScene(currentInputs())) {
    if (QString::fromStdString(shape.role) != role) {
      continue;
    }
    const QRectF box = shape.transform.mapRect(shape.rect);
    return {
        {QStringLiteral("x"), box.x()},
        {QStringLiteral("y"), box.y()},
        {QStringLiteral("width"), box.width()},
        {QStringLiteral("height"), box.height()},
        {QStringLiteral("radius"), shape.radius},
        {QStringLiteral("fill"), shape.fill ? QVariant(*shape.fill) : QVariant()},
        {QStringLiteral("stroke"), shape.stroke ? QVariant(shape.stroke->color) : QVariant()},
        {QStringLiteral("strokeWidth"), shape.stroke ? shape.stroke->width : 0.0},
        {QStringLiteral("dashed"), shape.stroke && !shape.stroke->dashes.isEmpty()},
        {QStringLiteral("symbol"), shape.symbol},
        {QStringLiteral("text"), shape.text},
    };
  }
  return {};
}

void CVScanVectorArtwork::refreshTexts() {
  scene_ = scanArtworkScene(currentInputs());
  (void)frames_.request(scene_);
  // Repaints everything whatever `frames_` answered; the request above still tells it of the new
  // scene.
  update();
}

void CVScanVectorArtwork::paint(QPainter* painter) {
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // Draws the scene stored by the last request, so the picture matches the area that request
  // marked for repainting.
  frames_.paint(*painter, scene_);
  ++paintCount_;
  Q_EMIT painted();
}

}  // namespace corvane
