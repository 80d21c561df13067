// Window activation for a later launch: which tokens are accepted and which launch token is
// taken, the launch time read from an X11 startup id, the Wayland token present exactly while the
// window asks for the focus, and, on a private X server, the startup-notification end and the
// activation request as another client of the server sees them.
#include <QByteArray>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "Services/DesktopIntegration/WindowActivation.hpp"
#include "Tests/CorvaneTests/Support/PrivateXServer.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;

// Sets environment variables for one test and puts back what was there before.
class EnvironmentScope {
 public:
  // Each old value is saved before the new one is set. An unset variable is saved as an empty
  // optional, which differs from a variable set to an empty string. Names are kept as pointers, so
  // they must outlive the scope, as string literals do.
  explicit EnvironmentScope(std::map<const char*, std::optional<QByteArray>> values) {
    for (const auto& [name, value] : values) {
      saved_.emplace(name,
                     qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
      set(name, value);
    }
  }
  // A copy would restore the variables a second time, at the end of its own life.
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;
  ~EnvironmentScope() {
    for (const auto& [name, value] : saved_) {
      set(name, value);
    }
  }

 private:
  // No value removes the variable; an empty value still sets it.
  static void set(const char* name, const std::optional<QByteArray>& value) {
    if (value) {
      qputenv(name, *value);
    } else {
      qunsetenv(name);
    }
  }

  std::map<const char*, std::optional<QByteArray>> saved_;
};

TEST(WindowActivationTests, AcceptsOnlyShortPrintableTokensWithoutSpaces) {
  struct Case {
    const char* name;
    QByteArray token;
    bool accepted;
  };
  // "!" and "~" are the first and last printable ASCII characters after the space, and the lengths
  // 256 and 257 lie on either side of the limit. The nul row gives its length explicitly, because
  // a plain literal would end at the nul.
  const std::vector<Case> cases{
      {"a startup id", "host-4242-corvane-0_TIME1234", true},
      {"the widest characters", "!~", true},
      {"one byte", "k", true},
      {"the longest", QByteArray(256, 'k'), true},
      {"empty", "", false},
      {"one byte too long", QByteArray(257, 'k'), false},
      {"a space", "to ken", false},
      {"a tab", "to\tken", false},
      {"a line end", "to\nken", false},
      {"a nul", QByteArray("to\0ken", 6), false},
      {"delete", "token\x7f", false},
      {"not ASCII", "caf\xc3\xa9", false},
  };
  for (const Case& test : cases) {
    // An accepted token comes back unchanged and a refused one as empty, so callers need no
    // separate flag.
    EXPECT_EQ(WindowActivation::acceptedToken(test.token), test.accepted ? test.token : "")
        << test.name;
  }
}

TEST(WindowActivationTests, TheLaunchTokenIsWaylandsElseTheStartupId) {
  struct Case {
    const char* name;
    std::optional<QByteArray> wayland;
    std::optional<QByteArray> startupId;
    QByteArray expected;
  };
  // Each candidate is checked before the choice is made: a Wayland token that is set but
  // unacceptable gives way to the startup id and does not block it.
  const std::vector<Case> cases{
      {"both", "wayland-token", "startup_TIME1", "wayland-token"},
      {"only the startup id", std::nullopt, "startup_TIME1", "startup_TIME1"},
      {"an unacceptable Wayland token", "bad token", "startup_TIME1", "startup_TIME1"},
      {"an empty Wayland token", "", "startup_TIME1", "startup_TIME1"},
      {"neither", std::nullopt, std::nullopt, ""},
      {"only unacceptable ones", "bad token", "bad\x01id", ""},
  };
  for (const Case& test : cases) {
    // Made anew for each row, so the variables are back to their old state before the next. A
    // missing value also removes one that the test run itself inherited.
    const EnvironmentScope scope(
        {{"XDG_ACTIVATION_TOKEN", test.wayland}, {"DESKTOP_STARTUP_ID", test.startupId}});
    EXPECT_EQ(WindowActivation::launchToken(), test.expected) << test.name;
  }
}

TEST(WindowActivationTests, ReadsTheLaunchTimeOfAStartupId) {
  struct Case {
    const char* id;
    std::optional<std::uint32_t> time;
  };
  // The last "_TIME" counts, so "a_TIME1_TIME77" gives 77, and digits are read up to the first
  // other character. 4294967295 is the largest 32-bit value; one more gives no time instead of
  // wrapping round to 0. The marker is case-sensitive.
  const std::vector<Case> cases{
      {"host-4242-corvane-0_TIME1234", 1234},
      {"_TIME0", 0},
      {"launcher;1;2_TIME4294967295", 4294967295U},
      {"a_TIME1_TIME77", 77},
      {"x_TIME12trailing", 12},
      {"x_TIME4294967296", std::nullopt},
      {"x_TIME99999999999999999999", std::nullopt},
      {"x_TIME", std::nullopt},
      {"x_TIMEnow", std::nullopt},
      {"x_time12", std::nullopt},
      {"wayland-token", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(WindowActivation::startupTimestamp(test.id), test.time) << test.id;
  }
}

TEST(WindowActivationTests, TheStartupEndMessageQuotesIdsThatNeedIt) {
  // An id of plain characters is written bare. One with a quote or a backslash is put in quotes,
  // with a backslash before each of those characters.
  EXPECT_EQ(WindowActivation::startupRemoveMessage("host-1-corvane-0_TIME5"),
            "remove: ID=host-1-corvane-0_TIME5");
  EXPECT_EQ(WindowActivation::startupRemoveMessage(R"(a"b\c)"), R"(remove: ID="a\"b\\c")");
}

TEST(WindowActivationTests, TheWaylandTokenIsSetOnlyWhileTheWindowAsksForTheFocus) {
  // Starts with the variable unset, so whatever the callback sees was put there by the call. It
  // also undoes the value this test sets itself further down.
  const EnvironmentScope scope({{"XDG_ACTIVATION_TOKEN", std::nullopt}});
  std::optional<QByteArray> seen;
  // Copies the variable at the moment of the call, since it is expected to be gone again once the
  // call returns.
  const auto activate = [&seen] {
    seen = qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN")
               ? std::optional(qgetenv("XDG_ACTIVATION_TOKEN"))
               : std::nullopt;
  };
  WindowActivation::withWaylandToken("launch-token", activate);
  EXPECT_EQ(seen, "launch-token");
  EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"))
      << "an unused token is not handed down to later programs";

  // Without a token the environment is left as it is, and the window still asks.
  qputenv("XDG_ACTIVATION_TOKEN", "earlier");
  // Cleared so that the next check cannot pass on the value left by the first call.
  seen.reset();
  WindowActivation::withWaylandToken({}, activate);
  EXPECT_EQ(seen, "earlier");
  EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), "earlier");
}

TEST(WindowActivationTests, OnX11TheLaunchFeedbackEndsAndTheWindowIsActivatedAsOfTheLaunch) {
  const testing::PrivateXServer server;
  // An empty display means that no server is running, which skips the test instead of failing it.
  if (server.display().isEmpty()) {
    GTEST_SKIP() << "needs Xvfb";
  }
  // The observer has its own connection and must exist before the announcement, because the X
  // server does not keep events for clients that start listening later.
  testing::RootObserver observer(server.display());
  const testing::XConnection application = testing::connectToDisplay(server.display());
  ASSERT_TRUE(observer.isConnected());
  ASSERT_EQ(xcb_connection_has_error(application.get()), 0);
  // The window is created but never mapped; the messages need only its id.
  const xcb_window_t window = xcb_generate_id(application.get());
  xcb_create_window(application.get(), XCB_COPY_FROM_PARENT, window, observer.root(), 0, 0, 400,
                    300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);

  // Longer than one piece, with characters that need quoting.
  const QByteArray id = R"(host-4242-corvane-"quoted"\-0_TIME3141592)";
  WindowActivation::announceX11Activation(application.get(), observer.root(), window, id);
  // xcb may still hold requests in its output buffer, so they have to reach the server before the
  // observer collects.
  testing::synchronize(application.get());
  observer.collect();
  // This refers to the observer's own record, so what a later collect adds shows up here as well.
  const testing::RootMessages& messages = observer.messages();
  // A client message carries only 20 bytes of data, so this text travels in several pieces that
  // the observer has joined again in order.
  EXPECT_THAT(messages.startupMessages,
              ElementsAre(R"(remove: ID="host-4242-corvane-\"quoted\"\\-0_TIME3141592")"));
  EXPECT_THAT(messages.startupWindows, ElementsAre(window));
  ASSERT_EQ(messages.activations.size(), 1U);
  // Types are listed in order of arrival, so the last one shows which message came last.
  EXPECT_EQ(messages.types.back(), "_NET_ACTIVE_WINDOW") << "activated after the feedback ended";
  const xcb_client_message_event_t& activation = messages.activations.front();
  EXPECT_EQ(activation.window, window);
  EXPECT_EQ(activation.format, 32);
  EXPECT_EQ(activation.data.data32[0], 1U) << "asked for by an application";
  // The time is taken from the end of the startup id, "_TIME3141592".
  EXPECT_EQ(activation.data.data32[1], 3141592U);

  // Without a launch time the request stands for the current time.
  WindowActivation::announceX11Activation(application.get(), observer.root(), window, "plain");
  testing::synchronize(application.get());
  observer.collect();
  // Messages add up across collects: one activation from the first announcement and one from this.
  ASSERT_EQ(messages.activations.size(), 2U);
  EXPECT_EQ(messages.activations.back().data.data32[1], XCB_CURRENT_TIME);
  EXPECT_EQ(messages.startupMessages.back(), "remove: ID=plain");
}

}  // namespace
}  // namespace corvane
