/*
 * Walks the session folders of the tools and groups their files by session. A store row picks a
 * root and a walk function; the walk matches names, and Group::add files what the context accepts
 * under a session key, from which Group::candidates builds the results. In the other direction,
 * regionOf takes a candidate's id apart to find its store and project, and walkRegion repeats just
 * that part of the walk. Walks draw on the context passed in, so its issues and limits span all
 * stores of one walkStores call.
 */
#include <algorithm>
#include <array>
#include <initializer_list>

#include <CleanupKit/AITools/AITool.hpp>
#include <CleanupKit/AITools/Detail/AIConversationNames.hpp>
#include <CleanupKit/AITools/Detail/AIConversationStores.hpp>
#include <CleanupKit/AITools/Detail/AIToolScanSteps.hpp>
#include <CleanupKit/Detail/KeyedSort.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AIConversationInventory::Detail {
namespace {

constexpr std::string_view agentPrefix = "agent-";
constexpr std::string_view jsonlSuffix = ".jsonl";

std::string nameOf(std::string_view path) {
  return Path::lastComponent(path);
}

// A project or workspace folder: a real folder reached without links, not hidden.
bool isProjectFolder(const std::string& path, AIInventoryMetadata& context) {
  return context.isDirectory(path) && !nameOf(path).starts_with('.');
}

// The entries of `folder` named by `digitCount` digits that are real folders.
std::vector<std::string> dateFolders(const std::string& folder, std::size_t digitCount,
                                     AIInventoryMetadata& context) {
  // Only the number of digits is checked, so a month folder named 99 is walked like 05.
  std::vector<std::string> found;
  for (std::string& child : context.children(folder)) {
    if (digits(nameOf(child), digitCount) && context.isDirectory(child)) {
      found.push_back(std::move(child));
    }
  }
  return found;
}

// The UUID alone is the session key, so a ".jsonl" and a ".jsonl.zst" with the same UUID, or files
// from two different days, end in one session.
void addRollouts(const std::string& folder, Group& group, AIInventoryMetadata& context) {
  for (const std::string& entry : context.children(folder)) {
    if (const std::optional<std::string> id = rolloutID(nameOf(entry))) {
      group.add(entry, *id, context);
    }
  }
}

// ROOT/R when archived, else ROOT/YYYY/MM/DD/R; one session per UUID across the store.
void codex(const std::string& root, bool archived, AIInventoryMetadata& context, Group& group) {
  if (archived) {
    addRollouts(root, group, context);
    return;
  }
  for (const std::string& year : dateFolders(root, 4, context)) {
    for (const std::string& month : dateFolders(year, 2, context)) {
      for (const std::string& day : dateFolders(month, 2, context)) {
        addRollouts(day, group, context);
      }
    }
  }
}

// Each entry of every project folder of the store, or of `onlyProject` alone when it is not empty
// (of its folder `below` when not empty): a transcript named U with one of `extensions` joins the
// session project/U, anything else goes to `other` with its project folder and name.
template <typename Other>
void walkProjects(Group& group, const std::string& onlyProject, std::string_view below,
                  std::initializer_list<std::string_view> extensions, AIInventoryMetadata& context,
                  Other&& other) {
  // A single given project still has to pass isProjectFolder below, so a folder that has since
  // gone or become a link gives no sessions.
  const std::vector<std::string> projects =
      onlyProject.empty() ? context.children(group.root) : std::vector<std::string>{onlyProject};
  for (const std::string& project : projects) {
    if (!isProjectFolder(project, context)) {
      continue;
    }
    for (const std::string& entry : context.children(project + std::string(below))) {
      const std::string name = nameOf(entry);
      if (const std::optional<std::string> id = transcriptID(name, extensions)) {
        // The project path is part of the key, so the same UUID in two projects makes two
        // sessions; regionOf later cuts the key at the last slash to get the project back.
        group.add(entry, project + "/" + *id, context);
      } else {
        other(project, entry, name);
      }
    }
  }
}

// P/agent-transcripts/U.E, P/agent-transcripts/U/U.E and P/agent-transcripts/U/subagents/V.E,
// all in the session P/U.
void cursor(const std::string& onlyProject, AIInventoryMetadata& context, Group& group) {
  walkProjects(group, onlyProject, "/agent-transcripts", {"jsonl", "txt"}, context,
               [&](const std::string& project, const std::string& entry, const std::string& name) {
                 if (!uuid(name) || !context.isDirectory(entry)) {
                   return;
                 }
                 // Built from the project rather than from the entry, whose path also contains
                 // "agent-transcripts"; this is the key walkProjects gives a flat transcript
                 // U.jsonl, so both layouts join.
                 const std::string session = project + "/" + name;
                 for (const std::string_view extension : {"jsonl", "txt"}) {
                   // Both names are tried without a check beforehand, since add drops a path for
                   // which the context returns no resource.
                   group.add(entry + "/" + name + "." + std::string(extension), session, context);
                 }
                 for (const std::string& subagent : context.children(entry + "/subagents")) {
                   if (transcriptID(nameOf(subagent), {"jsonl", "txt"})) {
                     group.add(subagent, session, context);
                   }
                 }
               });
}

// The shortest name to pass the length test is "agent-.jsonl" with 12 bytes, and it still fails
// because its token is empty; "agent-a1.jsonl" leaves "a1" and passes.
bool isClaudeSubagent(std::string_view name) {
  return name.size() >= agentPrefix.size() + jsonlSuffix.size() && name.starts_with(agentPrefix) &&
         name.ends_with(jsonlSuffix) &&
         safeToken(name.substr(agentPrefix.size(),
                               name.size() - agentPrefix.size() - jsonlSuffix.size()));
}

// P/U.jsonl in the session P/U; P/U/subagents/agent-T.jsonl in the session P/U.
void claude(const std::string& onlyProject, AIInventoryMetadata& context, Group& group) {
  walkProjects(group, onlyProject, "", {"jsonl"}, context,
               [&](const std::string&, const std::string& entry, const std::string& name) {
                 if (!uuid(name) || !context.isDirectory(entry)) {
                   return;
                 }
                 for (const std::string& subagent : context.children(entry + "/subagents")) {
                   if (isClaudeSubagent(nameOf(subagent))) {
                     // Here the entry is the project folder plus the UUID, the same text as the
                     // key of the flat transcript beside it, so no key has to be built.
                     group.add(subagent, entry, context);
                   }
                 }
               });
}

// The UUID part of a session folder's name: U, "session_" U or "ses_" U.
std::string_view sessionFolderID(std::string_view name) {
  for (const std::string_view prefix : {"session_", "ses_"}) {
    if (name.starts_with(prefix)) {
      return name.substr(prefix.size());
    }
  }
  return name;
}

// W/U.jsonl in the session W/U; W/D/context.jsonl, W/D/wire.jsonl and W/D/agents/T/wire.jsonl in
// the session W/D.
void kimi(const std::string& onlyProject, AIInventoryMetadata& context, Group& group) {
  walkProjects(group, onlyProject, "", {"jsonl"}, context,
               [&](const std::string&, const std::string& entry, const std::string& name) {
                 // The prefix is dropped only for the check; the key keeps the full folder name.
                 // W/U.jsonl therefore joins a folder W/U but not a folder W/session_U.
                 if (!uuid(sessionFolderID(name)) || !context.isDirectory(entry)) {
                   return;
                 }
                 group.add(entry + "/context.jsonl", entry, context);
                 group.add(entry + "/wire.jsonl", entry, context);
                 for (const std::string& agent : context.children(entry + "/agents")) {
                   if (safeToken(nameOf(agent)) && context.isDirectory(agent)) {
                     group.add(agent + "/wire.jsonl", entry, context);
                   }
                 }
               });
}

// One row of the fixed store order: who owns it, where it lies below the home, its layout name,
// and its walk (over one project folder alone when one is given).
struct Store {
  AITool tool;
  std::string_view relativeRoot;
  std::string_view format;
  void (*walk)(const std::string& onlyProject, AIInventoryMetadata& context, Group& group);
};

// Ignores the project, as Codex sessions are kept by date or flat; the root's ending tells which
// layout to walk.
void codexStore(const std::string&, AIInventoryMetadata& context, Group& group) {
  codex(group.root, group.root.ends_with("archived_sessions"), context, group);
}

constexpr std::array<Store, 6> stores = {{
    {AITool::codex, ".codex/sessions", "codex_rollout", codexStore},
    {AITool::codex, ".codex/archived_sessions", "codex_rollout", codexStore},
    {AITool::cursor, ".cursor/projects", "cursor_saved_transcript", cursor},
    {AITool::claude, ".claude/projects", "claude_project_jsonl", claude},
    {AITool::kimi, ".kimi-code/sessions", "kimi_session_files", kimi},
    {AITool::kimi, ".kimi/sessions", "kimi_session_files", kimi},
}};

// Both walkStores and regionOf build groups here, so a root recorded in a candidate can be
// compared as plain text with the one rebuilt later.
Group makeGroup(const Store& store, const AIInventoryMetadata& context) {
  return Group{store.tool,
               Path::appendingComponent(context.home(), store.relativeRoot),
               std::string(store.format),
               {}};
}

}  // namespace

// The session entry is created only once a resource was obtained, so no session ends up without
// files. Its files keep the order in which the walk met them.
void Group::add(std::string_view path, const std::string& session, AIInventoryMetadata& context) {
  if (std::optional<AIResource> file = context.resource(path)) {
    sessions[session].push_back(std::move(file).value());
  }
}

std::vector<AICleanupCandidate> Group::candidates() const {
  std::vector<std::string> keys;
  for (const auto& [key, files] : sessions) {
    keys.push_back(key);
  }
  keys = corvane::Detail::stableSortedByKey(
      std::move(keys), [](const std::string& key) { return Text::canonicallyComposed(key); });
  std::vector<AICleanupCandidate> made;
  for (const std::string& key : keys) {
    const std::vector<AIResource>& files = sessions.at(key);
    std::optional<Clock::WallTime> latest;
    for (const AIResource& file : files) {
      // Distant-past times are skipped as no evidence of use. Files dated 100, distant past and
      // 300 give 300; if none has a usable date, the result stays absent and of the age presets
      // only all lists the session.
      if (file.modifiedAt != CleanupReusePolicy::distantPast) {
        latest = std::max(latest.value_or(file.modifiedAt), file.modifiedAt);
      }
    }
    AICleanupCandidate::Parameters parameters;
    // The exact prefix is matched by regionOf, which takes the rest as the session key, as in
    // "codex:conversation:/home/a/.codex/sessions:U". The context path is left absent, so make
    // uses the first file's path.
    parameters.id = std::string(rawValue(tool)) + ":conversation:" + root + ":" + key;
    parameters.tool = tool;
    parameters.kind = AIDataKind::conversation;
    parameters.title = std::string(name(tool)) +
                       std::string(AIToolCleanupScanner::Detail::titleSeparator) +
                       Path::lastComponent(key);
    parameters.resources = files;
    parameters.state = AICandidateState::ready;
    parameters.reason = "conversation_session";
    parameters.lastActivity = latest;
    // The run proof reads back producer and storeRoot, along with the reason above; a candidate
    // without them cannot be proven.
    parameters.metadata = {{"producer", "conversation_inventory_v1"},
                           {"format", format},
                           {"sessionCount", "1"},
                           {"fileCount", std::to_string(files.size())},
                           {"storeRoot", root},
                           {"activityEvidence", "file_mtime"},
                           {"sizeBasis", "allocated_not_exclusive"}};
    made.push_back(AICleanupCandidate::make(std::move(parameters)));
  }
  return made;
}

std::vector<Group> walkStores(AIInventoryMetadata& context) {
  std::vector<Group> groups;
  groups.reserve(stores.size());
  for (const Store& store : stores) {
    store.walk({}, context, groups.emplace_back(makeGroup(store, context)));
  }
  return groups;
}

std::optional<SessionRegion> regionOf(const AICleanupCandidate& candidate,
                                      const AIInventoryMetadata& context) {
  const auto recordedRoot = candidate.metadata.find("storeRoot");
  if (recordedRoot == candidate.metadata.end()) {
    return std::nullopt;
  }
  for (std::size_t index = 0; index < stores.size(); ++index) {
    const Group group = makeGroup(stores[index], context);
    const std::string prefix =
        std::string(rawValue(group.tool)) + ":conversation:" + group.root + ":";
    // Tool, recorded root and id must all name the same store; a mismatch in one of them leaves
    // the candidate without a region.
    if (group.tool != candidate.tool || group.root != recordedRoot->second ||
        !candidate.id.starts_with(prefix)) {
      continue;
    }
    SessionRegion region{index, {}, candidate.id.substr(prefix.size())};
    if (stores[index].tool != AITool::codex) {
      // Project-kept stores key a session by its project folder and the session's name.
      region.project = Path::deletingLastComponent(region.session);
      // For a session "/home/a/.claude/projects/p/U" the project is "/home/a/.claude/projects/p"
      // and its parent is the store root. A deeper or foreign path fails here instead of being
      // walked.
      if (Path::deletingLastComponent(region.project) != group.root ||
          Path::lastComponent(region.session).empty()) {
        return std::nullopt;
      }
    }
    return region;
  }
  return std::nullopt;
}

// Returns every session found in the store or project, not just the region's own, which lets one
// walk answer questions about several sessions. The index comes from regionOf; at throws for one
// outside the table.
Group walkRegion(const SessionRegion& region, AIInventoryMetadata& context) {
  const Store& store = stores.at(region.store);
  Group group = makeGroup(store, context);
  store.walk(region.project, context, group);
  return group;
}

}  // namespace corvane::AIConversationInventory::Detail
