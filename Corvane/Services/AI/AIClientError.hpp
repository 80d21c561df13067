// Why one exchange with the assistant's model failed, with the description callers show as is.
#pragma once

#include <string>

namespace corvane {

struct AIClientError {
  enum class Kind {
    redirectBlocked,
    http,
    network,
    disabled,
    notConfigured,
    badURL,
    emptyResponse,
    // Another account owns the server listening at the local endpoint; nothing was sent.
    foreignServer,
    // Whose server listens at the local endpoint cannot be established; nothing was sent.
    unverifiedServer,
    // The caller stopped the exchange; not a failure to show.
    cancelled
  };

  Kind kind = Kind::network;
  // The HTTP status of `redirectBlocked` and `http`.
  int statusCode = 0;
  // The body excerpt of `http`, the transport's description of `network`.
  std::string text;

  [[nodiscard]] static AIClientError redirectBlocked(int status) {
    return {Kind::redirectBlocked, status, {}};
  }
  [[nodiscard]] static AIClientError http(int status, std::string excerpt) {
    return {Kind::http, status, std::move(excerpt)};
  }
  [[nodiscard]] static AIClientError network(std::string message) {
    return {Kind::network, 0, std::move(message)};
  }
  [[nodiscard]] static AIClientError of(Kind kind) { return {kind, 0, {}}; }

  [[nodiscard]] std::string errorDescription() const;

  bool operator==(const AIClientError&) const = default;
};

}  // namespace corvane
