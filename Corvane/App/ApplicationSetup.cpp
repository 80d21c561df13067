#include "App/ApplicationSetup.hpp"

#include <QQmlEngine>
#include <QtGlobal>
#include <clocale>

#include "Foundation/Identity/AccountImageProvider.hpp"
#include "Foundation/Identity/LocalIdentity.hpp"
#include "Services/Artwork/SoftwareAppIcon.hpp"
#include "Services/Artwork/ThemeIconProvider.hpp"
#include "Services/Pet/PetAssets.hpp"
#include "Services/Pet/PetPackFrameImageProvider.hpp"
#include "Services/Pet/TovikAvatarImageProvider.hpp"
#include "Views/Accessibility/AccessibleValue.hpp"
#include "Views/Settings/MenuBarPreviewImageProvider.hpp"

namespace corvane::ApplicationSetup {

void prepareProcess() {
  std::setlocale(LC_NUMERIC, "C");
  // Pages are flat, so the scene graph can draw in paint order instead of sorting opaque items
  // by depth: the same pixels, and cheaper for every fragment a software rasteriser shades. Qt
  // reads these as each window starts.
  qputenv("QSG_NO_DEPTH_BUFFER", "1");
  // A stencil buffer only serves clipping inside a turned item, which no window does; without
  // one a window has no depth-stencil buffer to clear and store each frame.
  qputenv("QSG_NO_STENCIL_BUFFER", "1");
  // Small images share one texture, which Qt sizes after the window (1024 pixels square, 4 MiB,
  // up to a window of 1024 pixels; 16 MiB or more on a large or high-density screen) and takes
  // in full with the first image. The pages' icons and previews fill little of 512 square, and an
  // image that finds no room there gets a texture of its own.
  qputenv("QSG_ATLAS_WIDTH", "512");
  qputenv("QSG_ATLAS_HEIGHT", "512");
}

void configureEngine(QQmlEngine& engine) {
  // Progress views and gauges tell their value to assistive technologies (Qt keeps a factory
  // once, however often it is installed).
  AccessibleValue::install();
  // The application's QML module is linked in statically and lives in the resources, which
  // Qt 6.4 does not search by default.
  engine.addImportPath(QStringLiteral("qrc:/"));
  engine.addImageProvider(QString::fromLatin1(AccountImageProvider::providerId),
                          new AccountImageProvider(LocalIdentity::shared()));
  // Without shipped pet artwork the chat shows the drawn knight.
  engine.addImageProvider(QString::fromLatin1(TovikAvatarImageProvider::providerId),
                          new TovikAvatarImageProvider(PetAssets::image));
  engine.addImageProvider(QString::fromLatin1(SoftwareAppIconProvider::providerId),
                          new SoftwareAppIconProvider);
  engine.addImageProvider(QString::fromLatin1(ThemeIconProvider::providerId),
                          new ThemeIconProvider);
  engine.addImageProvider(QString::fromLatin1(MenuBarPreviewImageProvider::providerId),
                          new MenuBarPreviewImageProvider);
  engine.addImageProvider(QString::fromLatin1(PetPackFrameImageProvider::providerId),
                          new PetPackFrameImageProvider);
}

}  // namespace corvane::ApplicationSetup
