/*
 * Turns a stage or a failure into interface text in two steps: a switch picks the text key, then
 * the caller's localizer looks it up. The switches have no default label; the return after each
 * one still gives a key for a value that no case handles.
 */
#include "Services/AI/LocalModels/OllamaModelFailure.hpp"

namespace corvane {

std::string_view titleKey(OllamaModelStage stage) {
  switch (stage) {
    case OllamaModelStage::preparing:
      return textKey("settings.local_preparing");
    case OllamaModelStage::runtimeDownload:
      return textKey("settings.local_runtime_download");
    case OllamaModelStage::starting:
      return textKey("settings.local_starting");
    case OllamaModelStage::downloading:
      return textKey("settings.local_downloading");
    case OllamaModelStage::verifying:
      return textKey("settings.local_verifying");
  }
  return textKey("settings.local_preparing");
}

std::string title(OllamaModelStage stage, Localizer& localizer) {
  return localizer.string(titleKey(stage));
}

// Several kinds share a text, so a key does not lead back to one kind.
std::string_view OllamaModelFailure::messageKey() const {
  switch (kind) {
    case Kind::endpoint:
      return textKey("settings.local_endpoint_unsupported");
    case Kind::unavailable:
    case Kind::runtimeStart:
      return textKey("settings.local_service_failed");
    case Kind::runtimeDownload:
    case Kind::runtimeInstall:
      return textKey("settings.local_runtime_failed");
    case Kind::runtimeChecksum:
      return textKey("settings.local_checksum_failed");
    case Kind::foreignServer:
      return textKey("settings.local_foreign_server");
    // These kinds leave the switch for the general download text: http(404) and modelMissing both
    // give settings.local_download_failed.
    case Kind::http:
    case Kind::invalidResponse:
    case Kind::interrupted:
    case Kind::modelMissing:
      break;
  }
  return textKey("settings.local_download_failed");
}

std::string OllamaModelFailure::message(Localizer& localizer) const {
  return localizer.string(messageKey());
}

}  // namespace corvane
