/*
 * Stores secrets by service and account, either through blocking libsecret calls or in a map in
 * memory. The libsecret store passes the outcome of each call to remember(), which sets or clears
 * the flag that read() checks before it asks the service; write() and remove() ask regardless. Its
 * lock covers the flag alone and is not held during a libsecret call, so a slow service does not
 * block threads that only check the flag. The in-memory store holds its lock for the whole
 * operation, and looks for an injected failure before it touches an item.
 */
#include <libsecret/secret.h>

#include <PlatformKit/KeyStore.hpp>

namespace corvane {
namespace {

const SecretSchema* schema() {
  // With SECRET_SCHEMA_NONE the schema name takes part in matching, so changing it would hide
  // items stored earlier. The entry with the null name ends the attribute list.
  static const SecretSchema genericPassword = {"zir.oruziru.rod.GenericPassword",
                                               SECRET_SCHEMA_NONE,
                                               {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                                {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                               0,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr};
  return &genericPassword;
}

// A failure that means nobody answered on the bus, as opposed to an error of the service.
bool meansUnavailable(const GError* error) {
  // Only the error's domain decides; libsecret's own error domain therefore counts as an answer
  // from the service.
  return error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR;
}

// Takes ownership of `error` and frees it, so callers must not use it afterwards.
KeyStore::Status statusOf(GError* error) {
  const KeyStore::Status status =
      meansUnavailable(error) ? KeyStore::serviceUnavailable : KeyStore::operationFailed;
  g_error_free(error);
  return status;
}

}  // namespace

SecretServiceKeyStore& SecretServiceKeyStore::shared() {
  static SecretServiceKeyStore store;
  return store;
}

KeyStore::Status SecretServiceKeyStore::remember(Status status) {
  std::lock_guard guard(lock_);
  // Any other status clears the flag, even `operationFailed`, because it shows that the service
  // answered. The status is handed back so callers can return it directly.
  unavailable_ = status == serviceUnavailable;
  return status;
}

void SecretServiceKeyStore::retry() {
  std::lock_guard guard(lock_);
  unavailable_ = false;
}

bool SecretServiceKeyStore::isServiceUnavailable() const {
  std::lock_guard guard(lock_);
  return unavailable_;
}

KeyStore::ReadResult SecretServiceKeyStore::read(std::string_view service,
                                                 std::string_view account) {
  if (isServiceUnavailable()) {
    return {std::nullopt, serviceUnavailable};
  }
  // The views need not end in a zero byte, which the C functions below require.
  const std::string serviceText(service);
  const std::string accountText(account);
  GError* error = nullptr;
  // The attributes are passed as name and value pairs ended by a null pointer; the names must be
  // those of the schema.
  gchar* secret =
      secret_password_lookup_sync(schema(), nullptr, &error, "service", serviceText.c_str(),
                                  "account", accountText.c_str(), nullptr);
  if (error != nullptr) {
    return {std::nullopt, remember(statusOf(error))};
  }
  // No error means the service answered, so the flag is cleared even when the item turns out to be
  // missing.
  remember(success);
  if (secret == nullptr) {
    return {std::nullopt, itemNotFound};
  }
  // Copied first, because the libsecret buffer is wiped and released on the next line.
  std::string value(secret);
  secret_password_free(secret);
  return {std::move(value), success};
}

KeyStore::Status SecretServiceKeyStore::write(std::string_view service, std::string_view account,
                                              std::string_view secret) {
  const std::string serviceText(service);
  const std::string accountText(account);
  // For service "mail" and account "anna" the label is "mail.anna". It is for display; lookups go
  // by the two attributes.
  const std::string label = serviceText + "." + accountText;
  const std::string secretText(secret);
  GError* error = nullptr;
  const gboolean stored = secret_password_store_sync(
      schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), secretText.c_str(), nullptr, &error,
      "service", serviceText.c_str(), "account", accountText.c_str(), nullptr);
  if (error != nullptr) {
    return remember(statusOf(error));
  }
  // A false result without an error still counts as a failure.
  return remember(stored ? success : operationFailed);
}

KeyStore::Status SecretServiceKeyStore::remove(std::string_view service, std::string_view account) {
  const std::string serviceText(service);
  const std::string accountText(account);
  GError* error = nullptr;
  const gboolean removed =
      secret_password_clear_sync(schema(), nullptr, &error, "service", serviceText.c_str(),
                                 "account", accountText.c_str(), nullptr);
  if (error != nullptr) {
    return remember(statusOf(error));
  }
  // Without an error, false means that no item matched.
  return remember(removed ? success : itemNotFound);
}

KeyStore::ReadResult InMemoryKeyStore::read(std::string_view service, std::string_view account) {
  std::lock_guard guard(lock_);
  // Counted before the failure check, so calls that fail on purpose are included.
  ++operations_;
  // Failures are keyed by account alone and so apply to that account under every service.
  if (const auto failure = failures_.find(account); failure != failures_.end()) {
    return {std::nullopt, failure->second};
  }
  const auto found = items_.find({std::string(service), std::string(account)});
  if (found == items_.end()) {
    return {std::nullopt, itemNotFound};
  }
  return {found->second, success};
}

KeyStore::Status InMemoryKeyStore::write(std::string_view service, std::string_view account,
                                         std::string_view secret) {
  std::lock_guard guard(lock_);
  ++operations_;
  if (const auto failure = failures_.find(account); failure != failures_.end()) {
    return failure->second;
  }
  // Not reached when a failure is injected, so the earlier secret stays as it was.
  items_[{std::string(service), std::string(account)}] = std::string(secret);
  return success;
}

KeyStore::Status InMemoryKeyStore::remove(std::string_view service, std::string_view account) {
  std::lock_guard guard(lock_);
  ++operations_;
  if (const auto failure = failures_.find(account); failure != failures_.end()) {
    return failure->second;
  }
  return items_.erase({std::string(service), std::string(account)}) > 0 ? success : itemNotFound;
}

void InMemoryKeyStore::failAccount(std::string_view account, Status status) {
  std::lock_guard guard(lock_);
  // Success is never stored in the map, so the mere presence of an entry means failure for the
  // operations above.
  if (status == success) {
    if (const auto found = failures_.find(account); found != failures_.end()) {
      failures_.erase(found);
    }
  } else {
    failures_.insert_or_assign(std::string(account), status);
  }
}

std::optional<std::string> InMemoryKeyStore::stored(std::string_view service,
                                                    std::string_view account) const {
  // Leaves the operation count alone, so a test can inspect items without disturbing it.
  std::lock_guard guard(lock_);
  const auto found = items_.find({std::string(service), std::string(account)});
  return found == items_.end() ? std::nullopt : std::optional(found->second);
}

int InMemoryKeyStore::operationCount() const {
  std::lock_guard guard(lock_);
  return operations_;
}

}  // namespace corvane
