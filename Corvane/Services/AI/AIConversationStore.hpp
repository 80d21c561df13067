// Keeps the assistant's chat across launches: one JSON file "ai_conversation_v1.json" in the
// product's data folder holds the last conversation, the rolling summary of older turns, the
// chosen intensity and the monitor-context switch. Writes and the deletion run one at a time on
// the store's own serial queue, in the order they were asked for; callers never wait for them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/SerialExecutor.hpp>

#include "Services/AI/AIMessage.hpp"
#include "Services/AI/AISettings.hpp"

namespace corvane {

class AIConversationStore {
 public:
  static constexpr std::string_view fileName = "ai_conversation_v1.json";
  static constexpr std::string_view queueLabel = "com.corvane.AIConversationStore";
  // The newest messages a save keeps.
  static constexpr std::size_t storedMessageLimit = 200;

  // One message in stored form; dates are seconds since 2001-01-01 00:00:00 UTC.
  struct StoredMessage {
    std::string id;
    std::string role;
    std::string content;
    std::optional<std::string> thinking;
    double date = 0;
    bool isSummary = false;
    // The actions as a JSON array in their stored form, kept as text.
    std::optional<std::string> actionsJSON;

    bool operator==(const StoredMessage&) const = default;
  };

  // The file's top-level object.
  struct Snapshot {
    std::vector<StoredMessage> messages;
    std::string rollingSummary;
    std::string intensity;
    bool includeMonitorContext = true;
    double updatedAt = 0;
    // The id of the newest message the rolling summary already holds; optional in the file.
    std::optional<std::string> rollingSummaryThroughID;

    bool operator==(const Snapshot&) const = default;
  };

  // What a save hands over.
  struct Conversation {
    std::vector<AIMessage> messages;
    std::string rollingSummary;
    AIIntensity intensity = AIIntensity::standard;
    bool includeMonitorContext = true;
    std::optional<UUID> rollingSummaryThroughID;
  };

  // The data folder and the clock of "updatedAt" come from `context`.
  explicit AIConversationStore(PlatformContext context);
  AIConversationStore(const AIConversationStore&) = delete;
  AIConversationStore& operator=(const AIConversationStore&) = delete;

  // The store of this user, created on first use.
  [[nodiscard]] static AIConversationStore& shared();

  // Keeps the newest 200 messages and queues the write; never reports a failure. The file is
  // replaced atomically (0600) or, when it cannot be written, left as it was.
  void save(Conversation conversation);
  // Queues the removal of the file; a missing file is fine.
  void clear();
  // Waits until everything queued so far has run.
  void drain();

  // The file in the product folder under the data folder, or, without a data folder, in a private
  // folder of that name in the temporary folder. Computing it creates the folder (0700).
  [[nodiscard]] std::string fileURL() const;
  // The stored snapshot; nothing when the file is missing, unreadable, not decodable, or lies in a
  // temporary folder that is not this user's alone.
  [[nodiscard]] std::optional<Snapshot> read() const;

  // Strict: the five top-level keys and every message's "id", "role", "content", "date" and
  // "isSummary" are required with their JSON types.
  [[nodiscard]] static std::optional<Snapshot> decode(std::string_view json);
  [[nodiscard]] static std::string encode(const Snapshot& snapshot);
  // The stored form of `conversation` as of `updatedAt`.
  [[nodiscard]] static Snapshot snapshot(const Conversation& conversation,
                                         Clock::WallTime updatedAt);
  // The messages to restore: an unknown role is skipped, an id that is no UUID gets a fresh one,
  // undecodable actions give none.
  [[nodiscard]] static std::vector<AIMessage> toMessages(const Snapshot& snapshot);

 private:
  PlatformContext context_;
  std::unique_ptr<SerialExecutor> writeQueue_;
};

}  // namespace corvane
