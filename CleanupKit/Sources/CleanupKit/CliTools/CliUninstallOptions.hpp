// What the user chose to remove of one command-line tool on its uninstall sheet.
#pragma once

#include <string>
#include <vector>

namespace corvane {

struct CliUninstallOptions {
  // Stop every launch agent of the tool and move its file to the Trash.
  bool stopAgents = false;
  // Remove the program through the channel that installed it.
  bool uninstallProgram = false;
  // Move data folders to the Trash.
  bool trashDataDirs = false;
  // The data folders chosen; empty means every data folder of the tool.
  std::vector<std::string> selectedDataPaths;

  friend bool operator==(const CliUninstallOptions&, const CliUninstallOptions&) = default;
};

}  // namespace corvane
