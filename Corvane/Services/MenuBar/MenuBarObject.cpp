/*
 * Hands calls from QML to the controller and, when the singleton is created, teaches that
 * controller to build panels with the QML engine.
 */
#include "Services/MenuBar/MenuBarObject.hpp"

#include <QPointer>
#include <QQmlEngine>

#include "Services/MenuBar/MenuBarController.hpp"
#include "Services/MenuBar/QuickMenuBarPanel.hpp"

namespace corvane {

MenuBarObject::MenuBarObject(MenuBarController& controller, QObject* parent)
    : QObject(parent), controller_(controller) {}

MenuBarObject* MenuBarObject::create(QQmlEngine* engine, QJSEngine*) {
  MenuBarController& controller = MenuBarController::shared();
  // The panel is built by the engine that shows the views.
  controller.setPanelOpener([engine = QPointer<QQmlEngine>(engine)](
                                MenuBarPanelRequest request) -> std::unique_ptr<MenuBarPanel> {
    // The shared controller can outlive the engine; the guarded pointer is then null and no panel
    // opens.
    if (!engine) {
      return nullptr;
    }
    return QuickMenuBarPanel::open(*engine, std::move(request));
  });
  // Created without a parent because the QML engine takes ownership of its singletons.
  return new MenuBarObject(controller);
}

void MenuBarObject::restoreFromDefaults() {
  controller_.restoreFromDefaults();
}

void MenuBarObject::refreshFromDefaults() {
  controller_.refreshFromDefaults();
}

void MenuBarObject::install() {
  controller_.install();
}

void MenuBarObject::uninstall() {
  controller_.uninstall();
}

void MenuBarObject::togglePanel() {
  controller_.togglePanel();
}

}  // namespace corvane
