/*
 * Checks how the store keeps one conversation on disk and brings it back. The tests queue work
 * with save and clear, wait for it with drain, and then look at the result either as raw JSON or
 * through read and toMessages. Other tests plant hand-written files at the store's path to see
 * which ones read accepts. A manual clock and a temporary home, built anew for each test, keep
 * times exact and files apart.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/AIConversationStore.hpp"

namespace corvane {
namespace {

using ActionKind = TovikAction::Kind;

// The number sets both the text and the date, so message(50) is dated 50 seconds after the
// reference date and can be recognised in the stored JSON.
AIMessage message(int number, AIMessage::Role role = AIMessage::Role::user) {
  AIMessage made;
  made.role = role;
  made.content = "message " + std::to_string(number);
  made.date = referenceDate + std::chrono::seconds(number);
  return made;
}

// The members depend on each other in declaration order: the context's initialiser reads home and
// clock, and the store is built from the context. Moving one above what it uses would read an
// unconstructed member.
class AIConversationStoreTests : public ::testing::Test {
 protected:
  testing::TemporaryDirectory home;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // Built by a lambda called on the spot, so that the manual clock is in place before the store
  // receives the context.
  PlatformContext context = [&] {
    PlatformContext made = PlatformContext::forHome(home.path(), {}, home / "tmp");
    made.clock = clock;
    return made;
  }();
  AIConversationStore store{context};

  // Needs an existing file, as the result of readFile is dereferenced directly; call it after save
  // and drain.
  nlohmann::json storedJSON() const {
    return nlohmann::json::parse(*FileSystem::readFile(store.fileURL()));
  }
  // Bypasses save so that a test can plant text the store would not write itself. A failed ASSERT
  // here leaves only this helper, not the calling test.
  void writeFile(const std::string& text) const {
    ASSERT_TRUE(FileSystem::writeAtomically(store.fileURL(), text, 0600));
  }
};

TEST_F(AIConversationStoreTests, ASaveKeepsTheNewest200MessagesInAPrivateFile) {
  AIConversationStore::Conversation conversation;
  for (int number = 0; number < 250; ++number) {
    conversation.messages.push_back(message(number));
  }
  conversation.rollingSummary = "older";
  conversation.intensity = AIIntensity::deep;
  conversation.includeMonitorContext = false;
  store.save(conversation);
  // The file is inspected only after drain, because a queued save may not have reached the disk
  // when save returns.
  store.drain();

  EXPECT_EQ(store.fileURL(), home / ".local/share/Corvane/ai_conversation_v1.json");
  struct stat status {};
  ASSERT_EQ(::stat(store.fileURL().c_str(), &status), 0);
  // The mask drops the file type bits and keeps the permission and special bits, so the comparison
  // is exact: read and write for the owner, nothing for others.
  EXPECT_EQ(status.st_mode & 07777, 0600U);
  ASSERT_EQ(::stat((home / ".local/share/Corvane").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0700U);

  const auto snapshot = store.read();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->rollingSummary, "older");
  EXPECT_EQ(snapshot->intensity, "deep");
  EXPECT_FALSE(snapshot->includeMonitorContext);
  // Exact equality works because the manual clock has not moved since the save.
  EXPECT_DOUBLE_EQ(snapshot->updatedAt, secondsSinceReferenceDate(clock->now()));
  const std::vector<AIMessage> restored = AIConversationStore::toMessages(*snapshot);
  // Of messages 0 to 249 the last 200 are 50 to 249, hence the offset of 50; their order must
  // survive too.
  const std::vector<AIMessage> newest(conversation.messages.begin() + 50,
                                      conversation.messages.end());
  EXPECT_EQ(restored, newest);

  const nlohmann::json json = storedJSON();
  EXPECT_TRUE(json["updatedAt"].is_number());
  EXPECT_DOUBLE_EQ(json["messages"][0]["date"].get<double>(), 50.0) << "seconds since 2001";
  // Unset optional values must be left out altogether; a key holding null would still count as
  // contained.
  EXPECT_FALSE(json.contains("rollingSummaryThroughID"));
  EXPECT_FALSE(json["messages"][0].contains("thinking"));
  EXPECT_FALSE(json["messages"][0].contains("actionsJSON"));
}

TEST_F(AIConversationStoreTests, ThinkingActionsAndTheSummaryMarkRoundTrip) {
  AIMessage reply = message(1, AIMessage::Role::assistant);
  reply.thinking = "plan";
  // The first action fills the tenth field and the second the eighth and ninth, so the comparison
  // at the end covers these fields both set and empty.
  reply.actions = {TovikAction{"a", ActionKind::cleanup, "Clean", "", {}, {}, {}, {}, {}, "9 GB"},
                   TovikAction{"b", ActionKind::quitProcess, "", "why", {}, {}, {}, 812, "busy"}};
  const UUID through;
  const AIMessage question = message(0);
  store.save({{question, reply}, "summary", AIIntensity::light, true, through});
  store.drain();

  const nlohmann::json json = storedJSON();
  // actionsJSON is a string whose text is itself JSON, so it takes a second parse to reach the
  // array.
  const nlohmann::json actions =
      nlohmann::json::parse(json["messages"][1]["actionsJSON"].get<std::string>());
  ASSERT_TRUE(actions.is_array());
  EXPECT_EQ(actions.size(), 2U);
  EXPECT_EQ(json["rollingSummaryThroughID"], through.uuidString());
  const auto snapshot = store.read();
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->rollingSummaryThroughID, through.uuidString());
  EXPECT_EQ(AIConversationStore::toMessages(*snapshot), (std::vector<AIMessage>{question, reply}));
}

TEST_F(AIConversationStoreTests, ClearAndSaveRunInTheOrderAskedFor) {
  store.save({{message(1)}, "", AIIntensity::standard, true, {}});
  store.clear();
  store.drain();
  EXPECT_FALSE(FileSystem::exists(store.fileURL())) << "save, then clear";

  store.save({{message(1)}, "", AIIntensity::standard, true, {}});
  // Draining here puts a file on disk first, so the clear that follows has something to remove. If
  // it ran after the second save, no file would be left to read.
  store.drain();
  store.clear();
  store.save({{message(2)}, "", AIIntensity::standard, true, {}});
  store.drain();
  const auto snapshot = store.read();
  ASSERT_TRUE(snapshot) << "clear, then save";
  ASSERT_EQ(snapshot->messages.size(), 1U);
  EXPECT_EQ(snapshot->messages[0].content, "message 2");
}

TEST_F(AIConversationStoreTests, RestoreKeepsWhatDecodesAndRefusesIncompleteFiles) {
  const std::string good = R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","role":"user",)"
                           R"("content":"kept","date":1.5,"isSummary":false})";
  // Leaves the object's closing brace to the caller, which lets extra fields be appended at the
  // top level.
  const auto file = [](const std::string& messages, const std::string& extra = "") {
    return R"({"messages":[)" + messages +
           R"(],"rollingSummary":"","intensity":"standard","includeMonitorContext":true)" + extra;
  };
  // Only the unknown role costs a message. A malformed id is replaced, broken actions become an
  // empty list, and the unknown key "extra" is ignored.
  writeFile(file(good +
                     R"(,{"id":"x","role":"tool","content":"skipped","date":2,"isSummary":false})"
                     R"(,{"id":"not a uuid","role":"assistant","content":"new id","date":3,)"
                     R"("isSummary":true,"actionsJSON":"[{broken"})",
                 R"(,"updatedAt":10,"extra":1})"));
  const auto snapshot = store.read();
  ASSERT_TRUE(snapshot);
  const std::vector<AIMessage> restored = AIConversationStore::toMessages(*snapshot);
  ASSERT_EQ(restored.size(), 2U) << "an unknown role is skipped";
  EXPECT_EQ(restored[0].id.uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
  EXPECT_EQ(restored[0].date, referenceDate + std::chrono::milliseconds(1500));
  EXPECT_EQ(restored[1].content, "new id");
  EXPECT_NE(restored[1].id.uuidString(), "not a uuid");
  EXPECT_TRUE(restored[1].isSummary);
  EXPECT_TRUE(restored[1].actions.empty()) << "undecodable actions";
  EXPECT_FALSE(snapshot->rollingSummaryThroughID);

  struct Case {
    const char* why;
    std::string text;
  };
  // A missing or mistyped required field refuses the whole file, unlike an unknown role. In the
  // isSummary case the id "a" is not the cause, since a malformed id was accepted above.
  const Case refused[] = {
      {"no updatedAt", file(good) + "}"},
      {"a date as text", file(good, R"(,"updatedAt":"2025-01-01"})")},
      {"a message without isSummary",
       file(R"({"id":"a","role":"user","content":"c","date":1})", R"(,"updatedAt":1})")},
      {"not JSON", "{"},
      {"not an object", "[]"},
  };
  for (const Case& example : refused) {
    writeFile(example.text);
    EXPECT_FALSE(store.read()) << example.why;
  }
  ASSERT_EQ(::unlink(store.fileURL().c_str()), 0);
  EXPECT_FALSE(store.read()) << "no file";
}

TEST_F(AIConversationStoreTests, WithoutADataFolderOnlyAPrivateTemporaryFolderIsUsed) {
  context.dataHome.clear();
  home.makeFolder("tmp");
  {
    AIConversationStore temporary(context);
    EXPECT_EQ(temporary.fileURL(), home / "tmp/Corvane/ai_conversation_v1.json");
    temporary.save({{message(1)}, "", AIIntensity::standard, true, {}});
    temporary.drain();
    EXPECT_TRUE(temporary.read());
  }
  // The file with message 1 is still inside; only the folder's mode changes.
  ASSERT_EQ(::chmod((home / "tmp/Corvane").c_str(), 0777), 0);
  AIConversationStore shared(context);
  EXPECT_FALSE(shared.read()) << "a folder others can write is not trusted";
  shared.save({{message(2)}, "", AIIntensity::standard, true, {}});
  shared.drain();
  // With the mode restored the same store object reads again, so the folder is checked on use and
  // not just at construction. Finding message 1 shows that the save of message 2 was dropped, not
  // postponed.
  ASSERT_EQ(::chmod((home / "tmp/Corvane").c_str(), 0700), 0);
  ASSERT_TRUE(shared.read());
  EXPECT_EQ(shared.read()->messages[0].content, "message 1") << "nothing was written there";
}

}  // namespace
}  // namespace corvane
