// Keeps every destructive path away from data that an AI coding tool or local model runtime still
// uses. Each question is answered with a reason code that blocks the operation, or with nothing.
// Two probes feed it: whether a tool runs (through a cleanup process snapshot) and whether a
// process holds files at a path open (through lsof). A probe that cannot tell blocks just as a
// running tool does. The guard is a value, safe to copy and use from any thread; its probes run
// child processes synchronously on the calling thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AITool.hpp>
#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupKit/Guards/AIToolCleanupActivity.hpp>
#include <CleanupKit/Guards/CleanupProbeSettings.hpp>
#include <CleanupKit/Guards/CleanupProcessSnapshot.hpp>
#include <PlatformKit/UserFolders.hpp>

namespace corvane {

class AIToolCleanupGuard {
 public:
  // Whether one of the tool's applications or processes runs.
  using ProcessState = std::function<AIToolCleanupActivity(AITool)>;
  // Whether any process holds a file at or under the path open.
  using OpenFileState = std::function<AIToolCleanupActivity(const std::string&)>;

  // The reason codes.
  struct Reason {
    // A tool concerned runs.
    static constexpr std::string_view inUse = "in_use";
    // Whether a tool concerned runs cannot be told.
    static constexpr std::string_view probeUnknown = "probe_unknown";
    // A process holds a file at or under the path open.
    static constexpr std::string_view openFiles = "open_files";
    // Whether files there are open cannot be told.
    static constexpr std::string_view handleProbeUnknown = "handle_probe_unknown";
    // The path lies in an AI tool's data but outside the cache folders a junk cleanup may
    // touch; only the AI tool data cleanup may handle it.
    static constexpr std::string_view dedicatedPreviewRequired = "dedicated_preview_required";
    // An item to be removed explicitly is not the one snapshotted, or can no longer be verified.
    static constexpr std::string_view changed = "changed";
  };

  // A guard with the two given probes, asked as they are for every question.
  AIToolCleanupGuard(ProcessState processState, OpenFileState openFileState);

  // Asks the system afresh: each blocking question takes one process snapshot of its own (so
  // several tools cost one listing), `processState` one per call; open files are probed live.
  [[nodiscard]] static AIToolCleanupGuard live(CleanupProbeSettings settings = {});
  // Answers process questions from `snapshot`, so a whole scan sees one capture of the running
  // processes; open files are still probed live.
  [[nodiscard]] static AIToolCleanupGuard withCapturedProcessSnapshot(
      std::shared_ptr<CleanupProcessSnapshot> snapshot, CleanupProbeSettings settings = {});

  // The same guard, judging the home folder of `folders` by its own XDG cache and config folders
  // (the home's ".cache" and ".config" still count); any other home by its defaults.
  [[nodiscard]] AIToolCleanupGuard withUserFolders(UserFolders folders) const;

  [[nodiscard]] const ProcessState& processState() const { return processState_; }
  [[nodiscard]] const OpenFileState& openFileState() const { return openFileState_; }
  // True only for `live`: blocking questions then use a fresh snapshot of their own.
  [[nodiscard]] bool usesLiveProcessProbe() const { return static_cast<bool>(liveSettings_); }
  // The settings a `live` guard probes with, so a scan can take one snapshot of its own with
  // them; nothing for any other guard.
  [[nodiscard]] const std::optional<CleanupProbeSettings>& liveProbeSettings() const {
    return liveSettings_;
  }

  [[nodiscard]] AIToolCleanupActivity state(AITool tool) const;
  [[nodiscard]] AIToolCleanupActivity openFileActivity(const std::string& path) const;

  // May the path enter a junk cleanup preview? Nothing for a path no tool is concerned with.
  // Otherwise "dedicated_preview_required" unless the path is physical and lies in one of the
  // tools' cache folders, then "in_use" or "probe_unknown" for the first concerned tool (in
  // tool order) that is not idle. Open files are not probed.
  [[nodiscard]] std::optional<std::string> previewBlockingReason(std::string_view path,
                                                                 std::string_view home) const;
  // May the path be moved now? The preview question, then the open-file probe on the path as
  // given: "open_files" or "handle_probe_unknown".
  [[nodiscard]] std::optional<std::string> blockingReason(std::string_view path,
                                                          std::string_view home) const;
  // May the candidate be moved now? Every tool concerned (its own and those of its resources)
  // must be idle, except that a model of Ollama alone is not held back by a running Ollama; then
  // no resource may be held open. "in_use", "probe_unknown", "open_files",
  // "handle_probe_unknown" or nothing.
  [[nodiscard]] std::optional<std::string> blockingReason(const AICleanupCandidate& candidate,
                                                          std::string_view home) const;
  // May the snapshotted item be removed explicitly (an uninstall's item under a tool's data)?
  // Nothing when no tool is concerned. "changed" unless the item is physical, can be captured
  // anew as the very item snapshotted (path, folder, folder and item identity) and still
  // validates afterwards; in between, the candidate question for the item as a leftover.
  [[nodiscard]] std::optional<std::string> blockingReasonForExplicitRemoval(
      const UninstallFileBoundary::Snapshot& snapshot, std::string_view home) const;

  // The tools whose data folders or cache folders overlap the path (one inside the other, or
  // equal; "/" overlaps everything), in tool order. The path is compared both lexically and with
  // links resolved. The desktop applications' Linux folders in the home's ".config" and ".cache"
  // count like their folders in Application Support and Caches.
  [[nodiscard]] static std::vector<AITool> affectedTools(std::string_view path,
                                                         std::string_view home);
  // The same, the Linux folders also in the XDG config and cache folders of `folders`.
  [[nodiscard]] static std::vector<AITool> affectedTools(std::string_view path,
                                                         const UserFolders& folders);
  // Every folder of `folders` in its physical form (links resolved, standardised), as the tables
  // compare them.
  [[nodiscard]] static UserFolders physicalFolders(const UserFolders& folders);
  // Whether a running program belongs to the tool: by bundle identifier (any case), by the
  // program name of any whitespace-separated piece of the command, or by a known fragment of
  // the command line.
  [[nodiscard]] static bool matches(AITool tool, const std::optional<std::string>& bundleID,
                                    std::string_view command);

  // Every path that some process holds open, from one run of lsof over the whole system (4 s,
  // exit status 0 or 1 accepted); nothing when lsof is missing, cannot start, times out, is
  // cancelled, overflows its caps, is killed or exits otherwise.
  [[nodiscard]] static std::optional<std::set<std::string>> captureOpenFilePaths(
      const CleanupProbeSettings& settings = {});
  // Whether one of `openPaths` is the path or lies under it, in any of its forms (lexical,
  // resolved, physical); `unknown` when the path does not exist or there is no set.
  [[nodiscard]] static AIToolCleanupActivity openFileActivity(
      std::string_view path, const std::optional<std::set<std::string>>& openPaths);
  // The live open-file probe: `unknown` for a missing path; a folder is looked up in
  // `captureOpenFilePaths`; a file is probed together with its database companions by one
  // targeted lsof run (2 s): open `inUse`, nothing open `idle` (exit status 1 and silence),
  // anything else `unknown`.
  [[nodiscard]] static AIToolCleanupActivity liveOpenFileState(
      const std::string& path, const CleanupProbeSettings& settings = {});

 private:
  AIToolCleanupGuard(ProcessState processState, OpenFileState openFileState,
                     std::optional<CleanupProbeSettings> liveSettings);

  // The process probe for one question: `processState`, or for a live guard one snapshot shared
  // by every tool the question asks about.
  [[nodiscard]] ProcessState questionProcessProbe() const;
  // Steps shared by the preview and move questions for a path that concerns `tools`.
  [[nodiscard]] std::optional<std::string> previewReason(std::string_view path,
                                                         std::string_view home,
                                                         const std::vector<AITool>& tools) const;
  // The first tool in `tools` that is not idle decides: "in_use" or "probe_unknown".
  [[nodiscard]] static std::optional<std::string> processReason(const std::vector<AITool>& tools,
                                                                const ProcessState& probe);

  // The folders by which `home` is judged.
  [[nodiscard]] UserFolders foldersFor(std::string_view home) const;

  ProcessState processState_;
  OpenFileState openFileState_;
  std::optional<CleanupProbeSettings> liveSettings_;
  std::optional<UserFolders> userFolders_;
};

}  // namespace corvane
