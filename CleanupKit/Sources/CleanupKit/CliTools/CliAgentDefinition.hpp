// What a per-user launch agent file says about the program it starts. Two forms are read: launchd
// property lists (XML or binary, "Label", "Program", "ProgramArguments") and systemd user units
// (the first command line of "ExecStart=" in the [Service] section), so that the same ownership
// rules apply to both.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/PropertyValue.hpp>

namespace corvane {

struct CliAgentDefinition {
  // The file name extensions of the two forms.
  static constexpr std::string_view propertyListExtension = "plist";
  static constexpr std::string_view systemdUnitExtension = "service";
  // Programs that run the script named by the next argument.
  static constexpr std::string_view interpreterNames[] = {"node", "python", "python3", "ruby",
                                                          "perl", "bash",   "sh",      "zsh"};

  // The property list's "Label" when it is a text; a unit has none (its file name is its label).
  std::optional<std::string> label;
  // The property list's "Program" when it is a text.
  std::optional<std::string> program;
  // "ProgramArguments" when it is a list of texts, or the words of the unit's command line with
  // the executable first; empty otherwise.
  std::vector<std::string> arguments;

  friend bool operator==(const CliAgentDefinition&, const CliAgentDefinition&) = default;

  // `program`, else the first argument; nothing when neither is there.
  [[nodiscard]] std::optional<std::string> firstProgram() const;

  // The paths that may tie the agent to a tool: the first program, followed, when that is an
  // interpreter given as an absolute path whose next argument is an absolute path, by that
  // argument (the script it runs).
  [[nodiscard]] std::vector<std::string> programCandidates() const;

  // The program an agent that founds a tool of its own stands for: the script of an interpreter
  // (the next argument when absolute, else nothing), nothing for an "env" launcher, else the first
  // program when it is absolute. An interpreter or launcher is shared by many programs and never
  // counts as the tool's; a relative name says nothing about where the program lies.
  [[nodiscard]] std::optional<std::string> ownProgram() const;

  // The label of the unit file at `path`: its name without ".service".
  [[nodiscard]] static std::string unitLabel(std::string_view path);

  // The definition in a property-list dictionary; nothing for any other value.
  [[nodiscard]] static std::optional<CliAgentDefinition> fromPropertyList(
      const PropertyValue& value);

  // The definition in the text of a systemd unit: its first "ExecStart=" command line (an empty
  // assignment clears the ones before) with the prefixes "-", "@", ":", "+" and "!" removed (after
  // "@" the second word is the process name and is skipped), split into words by the unit quoting
  // rules, "%h" replaced by `home` and "%%" by "%". No command line gives no arguments.
  [[nodiscard]] static CliAgentDefinition fromSystemdUnit(std::string_view text,
                                                          std::string_view home);

  // The definition in the regular file at `path` (links followed), read by its extension as a
  // property list (".plist") or a unit (".service", "%h" standing for `home`); nothing when the
  // file cannot be read, is too large for an agent file or does not parse.
  [[nodiscard]] static std::optional<CliAgentDefinition> read(std::string_view path,
                                                              std::string_view home);
};

}  // namespace corvane
