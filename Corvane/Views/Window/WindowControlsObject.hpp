// The window buttons for the views, the `WindowControls` singleton: which buttons stand at the
// leading and trailing ends of the title band, as the desktop lays them out, and their geometry:
// the size of a button, the space between two, their distance from the window's edge, and the
// room the navigation bar leaves at each end (its own margin where no button stands).
#pragma once

#include <QList>
#include <QObject>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include "Views/Window/DesktopButtonLayout.hpp"
#include "Views/Window/WindowButtonEntry.hpp"
#include "Views/Window/WindowButtonLayout.hpp"

class QQmlEngine;
class QJSEngine;

namespace corvane {

class WindowControlsObject : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(WindowControls)
  QML_SINGLETON
  // Left to right.
  Q_PROPERTY(QList<corvane::WindowButtonEntry> leading READ leading NOTIFY layoutChanged)
  Q_PROPERTY(QList<corvane::WindowButtonEntry> trailing READ trailing NOTIFY layoutChanged)
  Q_PROPERTY(qreal leadingReserve READ leadingReserve NOTIFY layoutChanged)
  Q_PROPERTY(qreal trailingReserve READ trailingReserve NOTIFY layoutChanged)
  Q_PROPERTY(qreal buttonSize READ buttonSize CONSTANT)
  Q_PROPERTY(qreal buttonSpacing READ buttonSpacing CONSTANT)
  Q_PROPERTY(qreal edgeMargin READ edgeMargin CONSTANT)

 public:
  static constexpr qreal buttonSide = 24;
  static constexpr qreal spacing = 6;
  static constexpr qreal margin = 12;
  // Between the buttons and the bar's controls.
  static constexpr qreal gap = 10;
  // The bar's own margin at an end without buttons.
  static constexpr qreal barMargin = 14;

  explicit WindowControlsObject(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(WindowControlsObject)

  // The QML singleton, following this session's desktop.
  static WindowControlsObject* create(QQmlEngine* engine, QJSEngine* scriptEngine);

  // Shows `layout` and follows it from then on; null follows nothing.
  void follow(std::unique_ptr<DesktopButtonLayout> desktop);
  // Shows `layout` (until the followed desktop changes its own).
  void setLayout(WindowButtonLayout layout);
  [[nodiscard]] const WindowButtonLayout& layout() const { return layout_; }

  [[nodiscard]] QList<WindowButtonEntry> leading() const;
  [[nodiscard]] QList<WindowButtonEntry> trailing() const;
  [[nodiscard]] qreal leadingReserve() const;
  [[nodiscard]] qreal trailingReserve() const;
  [[nodiscard]] static qreal buttonSize() { return buttonSide; }
  [[nodiscard]] static qreal buttonSpacing() { return spacing; }
  [[nodiscard]] static qreal edgeMargin() { return margin; }
  // The width of a group of `count` buttons.
  [[nodiscard]] static qreal groupWidth(std::size_t count);

 Q_SIGNALS:
  void layoutChanged();

 private:
  std::unique_ptr<DesktopButtonLayout> desktop_;
  WindowButtonLayout layout_ = WindowButtonLayout::standard();
};

}  // namespace corvane
