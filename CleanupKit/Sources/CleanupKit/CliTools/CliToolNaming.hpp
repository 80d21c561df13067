// The names and verdicts of the command-line tool inventory that depend only on text: display
// names, the protection of the product's own tools, the Homebrew filters that keep libraries and
// build tools out of the list, and the command name of a hand-installed program.
#pragma once

#include <string>
#include <string_view>

namespace corvane::CliToolInventory {

// A display name for a package, formula, tool or folder name: the last "/" piece without "@",
// split into words at "-", "_" and ".", noise words ("ai", "js", "node", ...) dropped unless
// nothing would remain, words longer than two characters capitalised, and a known last word
// written its own way ("Claude Code", "Gemini CLI", "yt Dlp"). A text without words comes back
// unchanged.
[[nodiscard]] std::string friendlyName(std::string_view name);

// The tool is the product's own and must never be offered for removal: its package id is
// "corvane", or the id or the display name contains "corvane" or the product's identifier, in
// any letter case.
[[nodiscard]] bool isProtected(std::string_view packageId, std::string_view displayName);

// A formula that is a library, a language runtime or a build or system tool.
[[nodiscard]] bool isNoisyBrewFormula(std::string_view formula);
// A formula worth listing: a known tool, or a name built around one of the tokens of tools that
// people install on purpose (AI tools, media tools). Library and runtime prefixes never are.
[[nodiscard]] bool isInterestingBrewFormula(std::string_view formula);

// The file name without the first architecture suffix it ends with ("tool-x86_64-apple-darwin",
// "tool-aarch64-unknown-linux-gnu" give "tool"), provided something remains before it.
[[nodiscard]] std::string standaloneCommandName(std::string_view fileName);

// The display name of an agent that founds a tool of its own: "OpenClaw Gateway" for labels
// beginning "ai.openclaw", "Hermes Gateway" for "ai.hermes", "Codex helper" for labels
// containing "codex" (all case-sensitive), else the label itself.
[[nodiscard]] std::string shortAgentName(std::string_view label);

}  // namespace corvane::CliToolInventory
