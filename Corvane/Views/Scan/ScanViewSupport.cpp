/*
 * Gives QML access to the step list, progress texts and activity card rules. Each method converts
 * its Qt arguments to the types the C++ side uses, calls the function that decides, and converts
 * the answer back. Status values pass through engineStatus first, because the rules work on the
 * engine's status and not on the QML enum. The object has no fields of its own, so its methods can
 * be called in any order.
 */
#include "Views/Scan/ScanViewSupport.hpp"

#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Views/Scan/CVScanStepRowValue.hpp"
#include "Views/Scan/ScanActivityCardRules.hpp"
#include "Views/Scan/ScanStepList.hpp"

namespace corvane {

using CVScanStatus::engineStatus;

// Unwraps the journey from its variant, builds the rows with the shared localizer, and wraps each
// one as a value QML can read. Row order follows the stage order.
QVariantList ScanViewSupport::stepRows(const QVariant& journey,
                                       const QStringList& plannedStages) const {
  std::vector<std::string> planned;
  planned.reserve(static_cast<std::size_t>(plannedStages.size()));
  for (const QString& stage : plannedStages) {
    planned.push_back(stage.toStdString());
  }
  QVariantList result;
  for (const ScanStepList::Row& row :
       ScanStepList::rows(CVScanJourney::of(journey).value, planned)) {
    result.push_back(QVariant::fromValue(CVScanStepRowValue::from(row)));
  }
  return result;
}

QString ScanViewSupport::stageSymbol(const QString& stageID) const {
  const std::string_view symbol = ScanStepList::stageSymbol(stageID.toStdString());
  // A string view need not end in a zero, so the length is passed along with the pointer.
  return QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()));
}

// Bundles the separate parts into the journey type that QML code hands around, with the status
// already in the engine's form.
CVScanJourney ScanViewSupport::journey(CVScanStatus::Status status, const QVariantList& stages,
                                       const QString& activeID, double startedAt) const {
  return CVScanJourney{
      ScanJourneyValue::fromParts(engineStatus(status), stages, activeID, startedAt)};
}

QString ScanViewSupport::progressText(const QString& token) const {
  return QString::fromStdString(ScanProgressL10n::localize(token.toStdString()));
}

QString ScanViewSupport::progressWithStop(const QString& token) const {
  return QString::fromStdString(ScanProgressL10n::withStop(token.toStdString()));
}

bool ScanViewSupport::usesCompactLayout(CVScanStatus::Status status, bool compact,
                                        bool activeOverride) const {
  return ScanActivityCardRules::usesCompactLayout(engineStatus(status), compact, activeOverride);
}

// The braces fill the rule's input by position. Most of these values are bool, so swapping two
// neighbours would still compile and quietly change when the artwork moves.
bool ScanViewSupport::animating(bool visible, bool sceneActive, bool reduceMotion,
                                CVScanStatus::Status status, bool activeOverride,
                                bool compactLayout, bool hovered) const {
  return ScanActivityCardRules::animating({visible, sceneActive, reduceMotion, engineStatus(status),
                                           activeOverride, compactLayout, hovered});
}

double ScanViewSupport::speedFactor(CVScanStatus::Status status, bool activeOverride,
                                    bool hovered) const {
  return ScanActivityCardRules::speedFactor(engineStatus(status), activeOverride, hovered);
}

// The rule answers in seconds while QML timers count in milliseconds: an interval of 0.04 becomes
// 40.
double ScanViewSupport::frameIntervalMs(CVScanStatus::Status status, bool activeOverride,
                                        bool renderedInSoftware) const {
  return 1000.0 * ScanActivityCardRules::frameInterval(engineStatus(status), activeOverride,
                                                       renderedInSoftware);
}

bool ScanViewSupport::holdsStill(CVScanStatus::Status status, bool activeOverride,
                                 bool userActive) const {
  return ScanActivityCardRules::holdsStill(engineStatus(status), activeOverride, userActive);
}

// The resting rule knows nothing of artwork kinds, so the kind is first turned into its rest cycle
// and passed on with the clock time and speed.
double ScanViewSupport::restingTime(CVScanKind::Kind kind, double clockTime,
                                    double speedFactor) const {
  return ScanActivityCardRules::restingTime(clockTime, speedFactor,
                                            ScanActivityCardRules::restCycle(kind));
}

double ScanViewSupport::fullArtworkWidth(double width, double height) const {
  return ScanActivityCardRules::fullArtworkWidth(width, height);
}

}  // namespace corvane
