// An action card hands its action to the navigator unchanged: every field it has, none it lacks.
#include <gtest/gtest.h>

#include "Services/Navigation/AppNavigatorObject.hpp"
#include "Views/Pogwell/Chat/PogwellChatAction.hpp"

namespace corvane {
namespace {

TEST(PogwellChatActionTests, TheHandoverIsTheActionUnchanged) {
  // All ten fields hold a value here, so a field dropped on the way would make the round trip
  // through actionFrom unequal.
  TovikAction full{"a",
                   TovikAction::Kind::quitProcess,
                   "Quit code",
                   "It is busy",
                   "Code",
                   "com.example.code",
                   "/usr/bin/code",
                   812,
                   "code",
                   "CPU 92%"};
  TovikAction bare{"b", TovikAction::Kind::cleanup, "", "", {}, {}, {}, {}, {}, {}};
  // An optional that holds "" is a different value from one that holds nothing, and the hand-over
  // must keep them apart: empty still has the key "metric", bare does not.
  TovikAction empty = full;
  empty.appName = "";
  empty.metric = "";
  for (const TovikAction& action : {full, bare, empty}) {
    const PogwellChatAction card{.action = action, .label = {}};
    const QVariantMap handed = card.handover();
    EXPECT_EQ(AppNavigatorObject::actionFrom(handed), action) << action.id;
    EXPECT_EQ(handed.contains("metric"), action.metric.has_value()) << action.id;
    EXPECT_EQ(handed.contains("processPID"), action.processPID.has_value()) << action.id;
    // metric() flattens that difference: absent and empty both read as "" on the card.
    EXPECT_EQ(card.metric(), QString::fromStdString(action.metric.value_or(""))) << action.id;
  }
  EXPECT_EQ((PogwellChatAction{.action = full, .label = {}}).kind(), "quitProcess");
}

}  // namespace
}  // namespace corvane
