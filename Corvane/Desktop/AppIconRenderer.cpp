// Build tool: draws the application icon's artwork into the PNG sizes of the hicolor icon theme.
//
//   corvane-render-app-icon <artwork.svg> <output folder> <icon name> <size>...
//
// writes <output folder>/<size>x<size>/apps/<icon name>.png for each size. Exits with 1 and a
// message when the artwork cannot be read or a picture cannot be written.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <cstdio>

namespace {

int fail(const QString& message) {
  std::fprintf(stderr, "corvane-render-app-icon: %s\n", qPrintable(message));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Raster painting needs no application object, so the build needs no display.
  QStringList arguments;
  for (int index = 0; index < argc; ++index) {
    arguments.append(QString::fromLocal8Bit(argv[index]));
  }
  if (arguments.size() < 5) {
    return fail(QStringLiteral("usage: <artwork.svg> <output folder> <icon name> <size>..."));
  }
  QSvgRenderer artwork(arguments[1]);
  if (!artwork.isValid()) {
    return fail(QStringLiteral("cannot read the artwork %1").arg(arguments[1]));
  }
  const QDir output(arguments[2]);
  const QString& name = arguments[3];
  for (qsizetype index = 4; index < arguments.size(); ++index) {
    bool isNumber = false;
    const int size = arguments[index].toInt(&isNumber);
    if (!isNumber || size <= 0) {
      return fail(QStringLiteral("not a size: %1").arg(arguments[index]));
    }
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
      QPainter painter(&picture);
      painter.setRenderHint(QPainter::Antialiasing);
      artwork.render(&painter, QRectF(0, 0, size, size));
    }
    const QString folder = QStringLiteral("%1x%1/apps").arg(size);
    const QString path = output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    if (!output.mkpath(folder) || !picture.save(path, "PNG")) {
      return fail(QStringLiteral("cannot write %1").arg(path));
    }
  }
  return 0;
}
