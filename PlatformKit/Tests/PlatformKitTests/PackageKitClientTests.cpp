// The client against a PackageKit service on a private bus: a dbus-daemon started for the test
// and a service in this process that speaks PackageKit's method and signal names and plays the
// parts a test gives it (a polkit refusal, a failed transaction, a transaction that runs until it
// is cancelled).
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <PlatformKit/PackageKitClient.hpp>

namespace corvane {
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

// What the service does with a real (not simulated) removal.
enum class Removal { succeed, refuse, fail, holdUntilCancelled };

struct RemoveCall {
  guint64 flags = 0;
  std::vector<std::string> ids;
  bool allowDeps = false;
  bool autoremove = false;
};

class FakePackageKit {
 public:
  explicit FakePackageKit(Removal removal) : removal_(removal) {
    bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
    g_test_dbus_up(bus_);
    address_ = g_test_dbus_get_bus_address(bus_);
    thread_ = std::thread([this] { serve(); });
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return ready; });
  }
  ~FakePackageKit() {
    g_main_loop_quit(loop_);
    thread_.join();
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  [[nodiscard]] const std::string& address() const { return address_; }
  [[nodiscard]] std::vector<RemoveCall> removeCalls() {
    std::lock_guard lock(mutex_);
    return removeCalls_;
  }
  [[nodiscard]] std::vector<std::string> hints() {
    std::lock_guard lock(mutex_);
    return hints_;
  }

  bool ready = false;

 private:
  void serve() {
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    loop_ = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address_.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
    static const GDBusInterfaceVTable vtable = {
        &FakePackageKit::onCall, &FakePackageKit::onGet, nullptr, {}};
    connection_ = connection;
    g_dbus_connection_register_object(connection, "/org/freedesktop/PackageKit",
                                      node->interfaces[0], &vtable, this, nullptr, nullptr);
    transactionInterface_ = node->interfaces[1];
    const guint owner = g_bus_own_name_on_connection(
        connection, "org.freedesktop.PackageKit", G_BUS_NAME_OWNER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, gpointer data) {
          auto* self = static_cast<FakePackageKit*>(data);
          std::lock_guard lock(self->mutex_);
          self->ready = true;
          self->ready_.notify_all();
        },
        nullptr, this, nullptr);
    g_main_loop_run(loop_);
    g_bus_unown_name(owner);
    g_dbus_node_info_unref(node);
    g_object_unref(connection);
    g_main_loop_unref(loop_);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
  }

  static GVariant* onGet(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* /*property*/, GError**, gpointer) {
    return g_variant_new_uint32(1);
  }

  void emit(const std::string& path, const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(connection_, nullptr, path.c_str(),
                                  "org.freedesktop.PackageKit.Transaction", signal, parameters,
                                  nullptr);
  }
  void finish(const std::string& path, guint32 exit) {
    emit(path, "Finished", g_variant_new("(uu)", exit, 5U));
  }

  static void onCall(GDBusConnection* connection, const gchar* /*sender*/, const gchar* path,
                     const gchar* /*interface*/, const gchar* method, GVariant* parameters,
                     GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePackageKit*>(data);
    const std::string name = method;
    if (name == "CreateTransaction") {
      const std::string transaction = "/" + std::to_string(++self->transactions_) + "_fake";
      static const GDBusInterfaceVTable vtable = {&FakePackageKit::onCall, nullptr, nullptr, {}};
      g_dbus_connection_register_object(connection, transaction.c_str(),
                                        self->transactionInterface_, &vtable, self, nullptr,
                                        nullptr);
      g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", transaction.c_str()));
      return;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    const std::string transaction = path;
    if (name == "SetHints") {
      const gchar** hints = nullptr;
      g_variant_get(parameters, "(^a&s)", &hints);
      std::lock_guard lock(self->mutex_);
      for (const gchar** hint = hints; hint != nullptr && *hint != nullptr; ++hint) {
        self->hints_.emplace_back(*hint);
      }
      g_free(hints);
    } else if (name == "Resolve") {
      guint64 filter = 0;
      const gchar** names = nullptr;
      g_variant_get(parameters, "(t^a&s)", &filter, &names);
      for (const gchar** each = names; *each != nullptr; ++each) {
        if (std::string(*each) == "notes") {
          self->emit(transaction, "Package",
                     g_variant_new("(uss)", 1U, "notes;1.2-3;all;installed:debian", "Notes"));
        }
      }
      g_free(names);
      self->finish(transaction, 1);
    } else if (name == "RemovePackages") {
      RemoveCall call;
      const gchar** ids = nullptr;
      gboolean allowDeps = FALSE;
      gboolean autoremove = FALSE;
      g_variant_get(parameters, "(t^a&sbb)", &call.flags, &ids, &allowDeps, &autoremove);
      for (const gchar** each = ids; *each != nullptr; ++each) {
        call.ids.emplace_back(*each);
      }
      g_free(ids);
      call.allowDeps = allowDeps != FALSE;
      call.autoremove = autoremove != FALSE;
      {
        std::lock_guard lock(self->mutex_);
        self->removeCalls_.push_back(call);
      }
      const bool simulated = (call.flags & (1ULL << 2)) != 0;
      if (!simulated && self->removal_ == Removal::refuse) {
        self->emit(transaction, "ErrorCode",
                   g_variant_new("(us)", 48U, "Failed to obtain authentication."));
        self->finish(transaction, 2);
      } else if (!simulated && self->removal_ == Removal::fail) {
        self->emit(transaction, "ErrorCode",
                   g_variant_new("(us)", 13U, "notes-plugins depends on notes"));
        self->finish(transaction, 2);
      } else if (!simulated && self->removal_ == Removal::holdUntilCancelled) {
        self->held_ = transaction;
      } else {
        for (const char* id :
             {"notes;1.2-3;all;installed:debian", "notes-plugins;1.2-3;all;installed:debian"}) {
          self->emit(transaction, "Package", g_variant_new("(uss)", 13U, id, ""));
        }
        self->finish(transaction, 1);
      }
    } else if (name == "Cancel" && transaction == self->held_) {
      self->emit(transaction, "ErrorCode",
                 g_variant_new("(us)", 17U, "The task was stopped successfully"));
      self->finish(transaction, 3);
    }
  }

  Removal removal_;
  GTestDBus* bus_ = nullptr;
  std::string address_;
  std::thread thread_;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* connection_ = nullptr;
  GDBusInterfaceInfo* transactionInterface_ = nullptr;
  int transactions_ = 0;
  std::string held_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<RemoveCall> removeCalls_;
  std::vector<std::string> hints_;
};

using Package = PackageKitClient::Package;
using FailureKind = PackageKitClient::FailureKind;

TEST(PackageKitClientTests, ResolvesSimulatesAndRemovesWithoutAutoRemoving) {
  FakePackageKit service(Removal::succeed);
  const PackageKitClient client(service.address());
  EXPECT_TRUE(client.isAvailable());

  const auto notes = client.resolveInstalled("notes", {});
  ASSERT_TRUE(notes);
  EXPECT_EQ(*notes, (Package{"notes;1.2-3;all;installed:debian", "notes", "1.2-3", "all"}));
  const auto missing = client.resolveInstalled("gone", {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, FailureKind::notInstalled);

  const auto simulated = client.simulateRemoval(*notes, {});
  ASSERT_TRUE(simulated);
  ASSERT_EQ(simulated->size(), 2U);
  EXPECT_EQ((*simulated)[1].name, "notes-plugins") << "what depends on it goes with it";
  const auto removed = client.remove(*notes, {});
  ASSERT_TRUE(removed);
  EXPECT_EQ(removed->size(), 2U);

  const std::vector<RemoveCall> calls = service.removeCalls();
  ASSERT_EQ(calls.size(), 2U);
  EXPECT_EQ(calls[0].flags, 1ULL << 2) << "the first is a simulation";
  EXPECT_EQ(calls[1].flags, 0U);
  for (const RemoveCall& call : calls) {
    EXPECT_EQ(call.ids, std::vector<std::string>{"notes;1.2-3;all;installed:debian"});
    EXPECT_TRUE(call.allowDeps);
    EXPECT_FALSE(call.autoremove) << "dependencies are never auto-removed";
  }
  const std::vector<std::string> hints = service.hints();
  EXPECT_NE(std::find(hints.begin(), hints.end(), "interactive=true"), hints.end());
}

TEST(PackageKitClientTests, RefusalsFailuresAndCancelsAreTold) {
  const Package notes = Package::fromId("notes;1.2-3;all;installed:debian");
  {
    FakePackageKit service(Removal::refuse);
    const auto result = PackageKitClient(service.address()).remove(notes, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FailureKind::notAuthorized);
    EXPECT_EQ(result.error().code, "not-authorized");
  }
  {
    FakePackageKit service(Removal::fail);
    const auto result = PackageKitClient(service.address()).remove(notes, {});
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FailureKind::failed);
    EXPECT_EQ(result.error().code, "dep-resolution-failed");
    EXPECT_EQ(result.error().details, "notes-plugins depends on notes");
  }
  {
    FakePackageKit service(Removal::holdUntilCancelled);
    std::stop_source stop;
    std::thread canceller([&] {
      while (service.removeCalls().empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      stop.request_stop();
    });
    const auto result = PackageKitClient(service.address()).remove(notes, stop.get_token());
    canceller.join();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, FailureKind::cancelled);
  }
}

TEST(PackageKitClientTests, NoPackageKitOnTheBusIsUnavailable) {
  GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
  g_test_dbus_up(bus);
  const PackageKitClient client(g_test_dbus_get_bus_address(bus));
  EXPECT_FALSE(client.isAvailable());
  const auto result = client.resolveInstalled("notes", {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, FailureKind::unavailable);
  EXPECT_EQ(
      PackageKitClient("unix:path=/nonexistent/bus").resolveInstalled("notes", {}).error().kind,
      FailureKind::unavailable);
  g_test_dbus_down(bus);
  g_object_unref(bus);
}

TEST(PackageKitClientTests, PackageIdsSplitIntoTheirParts) {
  EXPECT_EQ(Package::fromId("firefox-esr;115.6.0esr-1~deb12u1;amd64;installed:debian-security"),
            (Package{"firefox-esr;115.6.0esr-1~deb12u1;amd64;installed:debian-security",
                     "firefox-esr", "115.6.0esr-1~deb12u1", "amd64"}));
  EXPECT_EQ(Package::fromId("garbage").name, "garbage");
  EXPECT_EQ(Package::fromId(";1;a;b").name, ";1;a;b");
}

}  // namespace
}  // namespace corvane
