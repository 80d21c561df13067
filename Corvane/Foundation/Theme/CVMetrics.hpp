// The size tokens every page, sheet and shared component lays itself out with: the type ramp
// (the text styles, each a pixel size of the system font and a weight), corner radii, stroke
// widths, spacings between stacked parts and the standard paddings. QML reads them from the
// `CVTheme` singleton (`font.pixelSize: CVTheme.fontBody; font.weight: CVTheme.weightBody`,
// `radius: CVTheme.radiusCard`, `border.width: CVTheme.hairline`). A text that stresses a style
// (a selected tab, a row's title) sets its own weight over the style's.
#pragma once

#include <QFont>

namespace corvane::CVMetrics {

// Type ramp: sizes.
inline constexpr int fontLargeTitle = 26;
inline constexpr int fontTitle1 = 22;
inline constexpr int fontTitle2 = 17;
inline constexpr int fontTitle3 = 15;
inline constexpr int fontHeadline = 13;
inline constexpr int fontBody = 13;
inline constexpr int fontCallout = 12;
inline constexpr int fontSubheadline = 11;
inline constexpr int fontFootnote = 10;
inline constexpr int fontCaption = 10;
inline constexpr int fontCaption2 = 10;
// Sizes outside the ramp: badges inside a row, the assistant's chat text, sheet titles.
inline constexpr int fontBadge = 9;
inline constexpr int fontChat = 14;
inline constexpr int fontSheetTitle = 16;

// Type ramp: weights; the headline is the semibold style, every other style is regular.
inline constexpr int weightLargeTitle = QFont::Normal;
inline constexpr int weightTitle1 = QFont::Normal;
inline constexpr int weightTitle2 = QFont::Normal;
inline constexpr int weightTitle3 = QFont::Normal;
inline constexpr int weightHeadline = QFont::DemiBold;
inline constexpr int weightBody = QFont::Normal;
inline constexpr int weightCallout = QFont::Normal;
inline constexpr int weightSubheadline = QFont::Normal;
inline constexpr int weightFootnote = QFont::Normal;
inline constexpr int weightCaption = QFont::Normal;
inline constexpr int weightCaption2 = QFont::Normal;

// Corner radii.
inline constexpr double radiusBar = 3;      // progress bars, fills and swatches
inline constexpr double radiusSmall = 4;    // rows inside a menu or a list box
inline constexpr double radiusControl = 7;  // push buttons
inline constexpr double radiusField = 8;    // boxes and wells inside a sheet, menus
inline constexpr double radiusSheet = 10;   // sheets and panels over a page
inline constexpr double radiusCard = 12;    // cards and category cards
inline constexpr double radiusChip = 6;     // chips, badges and small tiles
inline constexpr double radiusBubble = 16;  // chat bubbles and the assistant's panel

// Stroke widths: the hairline border of cards, sheets and fields; a regular line; a focus ring.
inline constexpr double hairline = 0.5;
inline constexpr double lineRegular = 1;
inline constexpr double lineFocus = 2;

// Spacing between the parts of a stack.
inline constexpr double spacingPixel = 1;
inline constexpr double spacingHairline = 2;
inline constexpr double spacingNarrow = 3;
inline constexpr double spacingTight = 4;
inline constexpr double spacingSnug = 5;
inline constexpr double spacingCompact = 6;
inline constexpr double spacingStandard = 8;
inline constexpr double spacingMedium = 10;
inline constexpr double spacingRelaxed = 12;
inline constexpr double spacingAmple = 14;
inline constexpr double spacingLoose = 16;
inline constexpr double spacingWide = 20;
inline constexpr double spacingSection = 24;

// Standard paddings.
inline constexpr double paddingPage = 24;     // a page's content from the window's edges
inline constexpr double paddingSheet = 20;    // a sheet's content from its edges
inline constexpr double paddingRow = 14;      // a list row's content from the card's edges
inline constexpr double paddingControl = 16;  // a button row from a sheet's edges

}  // namespace corvane::CVMetrics
