// The page's values as QML reads them.
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Software/SoftwarePageModel.hpp"
#include "Views/Software/SoftwarePageRules.hpp"

namespace corvane {
namespace {

// Built anew on each read for the list kind on show, so the getters hold no copy that could fall
// behind the service between signals.
SoftwarePageRules::Facts factsOf(const SoftwareService& service) {
  return SoftwarePageRules::Facts::of(service, service.listKind());
}

}  // namespace

CVScanJourney SoftwarePageModel::journey() const {
  return CVScanJourney::from(kind() == SoftwareListKind::cli ? service_.cliScanJourney()
                                                             : service_.appScanJourney());
}

QStringList SoftwarePageModel::stageIDs() const {
  QStringList ids;
  if (kind() == SoftwareListKind::cli) {
    for (std::string_view id : SoftwareService::cliStages) {
      ids.push_back(qtText(std::string(id)));
    }
  } else {
    for (std::string_view id : SoftwareService::appStages) {
      ids.push_back(qtText(std::string(id)));
    }
  }
  return ids;
}

bool SoftwarePageModel::isScanning() const {
  return factsOf(service_).isScanning;
}

bool SoftwarePageModel::hasInventory() const {
  return factsOf(service_).hasInventory;
}

bool SoftwarePageModel::showsEntry() const {
  return SoftwarePageRules::showsEntry(factsOf(service_));
}

// The hint takes part in deciding the content, while showsHint() itself depends only on
// showsEntry(). Making it depend on the activity or the list would have these getters call each
// other without end.
bool SoftwarePageModel::showsScanActivity() const {
  return SoftwarePageRules::content(factsOf(service_), showsHint()).activity;
}

// Only the display depends on the list kind: switching to the tools hides the hint but leaves its
// text in the search.
bool SoftwarePageModel::showsHint() const {
  return !search_.unmatchedHint().isEmpty() && kind() == SoftwareListKind::apps && !showsEntry();
}

QString SoftwarePageModel::inventoryError() const {
  return qtText(factsOf(service_).inventoryError.value_or(""));
}

bool SoftwarePageModel::showsList() const {
  return SoftwarePageRules::content(factsOf(service_), showsHint()).list;
}

bool SoftwarePageModel::listDisabled() const {
  return kind() == SoftwareListKind::cli ? service_.isCLILoading() : service_.isLoading();
}

QString SoftwarePageModel::entryDetail() const {
  return qtText(L10n::string(kind() == SoftwareListKind::cli ? "scan.card.cli_detail"
                                                             : "scan.card.software_detail"));
}

QString SoftwarePageModel::activityTitle() const {
  return qtText(SoftwarePageRules::activityTitle(service_, kind()));
}

QString SoftwarePageModel::activityDetail() const {
  // The saved line is for an idle page that has an inventory; while scanning, or with nothing
  // found yet, the detail is empty.
  const SoftwarePageRules::Facts facts = factsOf(service_);
  if (facts.isScanning || !facts.hasInventory) {
    return {};
  }
  return qtText(L10n::string("scan.card.saved"));
}

bool SoftwarePageModel::activityCompact() const {
  // The card is full size only when the page is idle, has no inventory and its last scan was not
  // stopped.
  const SoftwarePageRules::Facts facts = factsOf(service_);
  return facts.isScanning || facts.status == ScanJourney::Status::stopped || facts.hasInventory;
}

bool SoftwarePageModel::activityHasAction() const {
  return !isScanning() && !service_.isAIEnriching();
}

QString SoftwarePageModel::activityIdentifier() const {
  return isScanning() ? QStringLiteral("software.stopScan") : QStringLiteral("software.resumeScan");
}

bool SoftwarePageModel::showsCount() const {
  // A first scan hides the count until there is an inventory, while a rescan over an existing one
  // keeps it on show.
  return !showsEntry() && (!isScanning() || hasInventory());
}

// Counts what the search leaves: with 120 applications of which 8 match, this is 8. The cast gives
// the property its int type.
int SoftwarePageModel::count() const {
  return static_cast<int>(kind() == SoftwareListKind::cli ? service_.filteredCLITools().size()
                                                          : service_.filtered().size());
}

bool SoftwarePageModel::showsAIBusy() const {
  // A running scan takes precedence, so the assistant's busy mark waits until the scan has ended
  // even if enriching is already under way.
  return kind() == SoftwareListKind::apps && service_.isAIEnriching() && !isScanning();
}

// Hidden while the activity card is up, since the card offers its own resume or rescan action.
bool SoftwarePageModel::showsRescan() const {
  return !isScanning() && !showsScanActivity();
}

QString SoftwarePageModel::aiError() const {
  return qtText(service_.lastAIError().value_or(""));
}

QString SoftwarePageModel::aiNarrative() const {
  return qtText(service_.aiNarrative().value_or(""));
}

QList<SoftwarePreviewActionValue> SoftwarePageModel::previewActions() const {
  QList<SoftwarePreviewActionValue> actions;
  // Each action is copied into a value, so QML holds nothing that points into the service's list.
  for (const SoftwareAIPreviewAction& action : service_.aiPreviewActions()) {
    actions.push_back({qtText(action.title), qtText(action.path), qtText(action.reason)});
  }
  return actions;
}

// The sheets and rows are brought up to date before the first signal, because bindings read the
// getters while a signal is being emitted. An earlier signal would let QML pair new page values
// with old rows or an old sheet. No value is compared with its previous one, so each call emits
// all six signals.
void SoftwarePageModel::publish() {
  handOff_.syncSheets();
  list_.update();
  Q_EMIT choiceChanged();
  Q_EMIT workbenchChanged();
  Q_EMIT headerChanged();
  Q_EMIT assistantChanged();
  Q_EMIT listsChanged();
  Q_EMIT sheetsChanged();
}

}  // namespace corvane
