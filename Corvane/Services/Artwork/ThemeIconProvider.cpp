/*
 * Serves theme icons as square pixmaps: the id is decoded to a name, the name is looked up in the
 * current theme, and the result is drawn at one side length.
 */
#include "Services/Artwork/ThemeIconProvider.hpp"

#include <QIcon>
#include <QUrl>
#include <algorithm>

namespace corvane {

ThemeIconProvider::ThemeIconProvider() : QQuickImageProvider(QQuickImageProvider::Pixmap) {}

QPixmap ThemeIconProvider::requestPixmap(const QString& id, QSize* size,
                                         const QSize& requestedSize) {
  const QString name = QUrl::fromPercentEncoding(id.toUtf8());
  // A theme name is one plain word; files go through the file icon provider.
  const QIcon icon =
      name.isEmpty() || name.contains(QLatin1Char('/')) ? QIcon() : QIcon::fromTheme(name);
  // The longer side wins, so 48 by 0 gives 48; an unset size is negative and falls to 32.
  const int requested = std::max(requestedSize.width(), requestedSize.height());
  const int side = requested > 0 ? requested : 32;
  const QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(side, side);
  if (size != nullptr) {
    *size = pixmap.size();
  }
  return pixmap;
}

}  // namespace corvane
