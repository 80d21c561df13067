// The menu bar icon preview's image.
#include "Views/Settings/MenuBarPreviewImageProvider.hpp"

#include "Services/MenuBar/MenuBarIconRenderer.hpp"
#include "Views/Settings/SettingsGeneralRules.hpp"

namespace corvane {

// Splits the address at its last slash into identity and colour, so an identity may contain
// slashes itself, then renders the icon for the identity's readings and tints it.
QImage MenuBarPreviewImageProvider::requestImage(const QString& id, QSize* size,
                                                 const QSize& /*requestedSize*/) {
  const auto slash = id.lastIndexOf(QLatin1Char('/'));
  const auto identity = slash < 0 ? id : id.left(slash);
  // "a/b/ff102030" gives identity "a/b" and colour "#ff102030". Without a slash the colour text is
  // empty, hence invalid, and black is used.
  QColor tint(slash < 0 ? QString() : QLatin1Char('#') + id.mid(slash + 1));
  if (!tint.isValid()) {
    tint = Qt::black;
  }
  const auto reading = SettingsGeneralRules::readingOfIdentity(identity.toStdString())
                           .value_or(SettingsGeneralRules::PreviewReading{});
  QImage image =
      MenuBarIconRenderer::tinted(MenuBarIconRenderer::renderPack(reading.cpu, reading.ram), tint);
  // The caller may pass no size pointer.
  if (size != nullptr) {
    *size = image.size();
  }
  return image;
}

}  // namespace corvane
