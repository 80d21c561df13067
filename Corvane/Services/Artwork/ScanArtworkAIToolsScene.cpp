// The AI tools scene: five labelled slots and a card that flies from the top into the slot of
// the stage being scanned, one step every 1.35 s; slots of finished stages turn green, and the
// verification stage drops a shield card straight down.
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Services/Artwork/ScanArtworkSceneSupport.hpp"

namespace corvane::ScanArtworkDetail {
namespace {

constexpr std::string_view stagePrefix = "scan.stage.";
constexpr std::string_view verifyStage = "scan.stage.verify";

// Section ids lack the prefix that stage ids carry, so it is added before either is compared: "x"
// becomes "scan.stage.x".
std::string stageOf(const ScanArtworkSection& section) {
  return std::string(stagePrefix) + std::string(section.id);
}

}  // namespace

std::vector<ArtworkShape> aiToolsScene(const ScanArtworkInputs& inputs,
                                       const ScanArtworkPalette& palette) {
  const auto [w, h, u] = measures(inputs.size);
  const bool dark = inputs.isDark;
  const bool compact = inputs.compact;
  const double lw = compact ? 1.2 : 1.5;
  const double step = inputs.elapsed / 1.35;
  // Without a known stage the card visits the slots in turn: at 4 s `step` is 2.96, which gives
  // slot 2, and after slot 4 it starts again at 0.
  const auto idleSlot = static_cast<int>(std::trunc(std::fmod(step, 5.0)));
  const std::vector<ScanArtworkSection>& sections = aiToolsSections();

  // The journey's active stage wins; `stageID` counts only when the journey has none.
  const std::optional<std::string> currentStage =
      inputs.journey.activeID ? inputs.journey.activeID : inputs.stageID;
  int activeIndex = inputs.reduceMotion ? 2 : idleSlot;
  // A stage that matches no section leaves `activeIndex` at the idle slot, or at 2 with reduced
  // motion, so it still points at a slot.
  for (std::size_t index = 0; currentStage && index < sections.size(); ++index) {
    if (stageOf(sections[index]) == *currentStage) {
      activeIndex = static_cast<int>(index);
      break;
    }
  }
  const bool verifying = currentStage == verifyStage;

  std::vector<ArtworkShape> shapes;
  shapes.reserve(32);
  shapes.push_back(roundedRect("tray", QRectF(0.06 * w, 0.54 * h, 0.88 * w, 0.36 * h),
                               std::max(0.065 * u, 6.0), palette.trayFill,
                               stroke(palette.trayEdge, lw)));

  // `t` runs from about -0.11 to 1.21 in each step and is within 0 to 1 only from 8% to 84% of it.
  // The card therefore rests at the top before its flight and in the slot after it. Reduced motion
  // freezes it at 0.75.
  const double t = inputs.reduceMotion ? 0.75 : (frac(step) - 0.08) / 0.76;
  const double eased = smoothstep(t);
  // The distance from the middle of the scene to the slot, as a share of the width; zero makes the
  // card fall straight and without tilt.
  const double offset =
      verifying ? 0.0 : sections[static_cast<std::size_t>(activeIndex)].centreX - 0.5;
  // The card's centre goes from (0.5w, 0.22h) to the slot's centre line at 0.46h. The sine term
  // lifts it on the way: halfway it is at 0.22 + 0.12 - 0.11 = 0.23h, so most of the drop comes in
  // the second half. The tilt grows with the distance, up to 7.2 degrees for an offset of 0.4.
  const QTransform cardPlace = translatedRotated(
      QPointF((0.5 + eased * offset) * w, (0.22 + 0.24 * eased - 0.11 * std::sin(pi * eased)) * h),
      eased * offset * 18);
  const double cw = (compact ? 0.22 : 0.20) * w;
  const double ch = (compact ? 0.26 : 0.25) * h;
  const QColor cardColour = verifying ? palette.emerald : palette.accent;
  // Card and symbol are laid out around the origin and share `cardPlace`, so they turn about the
  // card's centre and stay together.
  ArtworkShape card = roundedRect("card", QRectF(-cw / 2, -ch / 2, cw, ch), std::max(0.04 * u, 4.0),
                                  palette.paper, stroke(cardColour, compact ? 1.5 : 1.8));
  card.transform = cardPlace;
  shapes.push_back(std::move(card));
  ArtworkShape cardSymbol =
      symbol("card.symbol",
             qString(verifying ? symbolName("checkmark.shield.fill")
                               : sections[static_cast<std::size_t>(activeIndex)].symbol),
             QRectF(-0.275 * ch, -0.25 * ch, 0.55 * ch, 0.5 * ch), cardColour);
  cardSymbol.transform = cardPlace;
  shapes.push_back(std::move(cardSymbol));

  const std::set<std::string> completed = inputs.journey.completedIDs();
  const QColor plainLabel = dark ? rgb(255, 255, 255, 0.78) : rgb(51, 65, 85);
  // The slots come after the card in the list and are painted over it, so the card seems to slip
  // in behind its slot.
  for (std::size_t index = 0; index < sections.size(); ++index) {
    const ScanArtworkSection& section = sections[index];
    const std::string role = "slot." + std::to_string(index);
    const QRectF slot((section.centreX - 0.0725) * w, (compact ? 0.60 : 0.59) * h, 0.145 * w,
                      (compact ? 0.24 : 0.25) * h);
    // With reduced motion and no scan running no slot is marked, since the frozen index then
    // stands for no real progress.
    const bool current = static_cast<int>(index) == activeIndex && !verifying &&
                         (inputs.isScanning || !inputs.reduceMotion);
    const bool done = completed.contains(stageOf(section));
    QColor fill = palette.cardAltFill;
    ArtworkStroke outline = stroke(palette.hairline, 1);
    QColor tint = ScanArtworkPalette::slate(dark, 0.75);
    QColor label = plainLabel;
    // The current slot is tested first, so a finished stage that is active again shows the accent
    // colour. During verification no slot is current and all of them turn green.
    if (current) {
      fill = withOpacity(palette.accent, dark ? 0.28 : 0.16);
      outline = stroke(palette.accent, compact ? 1.6 : 2.0);
      tint = palette.accent;
      label = palette.accent;
    } else if (done || verifying) {
      fill = withOpacity(palette.emerald, dark ? 0.22 : 0.14);
      outline = stroke(withOpacity(palette.emerald, 0.85), 1);
      tint = palette.emerald;
    }
    shapes.push_back(roundedRect(role, slot, std::max(0.04 * u, 4.0), fill, outline));

    // The symbol is limited by both slot width and height. In the compact form it is centred;
    // otherwise it starts 14% down, to leave room for the label centred at 78%.
    const double side = compact ? std::min(0.52 * slot.width(), slot.height() * 0.62)
                                : std::min(0.52 * slot.width(), slot.height() * 0.44);
    const double top = compact ? slot.center().y() - side / 2 : slot.y() + 0.14 * slot.height();
    shapes.push_back(symbol(role + ".symbol", qString(section.symbol),
                            QRectF(slot.center().x() - side / 2, top, side, side), tint));

    if (!compact) {
      ArtworkShape text;
      text.role = role + ".label";
      text.kind = ArtworkShape::Kind::text;
      text.text = QString::fromStdString(L10n::string(section.labelKey));
      text.fontSize = std::max(0.024 * w, 8.0);
      text.semibold = current;
      text.fill = label;
      const QPointF centre(slot.center().x(), slot.y() + 0.78 * slot.height());
      // The box is twice as wide as the slot and has the same centre, so a long translated label
      // has room beyond the slot's edges.
      text.rect = QRectF(centre.x() - slot.width(), centre.y() - text.fontSize, 2 * slot.width(),
                         2 * text.fontSize);
      shapes.push_back(std::move(text));
    }
  }
  return shapes;
}

}  // namespace corvane::ScanArtworkDetail
