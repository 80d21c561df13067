// The application's cleanup page model.
#include "Views/Cleanup/CleanupPageShared.hpp"

#include <QJSEngine>
#include <QQmlEngine>

#include <CleanupKit/CleanupService.hpp>

#include "Views/Cleanup/FileManagerReveal.hpp"

namespace corvane {

CleanupPageShared* CleanupPageShared::create(QQmlEngine* /*engine*/, QJSEngine* /*scriptEngine*/) {
  static FileManagerReveal reveal;
  static CleanupPageModel model(CleanupService::shared());
  static const bool revealing = [] {
    CleanupService::shared().setRevealHandler([](const std::string& path) { reveal.reveal(path); });
    return true;
  }();
  (void)revealing;
  static CleanupPageShared shared(model);
  QJSEngine::setObjectOwnership(&shared, QJSEngine::CppOwnership);
  return &shared;
}

}  // namespace corvane
