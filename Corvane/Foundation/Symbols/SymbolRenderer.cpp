/*
 * Turns an SVG icon into a square image in one tint. `render` has `readIcon` take out the view box
 * and the root's child elements, `passOf` assigns each element to one pass by its position, and
 * `documentFor` writes a new SVG per pass for `paintPass` to draw. The passes only build up alpha
 * and the tint supplies the colour at the end, so the order of passes and composition modes
 * decides the result.
 */
#include "Foundation/Symbols/SymbolRenderer.hpp"

#include <QByteArray>
#include <QFont>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>
#include <vector>

namespace corvane::SymbolRenderer {
namespace {

struct Element {
  QString name;
  QXmlStreamAttributes attributes;
};

struct Icon {
  QString viewBox;
  std::vector<Element> elements;
};

// The drawing elements directly under the root; group elements and deeper nesting do not occur in
// the icon package and are skipped.
std::optional<Icon> readIcon(std::string_view svg) {
  QXmlStreamReader reader(QByteArray(svg.data(), static_cast<qsizetype>(svg.size())));
  Icon icon;
  int depth = 0;
  while (!reader.atEnd()) {
    const QXmlStreamReader::TokenType token = reader.readNext();
    if (token == QXmlStreamReader::StartElement) {
      ++depth;
      if (depth == 1) {
        if (reader.name() != QLatin1String("svg")) {
          return std::nullopt;
        }
        icon.viewBox = reader.attributes().value(QLatin1String("viewBox")).toString();
      } else if (depth == 2) {
        // The position in this list is the number that `cut` and `filled` of a `SymbolIcon` refer
        // to, so leaving out a child here would shift every later one to another index.
        icon.elements.push_back({reader.name().toString(), reader.attributes()});
      }
    } else if (token == QXmlStreamReader::EndElement) {
      --depth;
    }
  }
  // Malformed XML also ends the loop, so elements gathered before the error are dropped here. A
  // view box without elements passes, and `render` then returns a transparent image, not a null
  // one.
  if (reader.hasError() || icon.viewBox.isEmpty()) {
    return std::nullopt;
  }
  return icon;
}

enum class Pass { filled, cut, stroked };

// Cut wins over both kinds of fill: with `fillsAll` set and `cut` holding 1, elements 0, 1 and 2
// become filled, cut and filled.
Pass passOf(const SymbolIcon& entry, int index) {
  if (entry.cut.contains(index)) {
    return Pass::cut;
  }
  return entry.fillsAll || entry.filled.contains(index) ? Pass::filled : Pass::stroked;
}

// One SVG document of the elements of `pass`, drawn in opaque black; empty when there are none.
QByteArray documentFor(const Icon& icon, const SymbolIcon& entry, Pass pass, double strokeWidth) {
  QByteArray document;
  QXmlStreamWriter writer(&document);
  writer.writeStartElement(QStringLiteral("svg"));
  writer.writeDefaultNamespace(QStringLiteral("http://www.w3.org/2000/svg"));
  writer.writeAttribute(QStringLiteral("viewBox"), icon.viewBox);
  // Set on the root and inherited by the elements. Cut elements are drawn as outlines only, while
  // filled ones get the outline too and so reach half a stroke width past their path: 0.95 units
  // at a width of 1.9.
  writer.writeAttribute(QStringLiteral("fill"), pass == Pass::filled ? "#000000" : "none");
  writer.writeAttribute(QStringLiteral("stroke"), QStringLiteral("#000000"));
  writer.writeAttribute(QStringLiteral("stroke-width"), QString::number(strokeWidth));
  writer.writeAttribute(QStringLiteral("stroke-linecap"), QStringLiteral("round"));
  writer.writeAttribute(QStringLiteral("stroke-linejoin"), QStringLiteral("round"));
  bool any = false;
  for (std::size_t index = 0; index < icon.elements.size(); ++index) {
    if (passOf(entry, static_cast<int>(index)) != pass) {
      continue;
    }
    any = true;
    writer.writeStartElement(icon.elements[index].name);
    for (const QXmlStreamAttribute& attribute : icon.elements[index].attributes) {
      // Paint comes from the pass, never from the element.
      if (attribute.name() != QLatin1String("fill") &&
          attribute.name() != QLatin1String("stroke")) {
        writer.writeAttribute(attribute.name().toString(), attribute.value().toString());
      }
    }
    writer.writeEndElement();
  }
  writer.writeEndElement();
  return any ? document : QByteArray();
}

void paintPass(QPainter& painter, const QByteArray& document, const QRectF& target) {
  if (document.isEmpty()) {
    return;
  }
  QSvgRenderer renderer(document);
  renderer.render(&painter, target);
}

}  // namespace

QImage render(const SymbolIcon& entry, std::string_view svg, const QColor& tint, int side,
              double strokeWidth) {
  const std::optional<Icon> icon = readIcon(svg);
  if (side <= 0 || !icon) {
    return {};
  }
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF target(0, 0, side, side);
  paintPass(painter, documentFor(*icon, entry, Pass::filled, strokeWidth), target);
  // Source alpha now erases what the filled pass left; the black itself is not seen.
  painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
  paintPass(painter, documentFor(*icon, entry, Pass::cut, strokeWidth), target);
  // Without this reset the strokes would erase as well.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  paintPass(painter, documentFor(*icon, entry, Pass::stroked, strokeWidth), target);
  // The shapes' coverage, in the tint: the template step.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  // Each pixel keeps its coverage times the tint's alpha: 0.5 under a tint of alpha 0.5 gives
  // 0.25, and untouched pixels stay transparent.
  painter.fillRect(target, tint);
  return image;
}

// Each limit is inclusive and a weight between two limits takes the wider stroke: 400 gives 1.9,
// 450 gives 2.1, and anything above 600 gives 2.6.
double strokeWidthForWeight(int weight) {
  if (weight <= QFont::Light) {
    return 1.5;
  }
  if (weight <= QFont::Normal) {
    return 1.9;
  }
  if (weight <= QFont::Medium) {
    return 2.1;
  }
  if (weight <= QFont::DemiBold) {
    return 2.3;
  }
  return 2.6;
}

}  // namespace corvane::SymbolRenderer
