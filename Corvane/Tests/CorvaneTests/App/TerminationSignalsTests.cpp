// Termination signals arrive as a Qt signal on the main thread, and the previous handling comes
// back when the object goes.
#include <QSignalSpy>
#include <csignal>

#include <gtest/gtest.h>

#include "App/TerminationSignals.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

TEST(TerminationSignalsTests, EachSignalArrivesOnTheEventLoop) {
  struct sigaction before {};
  ::sigaction(SIGHUP, nullptr, &before);
  {
    TerminationSignals handlers;
    ASSERT_TRUE(handlers.installed());
    QSignalSpy received(&handlers, &TerminationSignals::received);
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGHUP), 0);
    ASSERT_TRUE(testing::waitUntil([&] { return received.count() == 2; }));
    EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);
    EXPECT_EQ(received.at(1).at(0).toInt(), SIGHUP);

    TerminationSignals second;
    EXPECT_FALSE(second.installed()) << "one object per process";
  }
  struct sigaction after {};
  ::sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace corvane
