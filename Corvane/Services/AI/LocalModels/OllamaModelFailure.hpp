// The steps a local model selection goes through and every refusal the local model runtime
// decides itself, with the texts the picker and the settings page show for them.
#pragma once

#include <string>
#include <string_view>

#include <PlatformKit/PlatformError.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

enum class OllamaModelStage { preparing, runtimeDownload, starting, downloading, verifying };

// The interface text of a stage.
[[nodiscard]] std::string_view titleKey(OllamaModelStage stage);
[[nodiscard]] std::string title(OllamaModelStage stage, Localizer& localizer = Localizer::shared());

struct OllamaModelFailure {
  enum class Kind {
    http,
    endpoint,
    unavailable,
    invalidResponse,
    interrupted,
    modelMissing,
    runtimeDownload,
    runtimeChecksum,
    runtimeInstall,
    runtimeStart,
    // Another account owns the server listening at the local endpoint; nothing is sent to it.
    foreignServer
  };

  Kind kind = Kind::unavailable;
  // The status of `http`; never shown.
  int status = 0;

  [[nodiscard]] static OllamaModelFailure http(int status) { return {Kind::http, status}; }
  [[nodiscard]] static OllamaModelFailure of(Kind kind) { return {kind, 0}; }

  [[nodiscard]] std::string_view messageKey() const;
  // No value is put into the text: a status code means nothing to the user.
  [[nodiscard]] std::string message(Localizer& localizer = Localizer::shared()) const;

  bool operator==(const OllamaModelFailure&) const = default;
};

// What the runtime's operations end with when they do not succeed: one of its own refusals, the
// caller's cancellation, or a file or launch error passed on unchanged.
struct OllamaRuntimeError {
  enum class Kind { failure, cancelled, system };

  Kind kind = Kind::failure;
  OllamaModelFailure failure;
  PlatformError system;

  [[nodiscard]] static OllamaRuntimeError of(OllamaModelFailure failure) {
    return {Kind::failure, failure, {}};
  }
  [[nodiscard]] static OllamaRuntimeError of(OllamaModelFailure::Kind kind) {
    return of(OllamaModelFailure::of(kind));
  }
  [[nodiscard]] static OllamaRuntimeError cancelled() { return {Kind::cancelled, {}, {}}; }
  [[nodiscard]] static OllamaRuntimeError of(PlatformError error) {
    return {Kind::system, {}, std::move(error)};
  }

  [[nodiscard]] bool isCancelled() const { return kind == Kind::cancelled; }
  [[nodiscard]] bool is(OllamaModelFailure::Kind which) const {
    return kind == Kind::failure && failure.kind == which;
  }
};

}  // namespace corvane
