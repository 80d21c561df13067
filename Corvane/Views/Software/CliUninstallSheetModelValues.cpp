// The texts and row values the tool sheet's views read.
#include <algorithm>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/EngineValueL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Software/CliUninstallSheetModel.hpp"

namespace corvane {
namespace {

// The text after the last slash: "/usr/local/bin/tool" gives "tool". A path without a slash comes
// back whole, and one that ends in a slash gives an empty text.
std::string lastComponent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Judged by the file suffix alone: `plistPath` may hold the path of a unit file too, and whatever
// does not end in ".plist", an empty path included, counts as a unit.
bool isSystemdUnit(const CliLaunchAgentInfo& agent) {
  return !agent.plistPath.ends_with(".plist");
}

}  // namespace

QString CliUninstallSheetModel::title() const {
  return qtText(L10n::format("cli.uninstall.title", {tool_.displayName}));
}

QString CliUninstallSheetModel::sourceLine() const {
  return qtText(localizedTitle(tool_.channel) + " · " + tool_.packageId);
}

// The separator goes in front of each label once some text is there, so "a" and "b" give "a, b"
// and no agents give an empty text.
QString CliUninstallSheetModel::agentLabels() const {
  std::string joined;
  for (const CliLaunchAgentInfo& agent : tool_.agents) {
    joined += (joined.empty() ? "" : ", ") + agent.label;
  }
  return qtText(joined);
}

// The switch has no default, so that a compiler can warn when a new channel is added without a
// choice here.
QString CliUninstallSheetModel::programRow() const {
  switch (tool_.channel) {
    case CliToolChannel::npm:
    case CliToolChannel::brew:
    case CliToolChannel::uv:
      return qtText(L10n::format("cli.uninstall.program_row", {localizedTitle(tool_.channel)}));
    case CliToolChannel::manual:
    case CliToolChannel::unknown:
      break;
  }
  // No package manager owns it: its files go to the Trash, as the command preview says.
  return qtText(L10n::string("cli.uninstall.program_row_trash"));
}

QString CliUninstallSheetModel::programSize() const {
  return qtText(
      L10n::format("cli.uninstall.program_size", {Format::fileBytes(tool_.programBytes)}));
}

// Text for display, built from the tool alone and not translated, which is what lets its property
// be CONSTANT.
QString CliUninstallSheetModel::commandPreview() const {
  switch (tool_.channel) {
    case CliToolChannel::npm:
      return qtText("npm uninstall -g " + tool_.packageId);
    case CliToolChannel::brew:
      return qtText("brew uninstall " + tool_.packageId);
    case CliToolChannel::uv:
      return qtText("uv tool uninstall " + tool_.packageId);
    case CliToolChannel::manual:
    case CliToolChannel::unknown:
      break;
  }
  // Program files take precedence over services: a tool with both shows only the trash line. The
  // paths "/usr/local/bin/foo" and "/opt/foo-data" read "trash foo, foo-data".
  if (!tool_.programPaths.empty()) {
    std::string names;
    for (const std::string& path : tool_.programPaths) {
      names += (names.empty() ? "" : ", ") + lastComponent(path);
    }
    return qtText("trash " + names);
  }
  // Neither files nor services are known, so a dash stands in for the command. This check must
  // come before the one below, because `all_of` is true for an empty list.
  if (tool_.agents.empty()) {
    return QStringLiteral("\u2014");
  }
  // A single property list among the agents is enough to show the launchctl text.
  const bool units = std::all_of(tool_.agents.begin(), tool_.agents.end(), isSystemdUnit);
  return units ? QStringLiteral("systemctl --user disable --now + trash unit")
               : QStringLiteral("launchctl bootout + trash plist");
}

// Built afresh at each read, so the chosen mark follows `selectedData_` as soon as `changed` is
// emitted.
QList<CliUninstallDataRowValue> CliUninstallSheetModel::dataRows() const {
  QList<CliUninstallDataRowValue> rows;
  for (const CliDataDir& dir : tool_.dataDirs) {
    rows.append(
        {qtText(dir.path), qtText(Format::fileBytes(dir.bytes)), selectedData_.contains(dir.path)});
  }
  return rows;
}

QString CliUninstallSheetModel::selectedLine() const {
  return qtText(L10n::format("cli.uninstall.selected_line", {Format::fileBytes(selectedBytes())}));
}

// Uses the same test as the message below, so the title and the message come from the same pair.
// The title takes no arguments.
KeyedText CliUninstallSheetModel::confirmTitleText() const {
  return {
      isHermesSensitive() ? "cli.uninstall.hermes_confirm_title" : "cli.uninstall.confirm_title",
      {}};
}

KeyedText CliUninstallSheetModel::confirmMessageText() const {
  return {isHermesSensitive() ? "cli.uninstall.hermes_confirm_msg" : "cli.uninstall.confirm_msg",
          {tool_.displayName, Format::fileBytes(selectedBytes())}};
}

QString CliUninstallSheetModel::confirmTitle() const {
  return qtText(confirmTitleText().text());
}

QString CliUninstallSheetModel::confirmMessage() const {
  return qtText(confirmMessageText().text());
}

QString CliUninstallSheetModel::outcomeTitle() const {
  switch (outcome()) {
    case Succeeded:
      return qtText(L10n::string("cli.uninstall.done_ok"));
    case Partial:
      return qtText(L10n::string("cli.uninstall.done_partial"));
    case Failed:
      return qtText(L10n::string("cli.uninstall.done_fail"));
  }
  // Reached only if the outcome is none of the three named values.
  return {};
}

QString CliUninstallSheetModel::summary() const {
  // Without a result there are no figures to fill in.
  if (!result_) {
    return {};
  }
  // The arguments fill the text by position, so their order is tied to the translations. The yes
  // or no is translated first and then inserted, and bytes freed stay apart from bytes moved to
  // the Trash.
  return qtText(L10n::format(
      "cli.uninstall.done_summary_split",
      {result_->agentsStopped,
       L10n::string(result_->programUninstalled ? "common.yes" : "common.no"),
       Format::fileBytes(result_->freedBytes), Format::fileBytes(result_->movedToTrashBytes)}));
}

QList<UninstallErrorValue> CliUninstallSheetModel::errorValues() const {
  return UninstallErrorText::values(errors_);
}

}  // namespace corvane
