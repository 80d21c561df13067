// Secrets kept by the desktop's key storage, addressed by service and account. Statuses follow
// the generic-password convention the callers know: 0 for success, `itemNotFound` when no item
// exists, any other non-zero value for a failure.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace corvane {

class KeyStore {
 public:
  using Status = std::int32_t;
  static constexpr Status success = 0;
  static constexpr Status itemNotFound = -25300;
  // No key storage answered (no Secret Service on the session bus, or no session bus).
  static constexpr Status serviceUnavailable = -25291;
  // The key storage answered with an error.
  static constexpr Status operationFailed = -25293;

  struct ReadResult {
    std::optional<std::string> value;
    Status status = success;
  };

  virtual ~KeyStore() = default;

  // The secret of one item; `itemNotFound` when there is none.
  [[nodiscard]] virtual ReadResult read(std::string_view service, std::string_view account) = 0;
  // Creates the item or replaces its secret.
  [[nodiscard]] virtual Status write(std::string_view service, std::string_view account,
                                     std::string_view secret) = 0;
  // `itemNotFound` when there was nothing to remove.
  [[nodiscard]] virtual Status remove(std::string_view service, std::string_view account) = 0;
  // A store that stopped asking an absent service asks again (the user saves or retries).
  virtual void retry() {}
};

// The freedesktop Secret Service through libsecret: generic items of the default collection
// with the attributes "service" and "account", labelled service + "." + account. When no service
// answers at all, reads report `serviceUnavailable` from then on without asking the bus again
// (each attempt could wait for a D-Bus time-out), until a write or remove, or `retry()`.
class SecretServiceKeyStore final : public KeyStore {
 public:
  SecretServiceKeyStore() = default;
  // The application's store on the session bus.
  [[nodiscard]] static SecretServiceKeyStore& shared();

  [[nodiscard]] ReadResult read(std::string_view service, std::string_view account) override;
  [[nodiscard]] Status write(std::string_view service, std::string_view account,
                             std::string_view secret) override;
  [[nodiscard]] Status remove(std::string_view service, std::string_view account) override;

  // Asks the bus again on the next read.
  void retry() override;
  [[nodiscard]] bool isServiceUnavailable() const;

 private:
  Status remember(Status status);

  mutable std::mutex lock_;
  bool unavailable_ = false;
};

// Items in memory, for tests: failures can be injected per account.
class InMemoryKeyStore final : public KeyStore {
 public:
  [[nodiscard]] ReadResult read(std::string_view service, std::string_view account) override;
  [[nodiscard]] Status write(std::string_view service, std::string_view account,
                             std::string_view secret) override;
  [[nodiscard]] Status remove(std::string_view service, std::string_view account) override;

  // Every later operation on `account` fails with `status` (0 clears the failure).
  void failAccount(std::string_view account, Status status);
  // The stored secret, bypassing injected failures.
  [[nodiscard]] std::optional<std::string> stored(std::string_view service,
                                                  std::string_view account) const;
  // Read, write and remove calls so far.
  [[nodiscard]] int operationCount() const;

 private:
  mutable std::mutex lock_;
  std::map<std::pair<std::string, std::string>, std::string> items_;
  std::map<std::string, Status, std::less<>> failures_;
  int operations_ = 0;
};

}  // namespace corvane
