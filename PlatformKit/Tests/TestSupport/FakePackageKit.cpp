/*
 * Serves PackageKit's D-Bus interfaces on a private bus from a thread with its own main loop, and
 * answers transactions with scripted signals. The constructor starts the bus, then the thread, and
 * returns once the service owns its name; the destructor goes the other way. Incoming calls are
 * handled on the service thread, which replies to the method first and then emits the signals that
 * tell the outcome. Tests read the recorded calls and hints from their own thread, under a mutex.
 */
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gio/gio.h>

#include <TestSupport/FakePackageKit.hpp>

namespace corvane::testing {
namespace {

constexpr const char* introspection = R"(
<node>
  <interface name="org.freedesktop.PackageKit">
    <property name="VersionMajor" type="u" access="read"/>
    <method name="CreateTransaction"><arg type="o" name="object_path" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.PackageKit.Transaction">
    <method name="SetHints"><arg type="as" name="hints" direction="in"/></method>
    <method name="Cancel"/>
    <method name="Resolve">
      <arg type="t" name="filter" direction="in"/><arg type="as" name="packages" direction="in"/>
    </method>
    <method name="RemovePackages">
      <arg type="t" name="transaction_flags" direction="in"/>
      <arg type="as" name="package_ids" direction="in"/>
      <arg type="b" name="allow_deps" direction="in"/><arg type="b" name="autoremove" direction="in"/>
    </method>
    <signal name="Package">
      <arg type="u" name="info"/><arg type="s" name="package_id"/><arg type="s" name="summary"/>
    </signal>
    <signal name="ErrorCode"><arg type="u" name="code"/><arg type="s" name="details"/></signal>
    <signal name="Finished"><arg type="u" name="exit"/><arg type="u" name="runtime"/></signal>
  </interface>
</node>)";

constexpr const char* notesId = "notes;1.2-3;all;installed:debian";
constexpr const char* pluginsId = "notes-plugins;1.2-3;all;installed:debian";
// PackageKit's numbers: info installed and removing; exit success, failed and cancelled; errors
// dep-resolution-failed, transaction-cancelled and not-authorized; the simulate flag's bit.
constexpr guint32 infoInstalled = 1;
constexpr guint32 infoRemoving = 13;
constexpr guint32 exitSuccess = 1;
constexpr guint32 exitFailed = 2;
constexpr guint32 exitCancelled = 3;
constexpr guint32 errorDependencies = 13;
constexpr guint32 errorCancelled = 17;
constexpr guint32 errorNotAuthorized = 48;
constexpr guint64 simulateFlag = 1ULL << 2;

}  // namespace

// The mutex guards what both threads touch while serving: ready, removeCalls, hints and removing.
// The transaction counter and the held path belong to the service thread alone, and removal and
// address are set before that thread starts, so these need no lock.
struct FakePackageKit::State {
  Removal removal;
  GTestDBus* bus = nullptr;
  std::string address;
  std::thread thread;
  // Created by the service thread and used by the destructor; the wait for ready makes sure it is
  // set by then.
  GMainLoop* loop = nullptr;
  GDBusConnection* connection = nullptr;
  GDBusInterfaceInfo* transactionInterface = nullptr;
  int transactions = 0;
  std::string held;
  mutable std::mutex mutex;
  std::condition_variable readyChanged;
  bool ready = false;
  std::vector<RemoveCall> removeCalls;
  std::vector<std::string> hints;
  std::vector<std::string> removing = {notesId, pluginsId};

  void serve() {
    GMainContext* context = g_main_context_new();
    // GDBus delivers object calls and name callbacks to the context that is thread-default when
    // they are registered. Pushed any later, they would go to the global context, which this
    // thread does not run, and ready would not be set.
    g_main_context_push_thread_default(context);
    loop = g_main_loop_new(context, FALSE);
    // A connection opened by address has to be told that it talks to a message bus; without that
    // flag it gets no unique name and cannot own the service name.
    connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    static const GDBusInterfaceVTable vtable = {&State::onCall, &State::onGet, nullptr, {}};
    // The index follows the order of the interfaces in the XML: 0 is the main one, 1 the
    // transaction. The object is registered before the name is requested, so a client that sees
    // the name also finds the object.
    g_dbus_connection_register_object(connection, "/org/freedesktop/PackageKit",
                                      node->interfaces[0], &vtable, this, nullptr, nullptr);
    // Borrowed from the node, which is therefore released only after the loop has ended.
    transactionInterface = node->interfaces[1];
    // The name-acquired callback is dispatched by the loop below, so ready also means that the
    // loop is running.
    const guint owner = g_bus_own_name_on_connection(
        connection, "org.freedesktop.PackageKit", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer data) {
          auto* self = static_cast<State*>(data);
          std::lock_guard lock(self->mutex);
          self->ready = true;
          self->readyChanged.notify_all();
        },
        nullptr, this, nullptr);
    g_main_loop_run(loop);
    g_bus_unown_name(owner);
    g_dbus_node_info_unref(node);
    g_object_unref(connection);
    g_main_loop_unref(loop);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  // The XML declares a single property, of type u, so one fixed uint32 answers each read.
  static GVariant* onGet(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* /*property*/, GError**, gpointer) {
    return g_variant_new_uint32(1);
  }

  // The null destination broadcasts the signal. The emit call takes over the floating reference of
  // a freshly built variant, so callers have nothing to free.
  void emit(const std::string& path, const char* signal, GVariant* parameters) const {
    g_dbus_connection_emit_signal(connection, nullptr, path.c_str(),
                                  "org.freedesktop.PackageKit.Transaction", signal, parameters,
                                  nullptr);
  }
  // The runtime is a constant 5, not a measurement.
  void finish(const std::string& path, guint32 exit) const {
    emit(path, "Finished", g_variant_new("(uu)", exit, 5U));
  }
  // The error goes first because Finished ends the transaction.
  void fail(const std::string& path, guint32 code, const char* details, guint32 exit) const {
    emit(path, "ErrorCode", g_variant_new("(us)", code, details));
    finish(path, exit);
  }

  void removePackages(const std::string& transaction, GVariant* parameters) {
    RemoveCall call;
    const gchar** ids = nullptr;
    gboolean allowDeps = FALSE;
    gboolean autoremove = FALSE;
    guint64 flags = 0;
    // "^a&s" allocates only the array; the strings still belong to parameters. Hence the copies
    // into call.ids, and g_free rather than g_strfreev.
    g_variant_get(parameters, "(t^a&sbb)", &flags, &ids, &allowDeps, &autoremove);
    call.flags = flags;
    for (const gchar** each = ids; *each != nullptr; ++each) {
      call.ids.emplace_back(*each);
    }
    g_free(ids);
    call.allowDeps = allowDeps != FALSE;
    call.autoremove = autoremove != FALSE;
    {
      // Recorded before any signal goes out, so a client that has seen Finished will find its call
      // in removeCalls(). Simulated removals are recorded too.
      std::lock_guard lock(mutex);
      removeCalls.push_back(call);
    }
    // The bit has the value 4: flags of 5 simulate, flags of 3 do not. A simulation skips the
    // scripted outcomes and reports success even when the real removal is to be refused.
    const bool simulated = (call.flags & simulateFlag) != 0;
    if (!simulated && removal == Removal::refuse) {
      fail(transaction, errorNotAuthorized, "Failed to obtain authentication.", exitFailed);
    } else if (!simulated && removal == Removal::fail) {
      fail(transaction, errorDependencies, "notes-plugins depends on notes", exitFailed);
    } else if (!simulated && removal == Removal::holdUntilCancelled) {
      // Nothing is emitted, so the client keeps waiting until it cancels this very path.
      held = transaction;
    } else {
      std::vector<std::string> ids;
      {
        // Copied so that alsoRemoves() can run on the test's thread meanwhile and no signal is
        // sent with the mutex held. The list does not depend on the ids asked for.
        std::lock_guard lock(mutex);
        ids = removing;
      }
      for (const std::string& id : ids) {
        emit(transaction, "Package", g_variant_new("(uss)", infoRemoving, id.c_str(), ""));
      }
      finish(transaction, exitSuccess);
    }
  }

  // Handles the main object and the transactions alike, telling them apart by method name and
  // path.
  static void onCall(GDBusConnection* bus, const gchar* /*sender*/, const gchar* path,
                     const gchar* /*interface*/, const gchar* method, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<State*>(data);
    const std::string name = method;
    if (name == "CreateTransaction") {
      // Counted up so that each transaction has its own path: "/1_fake", then "/2_fake".
      const std::string transaction = "/" + std::to_string(++self->transactions) + "_fake";
      static const GDBusInterfaceVTable vtable = {&State::onCall, nullptr, nullptr, {}};
      // Registered before the path is returned, or the client's next call could find no object
      // there.
      g_dbus_connection_register_object(bus, transaction.c_str(), self->transactionInterface,
                                        &vtable, self, nullptr, nullptr);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", transaction.c_str()));
      return;
    }
    // The remaining methods declare no out arguments, so an empty reply suits them all. It
    // precedes the signals, so the client's call has returned before the outcome arrives.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    const std::string transaction = path;
    if (name == "SetHints") {
      const gchar** hints = nullptr;
      g_variant_get(parameters, "(^a&s)", &hints);
      std::lock_guard lock(self->mutex);
      // Hints of successive transactions add up in one list.
      for (const gchar** hint = hints; hint != nullptr && *hint != nullptr; ++hint) {
        self->hints.emplace_back(*hint);
      }
      g_free(hints);
    } else if (name == "Resolve") {
      guint64 filter = 0;
      const gchar** names = nullptr;
      g_variant_get(parameters, "(t^a&s)", &filter, &names);
      // A name other than "notes" yields no Package signal, yet the transaction still finishes
      // with success. The filter is unpacked but has no effect.
      for (const gchar** each = names; *each != nullptr; ++each) {
        if (std::string(*each) == "notes") {
          self->emit(transaction, "Package",
                     g_variant_new("(uss)", infoInstalled, notesId, "Notes"));
        }
      }
      g_free(names);
      self->finish(transaction, exitSuccess);
    } else if (name == "RemovePackages") {
      self->removePackages(transaction, parameters);
    } else if (name == "Cancel" && transaction == self->held) {
      self->fail(transaction, errorCancelled, "The task was stopped successfully", exitCancelled);
    }
  }
};

FakePackageKit::FakePackageKit(Removal removal) : state_(std::make_unique<State>()) {
  state_->removal = removal;
  state_->bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(state_->bus);
  state_->address = g_test_dbus_get_bus_address(state_->bus);
  state_->thread = std::thread([this] { state_->serve(); });
  // The service thread sets ready under this mutex, and the predicate covers the case where it did
  // so before the wait began.
  std::unique_lock lock(state_->mutex);
  state_->readyChanged.wait(lock, [this] { return state_->ready; });
}

// The thread is joined first, so the service has let go of its connection before the daemon goes
// down.
FakePackageKit::~FakePackageKit() {
  g_main_loop_quit(state_->loop);
  state_->thread.join();
  g_test_dbus_down(state_->bus);
  g_object_unref(state_->bus);
}

const std::string& FakePackageKit::address() const {
  return state_->address;
}

std::vector<RemoveCall> FakePackageKit::removeCalls() const {
  std::lock_guard lock(state_->mutex);
  return state_->removeCalls;
}

// The id gets the same four-part shape as the built-in ones: "foo" becomes
// "foo;1.0-1;all;installed:debian".
void FakePackageKit::alsoRemoves(const std::string& name) {
  std::lock_guard lock(state_->mutex);
  state_->removing.push_back(name + ";1.0-1;all;installed:debian");
}

std::vector<std::string> FakePackageKit::hints() const {
  std::lock_guard lock(state_->mutex);
  return state_->hints;
}

// Starts the daemon but no service thread, so a client can connect yet finds no owner for
// PackageKit's name.
FakePackageKit::EmptyBus::EmptyBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
  g_test_dbus_up(static_cast<GTestDBus*>(bus_));
}

FakePackageKit::EmptyBus::~EmptyBus() {
  g_test_dbus_down(static_cast<GTestDBus*>(bus_));
  g_object_unref(bus_);
}

std::string FakePackageKit::EmptyBus::address() const {
  return g_test_dbus_get_bus_address(static_cast<GTestDBus*>(bus_));
}

}  // namespace corvane::testing
