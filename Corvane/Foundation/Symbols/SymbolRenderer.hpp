// Paints a symbol's icon as a template: the icon's shapes give the coverage, the tint gives every
// painted pixel its colour, so one icon serves any colour and any size.
#pragma once

#include <QColor>
#include <QImage>
#include <string_view>

#include "Foundation/Symbols/SymbolCatalog.hpp"

namespace corvane::SymbolRenderer {

// The icon `svg` painted as `entry` says into a transparent square image `side` pixels wide, its
// strokes `strokeWidth` units wide on the icon's 24-unit grid. Filled elements are painted first,
// cut elements are then punched out, the remaining elements are stroked last. A null image when
// `side` is not positive or the SVG cannot be read.
[[nodiscard]] QImage render(const SymbolIcon& entry, std::string_view svg, const QColor& tint,
                            int side, double strokeWidth);

// The stroke width that matches a font weight (QFont::Weight values, 100 to 900).
[[nodiscard]] double strokeWidthForWeight(int weight);

}  // namespace corvane::SymbolRenderer
