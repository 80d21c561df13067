/*
 * Turns an update stage into localized texts. The tooltip takes the first text that applies, in a
 * fixed order, and falls back on the short status before the plain hint. Tooltip and accessibility
 * label share one test for a nameable version, so both name it under the same condition.
 */
#include "Services/Update/UpdateControlTexts.hpp"

#include <string_view>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::UpdateControlTexts {
namespace {

using Kind = AppUpdateStage::Kind;

std::optional<std::string> availableVersion(const AppUpdateStage& stage) {
  if (stage.kind == Kind::available && !stage.version.empty()) {
    return stage.version;
  }
  return std::nullopt;
}

std::string withPercent(Localizer& localizer, std::string_view key, std::optional<int> percent) {
  std::string text = localizer.string(key);
  // Zero is a known percent and gives " 0%"; only an absent one leaves the text bare.
  if (percent) {
    text += " " + std::to_string(*percent) + "%";
  }
  return text;
}

}  // namespace

std::optional<std::string> status(Localizer& localizer, const AppUpdateStage& stage) {
  switch (stage.kind) {
    case Kind::downloading:
      return withPercent(localizer, "update.downloading", stage.percent);
    case Kind::preparing:
      return withPercent(localizer, "update.preparing", stage.percent);
    case Kind::checking:
      return localizer.string("update.connecting");
    case Kind::waitingToInstall:
      return localizer.string("update.waiting");
    case Kind::installing:
      return localizer.string("update.installing");
    case Kind::failed:
      return localizer.string("update.failed");
    // An available stage ends here too, so an offer with an empty version gets the plain hint in
    // helpText().
    default:
      return std::nullopt;
  }
}

std::string helpText(Localizer& localizer, const AppUpdateStage& stage,
                     const std::optional<std::string>& errorDetail) {
  // Tested first, so an error's own text wins over the general "failed" status.
  if (errorDetail && !errorDetail->empty()) {
    return *errorDetail;
  }
  if (const auto version = availableVersion(stage)) {
    return localizer.format("update.download_install_version_hint", {*version});
  }
  if (auto text = status(localizer, stage)) {
    return *text;
  }
  return localizer.string("update.download_install_hint");
}

std::string accessibilityLabel(Localizer& localizer, const AppUpdateStage& stage) {
  if (const auto version = availableVersion(stage)) {
    return localizer.format("update.download_install_version", {*version});
  }
  return localizer.string("update.download_install");
}

}  // namespace corvane::UpdateControlTexts
