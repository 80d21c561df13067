/*
 * Converts a conversation to a JSON file and back in two stages: live messages become a snapshot
 * of plain strings and numbers, and the snapshot becomes JSON text. Saving and clearing post jobs
 * to one serial queue, while reading runs directly on the caller's thread. Decoding is strict
 * about the file's structure and gives up on the first bad message. Turning a snapshot into live
 * messages is lenient instead, and replaces or skips values it cannot interpret.
 */
#include "Services/AI/AIConversationStore.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/ScanDumpFile.hpp>

#include "Services/AI/JsonFields.hpp"

namespace corvane {
namespace {

using Json = nlohmann::ordered_json;

// Files far beyond 200 long messages are not a conversation this store wrote.
constexpr std::size_t maximumFileBytes = 64 * 1024 * 1024;

// A missing key or a JSON null gives nothing and leaves `valid` alone, while a value of another
// type also clears `valid`. The caller can so tell an absent field from a malformed one, and
// `valid` must start as true.
std::optional<bool> boolean(const nlohmann::json& object, const char* key, bool& valid) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return std::nullopt;
  }
  if (!found->is_boolean()) {
    valid = false;
    return std::nullopt;
  }
  return found->get<bool>();
}

// Follows the same rules as `boolean`. Integers count as numbers too, so a stored 5 is read as
// 5.0.
std::optional<double> number(const nlohmann::json& object, const char* key, bool& valid) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return std::nullopt;
  }
  if (!found->is_number()) {
    valid = false;
    return std::nullopt;
  }
  return found->get<double>();
}

// Reads every field first and judges them together, so one check covers both wrong types and
// missing required keys. Only "thinking" and "actionsJSON" may be absent.
std::optional<AIConversationStore::StoredMessage> decodeMessage(const nlohmann::json& object) {
  if (!object.is_object()) {
    return std::nullopt;
  }
  JsonFields fields(object);
  bool valid = true;
  AIConversationStore::StoredMessage message;
  const auto id = fields.text("id");
  const auto role = fields.text("role");
  const auto content = fields.text("content");
  message.thinking = fields.text("thinking");
  message.actionsJSON = fields.text("actionsJSON");
  const auto date = number(object, "date", valid);
  const auto isSummary = boolean(object, "isSummary", valid);
  if (!fields.isValid() || !valid || !id || !role || !content || !date || !isSummary) {
    return std::nullopt;
  }
  message.id = *id;
  message.role = *role;
  message.content = *content;
  message.date = *date;
  message.isSummary = *isSummary;
  return message;
}

// All or nothing: one action that cannot be decoded discards the whole list, so a message does not
// come back with part of its proposal.
std::optional<std::vector<TovikAction>> decodeActions(const std::string& text) {
  // With exceptions switched off, broken text yields a discarded value, which has to be tested
  // before use.
  const nlohmann::json array = nlohmann::json::parse(text, nullptr, false);
  if (array.is_discarded() || !array.is_array()) {
    return std::nullopt;
  }
  std::vector<TovikAction> actions;
  for (const nlohmann::json& object : array) {
    std::optional<TovikAction> action = TovikAction::decoded(object);
    if (!action) {
      return std::nullopt;
    }
    actions.push_back(std::move(*action));
  }
  return actions;
}

}  // namespace

// The queue is declared after the context and is therefore destroyed before it, which matters
// because queued jobs use the context through `this`.
AIConversationStore::AIConversationStore(PlatformContext context)
    : context_(std::move(context)),
      writeQueue_(std::make_unique<SerialExecutor>(std::string(queueLabel))) {}

AIConversationStore& AIConversationStore::shared() {
  static AIConversationStore store(PlatformContext::shared());
  return store;
}

std::string AIConversationStore::fileURL() const {
  return ScanDumpFile::location(context_, fileName);
}

// Role, intensity and ids are stored as text, so the snapshot does not depend on the numeric
// values of the enums. The static function touches no store state and can run on any thread that
// owns the conversation.
AIConversationStore::Snapshot AIConversationStore::snapshot(const Conversation& conversation,
                                                            Clock::WallTime updatedAt) {
  Snapshot snapshot;
  for (const AIMessage& message : conversation.messages) {
    StoredMessage stored{message.id.uuidString(),
                         std::string(rawValue(message.role)),
                         message.content,
                         message.thinking,
                         secondsSinceReferenceDate(message.date),
                         message.isSummary,
                         std::nullopt};
    // A message without actions keeps `actionsJSON` absent, so its key is left out of the file
    // instead of holding "[]".
    if (!message.actions.empty()) {
      nlohmann::json actions = nlohmann::json::array();
      for (const TovikAction& action : message.actions) {
        actions.push_back(action.encoded());
      }
      stored.actionsJSON = actions.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    snapshot.messages.push_back(std::move(stored));
  }
  snapshot.rollingSummary = conversation.rollingSummary;
  snapshot.intensity = std::string(rawValue(conversation.intensity));
  snapshot.includeMonitorContext = conversation.includeMonitorContext;
  snapshot.updatedAt = secondsSinceReferenceDate(updatedAt);
  if (conversation.rollingSummaryThroughID) {
    snapshot.rollingSummaryThroughID = conversation.rollingSummaryThroughID->uuidString();
  }
  return snapshot;
}

// The ordered JSON type keeps keys in the order they are inserted here, so equal snapshots give
// identical text. Absent optionals are omitted, not written as null. The actions go in as a
// string, which means their JSON is escaped inside the outer JSON.
std::string AIConversationStore::encode(const Snapshot& snapshot) {
  Json messages = Json::array();
  for (const StoredMessage& message : snapshot.messages) {
    // Each inner list is a pair beginning with a string, which makes the library build an object;
    // otherwise it would build an array.
    Json object = {{"id", message.id},
                   {"role", message.role},
                   {"content", message.content},
                   {"date", message.date},
                   {"isSummary", message.isSummary}};
    if (message.thinking) {
      object["thinking"] = *message.thinking;
    }
    if (message.actionsJSON) {
      object["actionsJSON"] = *message.actionsJSON;
    }
    messages.push_back(std::move(object));
  }
  Json root = {{"messages", std::move(messages)},
               {"rollingSummary", snapshot.rollingSummary},
               {"intensity", snapshot.intensity},
               {"includeMonitorContext", snapshot.includeMonitorContext},
               {"updatedAt", snapshot.updatedAt}};
  if (snapshot.rollingSummaryThroughID) {
    root["rollingSummaryThroughID"] = *snapshot.rollingSummaryThroughID;
  }
  // Replacement characters keep a message with broken UTF-8 from failing the whole save.
  return root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// One malformed message makes the whole result empty, so a caller gets a complete snapshot or
// none. Role and intensity are checked only for being text here; an unknown role is dealt with in
// `toMessages`.
std::optional<AIConversationStore::Snapshot> AIConversationStore::decode(std::string_view json) {
  const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return std::nullopt;
  }
  JsonFields fields(root);
  bool valid = true;
  const nlohmann::json* messages = fields.array("messages");
  const auto rollingSummary = fields.text("rollingSummary");
  const auto intensity = fields.text("intensity");
  const auto throughID = fields.text("rollingSummaryThroughID");
  const auto includeMonitorContext = boolean(root, "includeMonitorContext", valid);
  const auto updatedAt = number(root, "updatedAt", valid);
  if (!fields.isValid() || !valid || messages == nullptr || !rollingSummary || !intensity ||
      !includeMonitorContext || !updatedAt) {
    return std::nullopt;
  }
  Snapshot snapshot;
  for (const nlohmann::json& object : *messages) {
    std::optional<StoredMessage> message = decodeMessage(object);
    if (!message) {
      return std::nullopt;
    }
    snapshot.messages.push_back(std::move(*message));
  }
  snapshot.rollingSummary = *rollingSummary;
  snapshot.intensity = *intensity;
  snapshot.includeMonitorContext = *includeMonitorContext;
  snapshot.updatedAt = *updatedAt;
  snapshot.rollingSummaryThroughID = throughID;
  return snapshot;
}

std::vector<AIMessage> AIConversationStore::toMessages(const Snapshot& snapshot) {
  std::vector<AIMessage> messages;
  for (const StoredMessage& stored : snapshot.messages) {
    const std::optional<AIMessage::Role> role = fromRaw<AIMessage::Role>(stored.role);
    if (!role) {
      continue;
    }
    AIMessage message;
    message.id = UUID::fromString(stored.id).value_or(UUID());
    message.role = *role;
    message.content = stored.content;
    message.thinking = stored.thinking;
    // A number of seconds that gives no valid date falls back to the reference date, so the
    // message itself is kept.
    message.date = dateFromReferenceSeconds(stored.date).value_or(referenceDate);
    message.isSummary = stored.isSummary;
    if (stored.actionsJSON) {
      message.actions = decodeActions(*stored.actionsJSON).value_or(std::vector<TovikAction>{});
    }
    messages.push_back(std::move(message));
  }
  return messages;
}

void AIConversationStore::save(Conversation conversation) {
  // The size test must come first, because stepping back 200 from the end of a shorter vector
  // would leave its range. With 205 messages the erased range is the first 5, the oldest.
  if (conversation.messages.size() > storedMessageLimit) {
    conversation.messages.erase(
        conversation.messages.begin(),
        conversation.messages.end() - static_cast<std::ptrdiff_t>(storedMessageLimit));
  }
  // The job owns its copy of the conversation, so the caller may go on changing its own.
  // Conversion and encoding run on the queue, and "updatedAt" is the moment of writing, not of the
  // call.
  writeQueue_->post([this, conversation = std::move(conversation)] {
    ScanDumpFile::write(context_, fileName, encode(snapshot(conversation, context_.clock->now())));
  });
}

// Sharing the queue with `save` keeps the order: a save requested earlier is written and then
// removed, and one requested later creates the file again.
void AIConversationStore::clear() {
  writeQueue_->post([this] { (void)::unlink(fileURL().c_str()); });
}

// The empty job lines up behind everything already posted, and waiting for it waits for the rest.
// Calling this from a job on the same queue would block forever.
void AIConversationStore::drain() {
  writeQueue_->submit([] {}).wait();
}

// Does not go through the queue, so a save still waiting there is not seen; call `drain` first
// when the latest state matters.
std::optional<AIConversationStore::Snapshot> AIConversationStore::read() const {
  const std::string file = fileURL();
  if (!ScanDumpFile::isTrustedLocation(context_, file) || !FileSystem::exists(file)) {
    return std::nullopt;
  }
  const Result<std::string> bytes = FileSystem::readRegularFile(file, maximumFileBytes);
  return bytes ? decode(*bytes) : std::nullopt;
}

}  // namespace corvane
