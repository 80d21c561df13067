// Gives each tool of the inventory's working collection the per-user launch agents that belong to
// it: the launchd property lists in home + "/Library/LaunchAgents" and, since Linux has no
// launchd, the systemd user units of the config folder. An agent that no tool claims becomes a
// tool of its own when it looks like a tool's gateway or server.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <CleanupKit/CliTools/CliToolCommands.hpp>
#include <CleanupKit/CliTools/CliToolEnvironment.hpp>
#include <CleanupKit/CliTools/MutableTool.hpp>

namespace corvane::CliToolInventory {

// Product names that tie an agent to a tool when both mention one, in the order tested.
inline constexpr std::string_view agentProductTokens[] = {
    "openclaw", "codex",      "claude",   "kimi",   "hermes",
    "gemini",   "notion-mcp", "notionhq", "ollama", "aider"};

// The labels of running jobs in "launchctl list" output: the header line is skipped, and a line
// counts when its first column is a process id (an optional sign and digits); its last column is
// the label.
[[nodiscard]] std::set<std::string> parseLaunchctlList(std::string_view output);

// The labels of the units in "systemctl --user list-units --type=service --state=running
// --no-legend --plain" output: each line's unit name without ".service".
[[nodiscard]] std::set<std::string> parseSystemctlUnits(std::string_view output);

// The labels of running agents, asked once: of "launchctl list" (8 s) where the environment's
// launchctl exists, else of the systemctl listing above (8 s); nothing when the listing fails,
// which says nothing about what runs.
[[nodiscard]] std::optional<std::set<std::string>> launchctlRunningLabels(
    const CliToolEnvironment& environment, const CancellationCheck& isCancelled = {});

// An agent's text for matching: label, program and file path, lower-cased and separated by
// spaces, with the home folder left out of both paths so that the user's name never matches.
[[nodiscard]] std::string agentText(std::string_view label,
                                    const std::optional<std::string>& program,
                                    std::string_view filePath, std::string_view home);

// The agent (its text `hay`) belongs to the tool (its text `toolHay`, its `packageId`): the text
// holds the whole package id as a word of its own (no letter or digit on either side); or both
// mention one product token; or the text holds the id's last "/" piece or a word of the tool text
// of at least 8 characters.
[[nodiscard]] bool matchesAgent(std::string_view hay, std::string_view toolHay,
                                std::string_view packageId);

// An unclaimed agent becomes a tool of its own: never for Apple, Homebrew services, updaters,
// Adobe or Steam; always for OpenClaw, Hermes, Codex, Claude, gateways and Ollama. Decided by the
// label alone.
[[nodiscard]] bool shouldSurfaceOrphanAgent(std::string_view label,
                                            const std::optional<std::string>& program);

// Reads every agent file once, takes the running labels once, and gives each agent to the first
// tool that claims it (standalone programs only through `CliOwnershipBoundary::validateAgent`,
// other tools through `matchesAgent`; tools visited in key order). Unclaimed agents that
// `shouldSurfaceOrphanAgent` accepts are merged in as tools "agent:" + label. Unreadable folders
// and files are skipped.
void attachLaunchAgents(ToolMap& tools, const CliToolEnvironment& environment,
                        const CancellationCheck& isCancelled = {});

}  // namespace corvane::CliToolInventory
