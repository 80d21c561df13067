#include "Views/Scan/ScanViewSupport.hpp"

#include <PlatformKit/RawRepresentable.hpp>

#include "Localization/ScanProgressL10n.hpp"
#include "Views/Scan/ScanActivityCardRules.hpp"
#include "Views/Scan/ScanJourneyValue.hpp"
#include "Views/Scan/ScanStepList.hpp"

namespace corvane {
namespace {

ScanJourney::Status status(const QString& raw) {
  return fromRaw<ScanJourney::Status>(raw.toStdString()).value_or(ScanJourney::Status::idle);
}

const char* stateWord(ScanStepList::RowState state) {
  switch (state) {
    case ScanStepList::RowState::reading:
      return "reading";
    case ScanStepList::RowState::done:
      return "done";
    case ScanStepList::RowState::partial:
      return "partial";
    case ScanStepList::RowState::waiting:
      break;
  }
  return "waiting";
}

}  // namespace

QVariantList ScanViewSupport::stepRows(const QVariant& journey,
                                       const QStringList& plannedStages) const {
  std::vector<std::string> planned;
  planned.reserve(static_cast<std::size_t>(plannedStages.size()));
  for (const QString& stage : plannedStages) {
    planned.push_back(stage.toStdString());
  }
  QVariantList result;
  for (const ScanStepList::Row& row :
       ScanStepList::rows(ScanJourneyValue::fromVariant(journey), planned)) {
    result.push_back(QVariantMap{
        {QStringLiteral("id"), QString::fromStdString(row.id)},
        {QStringLiteral("title"), QString::fromStdString(row.title)},
        {QStringLiteral("symbol"), QString::fromStdString(row.symbol)},
        {QStringLiteral("current"), row.current},
        {QStringLiteral("state"), QString::fromLatin1(stateWord(row.state))},
        {QStringLiteral("completed"), row.completed},
        {QStringLiteral("partial"), row.partial},
        {QStringLiteral("hasCount"), row.count.has_value()},
        {QStringLiteral("countText"), QString::fromStdString(row.countText)},
        {QStringLiteral("accessibilityLabel"), QString::fromStdString(row.accessibilityLabel)},
    });
  }
  return result;
}

QString ScanViewSupport::stageSymbol(const QString& stageID) const {
  const std::string_view symbol = ScanStepList::stageSymbol(stageID.toStdString());
  return QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()));
}

QString ScanViewSupport::progressText(const QString& token) const {
  return QString::fromStdString(ScanProgressL10n::localize(token.toStdString()));
}

QString ScanViewSupport::progressWithStop(const QString& token) const {
  return QString::fromStdString(ScanProgressL10n::withStop(token.toStdString()));
}

bool ScanViewSupport::usesCompactLayout(const QString& journeyStatus, bool compact,
                                        bool activeOverride) const {
  return ScanActivityCardRules::usesCompactLayout(status(journeyStatus), compact, activeOverride);
}

bool ScanViewSupport::animating(bool visible, bool sceneActive, bool reduceMotion,
                                const QString& journeyStatus, bool activeOverride,
                                bool compactLayout, bool hovered) const {
  return ScanActivityCardRules::animating({visible, sceneActive, reduceMotion,
                                           status(journeyStatus), activeOverride, compactLayout,
                                           hovered});
}

double ScanViewSupport::speedFactor(const QString& journeyStatus, bool activeOverride,
                                    bool hovered) const {
  return ScanActivityCardRules::speedFactor(status(journeyStatus), activeOverride, hovered);
}

double ScanViewSupport::frameIntervalMs(const QString& journeyStatus, bool activeOverride) const {
  return 1000.0 * ScanActivityCardRules::frameInterval(status(journeyStatus), activeOverride);
}

double ScanViewSupport::fullArtworkWidth(double width, double height) const {
  return ScanActivityCardRules::fullArtworkWidth(width, height);
}

}  // namespace corvane
