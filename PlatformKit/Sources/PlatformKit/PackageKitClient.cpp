/*
 * Runs package queries and removals as PackageKit transactions over D-Bus, with blocking calls.
 * Each public method opens its own `Session`, a private connection with its own GLib main context,
 * so concurrent calls share neither. `Session::transact` creates the transaction, subscribes to
 * its signals, starts the method and iterates the context until the signal handler has stored an
 * exit code in a `Report` or time runs out. A failed D-Bus call is classified by `callFailure`, a
 * transaction that ended badly by `failureOf`, and `packagesWithInfo` picks the wanted packages
 * out of a good report.
 */
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <gio/gio.h>

#include <PlatformKit/PackageKitClient.hpp>

namespace corvane {
namespace {

constexpr const char* rootObject = "/org/freedesktop/PackageKit";
constexpr const char* rootInterface = "org.freedesktop.PackageKit";
constexpr const char* transactionInterface = "org.freedesktop.PackageKit.Transaction";
constexpr int callTimeoutMilliseconds = 25'000;
// The loop in `transact` looks at cancellation and the deadline only between iterations, so this
// is roughly how long either can go unnoticed while no signal arrives.
constexpr guint wakeIntervalMilliseconds = 50;

// PackageKit's enumerations as the interface carries them.
constexpr guint64 filterInstalled = 1ULL << 2;  // bit of PK_FILTER_ENUM_INSTALLED
constexpr guint64 flagSimulate = 1ULL << 2;     // bit of PK_TRANSACTION_FLAG_ENUM_SIMULATE
constexpr guint32 infoInstalled = 1;
constexpr guint32 infoRemoving = 13;
constexpr guint32 exitSuccess = 1;
constexpr guint32 exitCancelled = 3;
constexpr guint32 errorPackageNotInstalled = 7;
constexpr guint32 errorPackageNotFound = 8;
constexpr guint32 errorDependencyResolution = 13;
constexpr guint32 errorTransactionCancelled = 17;
constexpr guint32 errorCannotRemoveSystemPackage = 20;
constexpr guint32 errorNotAuthorized = 48;

using Failure = PackageKitClient::Failure;
using FailureKind = PackageKitClient::FailureKind;

struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
struct ContextUnref {
  void operator()(GMainContext* context) const { g_main_context_unref(context); }
};
struct VariantUnref {
  void operator()(GVariant* variant) const { g_variant_unref(variant); }
};
struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using Connection = std::unique_ptr<GDBusConnection, ObjectUnref>;
using Variant = std::unique_ptr<GVariant, VariantUnref>;
using Error = std::unique_ptr<GError, ErrorFree>;

// A code without a name here keeps its number, so 99 becomes "error-99".
std::string errorCodeName(guint32 code) {
  switch (code) {
    case errorPackageNotInstalled:
      return "package-not-installed";
    case errorPackageNotFound:
      return "package-not-found";
    case errorDependencyResolution:
      return "dep-resolution-failed";
    case errorTransactionCancelled:
      return "transaction-cancelled";
    case errorCannotRemoveSystemPackage:
      return "cannot-remove-system-package";
    case errorNotAuthorized:
      return "not-authorized";
    default:
      return "error-" + std::to_string(code);
  }
}

// A failed D-Bus call: nobody on the bus, a refusal, or anything else.
Failure callFailure(const GError* error) {
  // Stays empty for an error raised locally, such as a call timeout, since only a remote error
  // carries a D-Bus name.
  std::string name;
  if (g_dbus_error_is_remote_error(error)) {
    gchar* remote = g_dbus_error_get_remote_error(error);
    name = remote != nullptr ? remote : "";
    g_free(remote);
  }
  const std::string message = error->message != nullptr ? error->message : "";
  if (error->domain == G_DBUS_ERROR &&
      (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN ||
       error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
       error->code == G_DBUS_ERROR_UNKNOWN_OBJECT || error->code == G_DBUS_ERROR_FILE_NOT_FOUND ||
       error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND)) {
    return {FailureKind::unavailable, name, message};
  }
  // The polkit refusals are matched by part of the remote name, because GLib gives `G_DBUS_ERROR`
  // codes only to the error names it knows.
  if ((error->domain == G_DBUS_ERROR && error->code == G_DBUS_ERROR_ACCESS_DENIED) ||
      name.find("RefusedByPolicy") != std::string::npos ||
      name.find("NotAuthorized") != std::string::npos) {
    return {FailureKind::notAuthorized, name, message};
  }
  return {FailureKind::failed, name, message};
}

// What one transaction reported.
struct Report {
  // The info code and package id of each Package signal, in order of arrival.
  std::vector<std::pair<guint32, std::string>> packages;
  std::optional<std::pair<guint32, std::string>> error;
  // Set by the Finished signal; `transact` waits for as long as this is empty.
  std::optional<guint32> exit;
};

// Runs on the thread that iterates the session's context inside `transact`, so the `Report` behind
// `data` needs no lock. Each signal's type is checked before it is unpacked, because
// `g_variant_get` requires a format that matches the value; a signal of another shape is ignored.
void onTransactionSignal(GDBusConnection* /*connection*/, const gchar* /*sender*/,
                         const gchar* /*path*/, const gchar* /*interface*/, const gchar* signal,
                         GVariant* parameters, gpointer data) {
  Report& report = *static_cast<Report*>(data);
  const std::string_view name = signal;
  if (name == "Package" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uss)"))) {
    guint32 info = 0;
    const gchar* id = nullptr;
    const gchar* summary = nullptr;
    // The "&s" forms borrow their text from `parameters`, so the id is copied into the report
    // before the handler returns.
    g_variant_get(parameters, "(u&s&s)", &info, &id, &summary);
    report.packages.emplace_back(info, id);
  } else if (name == "ErrorCode" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 code = 0;
    const gchar* details = nullptr;
    g_variant_get(parameters, "(u&s)", &code, &details);
    // A later ErrorCode does not replace the first one, which is the one that `failureOf` reports.
    if (!report.error) {
      report.error.emplace(code, details);
    }
  } else if (name == "Finished" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 exit = 0;
    guint32 runtime = 0;
    g_variant_get(parameters, "(uu)", &exit, &runtime);
    report.exit = exit;
  }
}

// Has no work of its own: returning `G_SOURCE_CONTINUE` keeps the timer firing, and each firing
// makes a blocking context iteration return.
gboolean keepWaking(gpointer /*data*/) {
  return G_SOURCE_CONTINUE;
}

// A private connection whose signals arrive in a main context of its own, iterated by the
// calling thread only while it waits for a transaction.
class Session {
 public:
  // Signal subscriptions made on this thread deliver to its thread-default context, hence the
  // push. The destructor pops it again, so a `Session` must be destroyed on the thread that
  // created it.
  Session() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_.get()); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    // The order matters: the connection is released before the context is drained, and the context
    // is popped before `context_` gives up its reference.
    connection_.reset();
    // Pending idle callbacks of the closed connection belong to this context.
    while (g_main_context_iteration(context_.get(), FALSE)) {
    }
    g_main_context_pop_thread_default(context_.get());
  }

  // Returns nothing on success, so a caller's `if (session.open(...))` is the failure branch. It
  // must succeed before `call` or `transact`, which both use `connection_`.
  std::optional<Failure> open(const std::string& busAddress) {
    GError* raw = nullptr;
    std::string address = busAddress;
    if (address.empty()) {
      gchar* system = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &raw);
      if (system == nullptr) {
        const Error error(raw);
        return Failure{FailureKind::unavailable, "", error->message};
      }
      address = system;
      g_free(system);
    }
    // A connection made by address is private, unlike the shared one that `g_bus_get_sync`
    // returns. The message-bus flag makes GLib perform the Hello exchange that a bus expects from
    // a new client.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &raw);
    if (connection == nullptr) {
      const Error error(raw);
      return Failure{FailureKind::unavailable, "", error->message};
    }
    // With exit-on-close set, GLib would end the process when the bus closes the connection.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    connection_.reset(connection);
    return std::nullopt;
  }

  // Waits up to `callTimeoutMilliseconds` for the answer. A floating `parameters` value is
  // consumed by the call, and a non-null `reply` makes an answer of any other type a failure.
  Expected<Variant, Failure> call(const char* path, const char* interface, const char* method,
                                  GVariant* parameters, const GVariantType* reply) {
    GError* raw = nullptr;
    GVariant* result = g_dbus_connection_call_sync(
        connection_.get(), std::string(PackageKitClient::serviceName).c_str(), path, interface,
        method, parameters, reply, G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION,
        callTimeoutMilliseconds, nullptr, &raw);
    if (result == nullptr) {
      const Error error(raw);
      return Unexpected(callFailure(error.get()));
    }
    return Variant(result);
  }

  // Creates a transaction, calls `method` on it and waits for Finished.
  Expected<Report, Failure> transact(const char* method, GVariant* parameters,
                                     const CancellationToken& cancellation,
                                     std::chrono::milliseconds timeout) {
    // `parameters` arrives floating. Sinking it gives it an owner here, so it is released even
    // when CreateTransaction fails and the method that would have consumed it is never called.
    g_variant_ref_sink(parameters);
    const Variant owned(parameters);
    Expected<Variant, Failure> created =
        call(rootObject, rootInterface, "CreateTransaction", nullptr, G_VARIANT_TYPE("(o)"));
    if (!created) {
      return Unexpected(created.error());
    }
    const gchar* path = nullptr;
    g_variant_get(created->get(), "(&o)", &path);
    const std::string transaction = path;

    Report report;
    // Subscribing before the method starts keeps early signals from being missed. The handler
    // writes to `report` through a raw pointer, so the subscription must end while `report` still
    // exists; `unsubscribe` is declared after it and is therefore destroyed first on every return
    // path.
    const guint subscription = g_dbus_connection_signal_subscribe(
        connection_.get(), std::string(PackageKitClient::serviceName).c_str(), transactionInterface,
        nullptr, transaction.c_str(), nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onTransactionSignal,
        &report, nullptr);
    // `unique_ptr` runs its deleter only for a non-null pointer, so `this` is passed merely to arm
    // it; the deleter ignores its argument.
    const std::unique_ptr<void, std::function<void(void*)>> unsubscribe(
        this, [this, subscription](void*) {
          g_dbus_connection_signal_unsubscribe(connection_.get(), subscription);
        });
    // Let polkit ask for the administrator's password.
    static_cast<void>(call(transaction.c_str(), transactionInterface, "SetHints",
                           g_variant_new_parsed("(['interactive=true'],)"), nullptr));
    Expected<Variant, Failure> started =
        call(transaction.c_str(), transactionInterface, method, owned.get(), nullptr);
    if (!started) {
      return Unexpected(started.error());
    }

    // A blocking iteration returns only once a source has fired. This timer brings the loop round
    // even while PackageKit is silent, for example during a password prompt.
    GSource* wake = g_timeout_source_new(wakeIntervalMilliseconds);
    g_source_set_callback(wake, keepWaking, nullptr, nullptr);
    g_source_attach(wake, context_.get());
    // The clock starts once the method call has returned; the calls above are limited by
    // `callTimeoutMilliseconds` instead.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool cancelSent = false;
    while (!report.exit) {
      // Cancel is sent at most once and the loop goes on waiting, because only Finished tells how
      // the transaction ended. If it still ends with `exitSuccess`, the report is returned as
      // usual.
      if (cancellation.stop_requested() && !cancelSent) {
        cancelSent = true;
        static_cast<void>(
            call(transaction.c_str(), transactionInterface, "Cancel", nullptr, nullptr));
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        break;
      }
      g_main_context_iteration(context_.get(), TRUE);
    }
    g_source_destroy(wake);
    g_source_unref(wake);
    if (!report.exit) {
      return Unexpected(Failure{FailureKind::failed, "timeout",
                                "PackageKit did not finish the transaction in time"});
    }
    if (*report.exit == exitSuccess) {
      return report;
    }
    return Unexpected(failureOf(report, cancelSent));
  }

 private:
  // Requires `report.exit` to be set. Cancellation is tested first, so it wins over an error
  // reported alongside it, and a bad exit without an ErrorCode after a cancel request counts as
  // cancelled too. Without an error `code` is 0, which matches none of the constants, and the name
  // comes from the exit code: exit 2 gives "exit-2".
  static Failure failureOf(const Report& report, bool cancelSent) {
    const guint32 code = report.error ? report.error->first : 0;
    const std::string details = report.error ? report.error->second : std::string();
    const std::string name =
        report.error ? errorCodeName(code) : "exit-" + std::to_string(*report.exit);
    if (*report.exit == exitCancelled || code == errorTransactionCancelled ||
        (cancelSent && !report.error)) {
      return {FailureKind::cancelled, name, details};
    }
    if (code == errorNotAuthorized) {
      return {FailureKind::notAuthorized, name, details};
    }
    if (code == errorPackageNotInstalled || code == errorPackageNotFound) {
      return {FailureKind::notInstalled, name, details};
    }
    return {FailureKind::failed, name, details};
  }

  std::unique_ptr<GMainContext, ContextUnref> context_;
  Connection connection_;
};

// Returns a floating string array, which `g_variant_new` consumes through the "@as" in the
// caller's format. The length -1 makes GLib look for the null entry that ends `ids`.
GVariant* packageIds(const std::string& id) {
  const gchar* ids[] = {id.c_str(), nullptr};
  return g_variant_new_strv(ids, -1);
}

// Keeps the order of arrival; an id reported twice with the same info appears twice.
std::vector<PackageKitClient::Package> packagesWithInfo(const Report& report, guint32 info) {
  std::vector<PackageKitClient::Package> packages;
  for (const auto& [packageInfo, id] : report.packages) {
    if (packageInfo == info) {
      packages.push_back(PackageKitClient::Package::fromId(id));
    }
  }
  return packages;
}

}  // namespace

// "vim;9.0;amd64;debian" gives name "vim", version "9.0" and arch "amd64", while the fourth field
// survives only in `id`. An id counts as malformed when it has fewer than four fields or an empty
// name; anything after a fourth semicolon is ignored.
PackageKitClient::Package PackageKitClient::Package::fromId(std::string_view id) {
  Package package;
  package.id = std::string(id);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (parts.size() < 4) {
    const std::size_t end = id.find(';', start);
    parts.emplace_back(id.substr(start, end == std::string_view::npos ? id.npos : end - start));
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  if (parts.size() != 4 || parts[0].empty()) {
    package.name = std::string(id);
    return package;
  }
  package.name = parts[0];
  package.version = parts[1];
  package.arch = parts[2];
  return package;
}

PackageKitClient::PackageKitClient(std::string busAddress, std::chrono::milliseconds timeout)
    : busAddress_(std::move(busAddress)), timeout_(timeout) {}

bool PackageKitClient::isAvailable() const {
  Session session;
  if (session.open(busAddress_)) {
    return false;
  }
  // Activatable or running: the daemon answers a property read (and is started for it).
  return session
      .call(rootObject, "org.freedesktop.DBus.Properties", "Get",
            g_variant_new("(ss)", rootInterface, "VersionMajor"), G_VARIANT_TYPE("(v)"))
      .hasValue();
}

PackageKitClient::Outcome<PackageKitClient::Package> PackageKitClient::resolveInstalled(
    std::string_view name, const CancellationToken& cancellation) const {
  Session session;
  if (std::optional<Failure> failure = session.open(busAddress_)) {
    return Unexpected(*failure);
  }
  // GLib needs null-terminated text, which a `string_view` does not promise.
  const std::string text(name);
  const gchar* names[] = {text.c_str(), nullptr};
  Expected<Report, Failure> report = session.transact(
      "Resolve", g_variant_new("(t^as)", filterInstalled, names), cancellation, timeout_);
  if (!report) {
    return Unexpected(report.error());
  }
  // The info code and the exact name are checked here whatever the filter let through. When
  // several packages match, the first one reported wins.
  for (const Package& package : packagesWithInfo(*report, infoInstalled)) {
    if (package.name == name) {
      return package;
    }
  }
  return Unexpected(Failure{FailureKind::notInstalled, "package-not-installed", text});
}

// Makes the same RemovePackages call as `remove`, with `flagSimulate` added. The two booleans are
// its allow_deps and autoremove arguments; they must stay equal to those in `remove`, or the
// preview would describe a different removal.
PackageKitClient::Outcome<std::vector<PackageKitClient::Package>> PackageKitClient::simulateRemoval(
    const Package& package, const CancellationToken& cancellation) const {
  Session session;
  if (std::optional<Failure> failure = session.open(busAddress_)) {
    return Unexpected(*failure);
  }
  Expected<Report, Failure> report =
      session.transact("RemovePackages",
                       g_variant_new("(t@asbb)", flagSimulate, packageIds(package.id), TRUE, FALSE),
                       cancellation, timeout_);
  if (!report) {
    return Unexpected(report.error());
  }
  return packagesWithInfo(*report, infoRemoving);
}

PackageKitClient::Outcome<std::vector<PackageKitClient::Package>> PackageKitClient::remove(
    const Package& package, const CancellationToken& cancellation) const {
  Session session;
  if (std::optional<Failure> failure = session.open(busAddress_)) {
    return Unexpected(*failure);
  }
  // The "t" in the format reads 64 bits from the variable arguments, so the zero must be a
  // `guint64`; a plain 0 would be passed as an int.
  Expected<Report, Failure> report = session.transact(
      "RemovePackages", g_variant_new("(t@asbb)", guint64{0}, packageIds(package.id), TRUE, FALSE),
      cancellation, timeout_);
  if (!report) {
    return Unexpected(report.error());
  }
  return packagesWithInfo(*report, infoRemoving);
}

}  // namespace corvane
