// One freedesktop desktop entry (a ".desktop" file of an XDG applications folder): the keys that
// say what the entry is called, which program it starts, whether menus show it and its icon.
// Parsing only; DesktopEntryIndex finds the files.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct DesktopEntry {
  // The desktop file id without ".desktop": the file's path below its applications folder with
  // "/" turned into "-" ("org.gnome.Calculator", "kde-konsole").
  std::string id;
  // The entry file.
  std::string path;
  std::string type;
  std::string name;
  // Name[locale] values by their locale key ("zh_CN", "de", "sr@latin").
  std::map<std::string, std::string, std::less<>> localizedNames;
  // The Exec value split into its arguments, escapes and quotes undone; empty without Exec.
  std::vector<std::string> exec;
  bool noDisplay = false;
  bool hidden = false;
  // The Icon value: a theme icon name or an absolute file; empty without Icon.
  std::string icon;

  bool operator==(const DesktopEntry&) const = default;

  // Menus show the entry: it is neither NoDisplay nor Hidden.
  [[nodiscard]] bool isVisible() const { return !noDisplay && !hidden; }

  // The Name for the first of `languages` (tags such as "zh-CN", "de") that has one, looked up as
  // Name[zh_CN] and then Name[zh]; else Name.
  [[nodiscard]] std::string localizedName(const std::vector<std::string>& languages) const;

  // The program the entry starts when it starts one program directly: the first argument (after
  // an "env" with its VAR=value assignments), provided every later argument is an option ("-x",
  // "--x=y") or a field code ("%U"). Nothing for launchers and interpreters that run what a later
  // argument names ("flatpak run org.app", "python3 tool.py", "sh -c ..."), so their processes
  // are not mistaken for the entry.
  [[nodiscard]] std::optional<std::string> program() const;

  // The [Desktop Entry] group of `text` (later groups and comments ignored; the first value of a
  // repeated key counts). Nothing when the group, Type or Name is missing.
  [[nodiscard]] static std::optional<DesktopEntry> parse(std::string_view text, std::string id,
                                                         std::string path);

  // Takes the next line of a file in the desktop entry format off the front of `text` and
  // answers it trimmed, passing over blank lines and comments; nothing at the end of the text.
  [[nodiscard]] static std::optional<std::string_view> takeSignificantLine(std::string_view& text);

  // A string value of a file in the desktop entry format (key files such as Flatpak's too) with
  // its escapes undone: \s \n \t \r \\; any other backslash stays as it is.
  [[nodiscard]] static std::string unescapedString(std::string_view value);

  // An Exec value as its arguments: string escapes (\s \n \t \r \\) first, then double quotes in
  // which \" \` \$ and \\ stand for the character; "%%" stays for field-code handling. Nothing
  // for an unterminated quote.
  [[nodiscard]] static std::optional<std::vector<std::string>> splitExec(std::string_view value);
};

}  // namespace corvane
