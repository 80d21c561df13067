// The application's folders form layers: App over Views over Services over Foundation. A file
// includes only its own layer and the layers below, and at no depth do sibling folders include
// each other in a circle, so each folder can be read, tested and reused without those above it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

namespace fs = std::filesystem;
using testing::TemporaryDirectory;

// The layers from the bottom up.
const std::vector<std::string> layers = {"Foundation", "Services", "Views", "App"};

// Both paths are relative to the same root and free of ".." detours, so files can be compared as
// plain strings.
struct Include {
  std::string from;  // relative to the application's folder
  std::string to;
};

// The quoted include of `line`, if it has one.
std::optional<std::string> includedName(const std::string& line) {
  // Spaces are allowed before and after the '#', so "  #  include" counts too. An include in angle
  // brackets fails the quote check below and is ignored.
  std::size_t at = line.find_first_not_of(" \t");
  if (at == std::string::npos || line[at] != '#') {
    return std::nullopt;
  }
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
    return std::nullopt;
  }
  const std::size_t open = line.find_first_not_of(" \t", at + 7);
  if (open == std::string::npos || line[open] != '"') {
    return std::nullopt;
  }
  const std::size_t close = line.find('"', open + 1);
  if (close == std::string::npos) {
    return std::nullopt;
  }
  // For `#include "A/B.hpp"` the quotes stand at 9 and 17, so 17 - 9 - 1 = 7 characters are taken
  // from position 10: A/B.hpp.
  return line.substr(open + 1, close - open - 1);
}

// Every include between the application's own files under `root`, tests and data aside. A name
// is looked up beside its includer first, then below `root`, as the compiler does.
std::vector<Include> applicationIncludes(const fs::path& root) {
  // Takes a path relative to `root` and also checks that the file exists, so an include of a
  // missing file is dropped.
  const auto isApplicationCode = [&root](const fs::path& relative) {
    const std::string top = relative.begin()->string();
    const std::string extension = relative.extension().string();
    return top != "Tests" && top != "Desktop" && fs::is_regular_file(root / relative) &&
           (extension == ".cpp" || extension == ".hpp" || extension == ".h");
  };
  std::vector<Include> includes;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const fs::path relative = entry.path().lexically_relative(root);
    if (!isApplicationCode(relative)) {
      continue;
    }
    std::ifstream file(entry.path());
    for (std::string line; std::getline(file, line);) {
      const std::optional<std::string> name = includedName(line);
      if (!name) {
        continue;
      }
      // From Views/Page/Detail, "../Model.hpp" becomes Views/Page/Model.hpp. Without normalizing,
      // the same file would count under a second folder name.
      const fs::path beside = (relative.parent_path() / *name).lexically_normal();
      const fs::path below = fs::path(*name).lexically_normal();
      // A file beside the includer settles the lookup even if it is not application code: the
      // include is then dropped, not tried below `root`.
      if (fs::is_regular_file(root / beside)) {
        if (isApplicationCode(beside)) {
          includes.push_back({relative.string(), beside.string()});
        }
      } else if (isApplicationCode(below)) {
        includes.push_back({relative.string(), below.string()});
      }
    }
  }
  // Directory iteration has no fixed order. Sorting makes the reports the same on every run, which
  // the exact comparisons in the tests need.
  std::sort(includes.begin(), includes.end(), [](const Include& a, const Include& b) {
    return a.from != b.from ? a.from < b.from : a.to < b.to;
  });
  return includes;
}

// The layer of a file, -1 outside every layer (the program's entry point beside them).
int layerOf(const std::string& file) {
  // A file directly under the root, such as main.cpp, has its own name as first part, matches no
  // layer and gives -1. The others give 0 for Foundation up to 3 for App.
  const std::string top = fs::path(file).begin()->string();
  const auto found = std::find(layers.begin(), layers.end(), top);
  return found == layers.end() ? -1 : static_cast<int>(found - layers.begin());
}

// The files in no layer (but beside them) and the includes of a layer above the includer's.
std::string layerOffences(const std::vector<Include>& includes) {
  std::ostringstream offences;
  std::set<std::string> outside;
  for (const Include& include : includes) {
    for (const std::string& file : {include.from, include.to}) {
      // A file with no parent folder lies beside the layers and is allowed. The insertion comes
      // last in the condition, so it records offenders alone and each is reported once.
      if (layerOf(file) < 0 && fs::path(file).has_parent_path() && outside.insert(file).second) {
        offences << file << " lies in no layer\n";
      }
    }
    const int from = layerOf(include.from);
    // An includer outside the layers may include anything. A target outside them has -1 and is
    // never above.
    if (from >= 0 && layerOf(include.to) > from) {
      offences << include.from << " includes " << include.to << " of a layer above\n";
    }
  }
  return offences.str();
}

// The folder of `file` cut to its first `depth` names ("." for the top).
std::string folderAt(const std::string& file, int depth) {
  fs::path folder;
  int names = 0;
  for (const fs::path& name : fs::path(file).parent_path()) {
    // Views/Page/Detail/Run.hpp gives Views/Page at depth 2 and Views/Page/Detail at depth 3. A
    // folder with fewer names than `depth` stays whole.
    if (names++ == depth) {
      break;
    }
    folder /= name;
  }
  return folder.empty() ? "." : folder.string();
}

// The circles among the folders cut to `depth`, each with the includes that close it.
std::string folderCircles(const std::vector<Include>& includes, int depth) {
  std::map<std::string, std::map<std::string, std::vector<const Include*>>> edges;
  for (const Include& include : includes) {
    const std::string from = folderAt(include.from, depth);
    const std::string to = folderAt(include.to, depth);
    // Includes within one folder are left out, so a folder never has an edge to itself.
    if (from != to) {
      edges[from][to].push_back(&include);
      // Gives a folder that includes nothing an entry too, so every folder is a key and the walk
      // below adds none while it goes through the map.
      edges[to];
    }
  }
  // Tarjan's strongly connected components.
  std::map<std::string, int> index;
  std::map<std::string, int> low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::set<std::string>> circles;
  const std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    // The right side is evaluated first, so the size is taken before the folder is added and the
    // numbers run 0, 1, 2.
    index[folder] = low[folder] = static_cast<int>(index.size());
    stack.push_back(folder);
    onStack.insert(folder);
    for (const auto& [next, unused] : edges[folder]) {
      if (!index.contains(next)) {
        visit(next);
        low[folder] = std::min(low[folder], low[next]);
      } else if (onStack.contains(next)) {
        // A folder already off the stack belongs to a finished component that cannot lead back
        // here, so it must not lower the value.
        low[folder] = std::min(low[folder], index[next]);
      }
    }
    // Here `folder` is the first visited of its component, and everything above it on the stack
    // belongs to it. With A and B including each other, A gets 0 and B gets 1; B's low drops to 0,
    // so B stays on the stack until A takes both off.
    if (low[folder] == index[folder]) {
      std::set<std::string> component;
      std::string member;
      do {
        member = stack.back();
        stack.pop_back();
        onStack.erase(member);
        component.insert(member);
      } while (member != folder);
      // A component of one folder is no circle, as edges to itself were left out.
      if (component.size() > 1) {
        circles.push_back(std::move(component));
      }
    }
  };
  for (const auto& [folder, unused] : edges) {
    if (!index.contains(folder)) {
      visit(folder);
    }
  }
  std::ostringstream report;
  for (const std::set<std::string>& circle : circles) {
    report << "circle at depth " << depth << ":\n";
    for (const std::string& from : circle) {
      // Only edges that stay inside the circle are named, each with one include as its example:
      // the first in sorted order.
      for (const auto& [to, through] : edges[from]) {
        if (circle.contains(to)) {
          report << "  " << from << " -> " << to << ": " << through.front()->from << " includes "
                 << through.front()->to << "\n";
        }
      }
    }
  }
  return report.str();
}

// Every offence of the tree under `root`: layers first, then circles at every depth.
std::string structureOffences(const fs::path& root) {
  const std::vector<Include> includes = applicationIncludes(root);
  std::string offences = layerOffences(includes);
  // The deepest folder sets the last depth to check: Views/Page/Detail/Run.hpp counts 3. Cutting
  // any deeper would change no folder.
  int deepest = 0;
  for (const Include& include : includes) {
    for (const std::string& file : {include.from, include.to}) {
      const auto parent = fs::path(file).parent_path();
      deepest = std::max(deepest, static_cast<int>(std::distance(parent.begin(), parent.end())));
    }
  }
  // Each depth can show circles the others hide. Services/A and Services/B are both just Services
  // at depth 1 and part only at depth 2, while a circle between two folders can vanish once their
  // subfolders are told apart.
  for (int depth = 1; depth <= deepest; ++depth) {
    offences += folderCircles(includes, depth);
  }
  return offences;
}

// Each case writes a small tree and compares the whole report, so the wording and order of the
// offences are checked as well. An empty report means the tree is allowed.
TEST(LayeredFoldersTests, NamesEachIncludeThatBreaksTheLayers) {
  struct Case {
    std::string name;
    std::map<std::string, std::string> files;
    std::string offences;
  };
  const std::vector<Case> cases = {
      {"downward and sideways includes",
       {{"App/Setup.cpp", "#include \"Views/Page/PageModel.hpp\""},
        {"Views/Page/PageModel.hpp", "#include \"Services/Engine/Engine.hpp\""},
        {"Views/Other/Other.hpp", "  #  include \"Views/Page/PageModel.hpp\"\n"},
        {"Services/Engine/Engine.hpp", "#include \"Foundation/Text/Text.hpp\"\n#include <vector>"},
        {"Foundation/Text/Text.hpp", ""},
        {"main.cpp", "#include \"App/Setup.cpp\""}},
       ""},
      {"a service that includes a page",
       {{"Services/Engine/Engine.cpp", "#include \"Views/Page/PageModel.hpp\""},
        {"Views/Page/PageModel.hpp", ""}},
       "Services/Engine/Engine.cpp includes Views/Page/PageModel.hpp of a layer above\n"},
      {"a file beside the layers",
       {{"Helpers/Helper.hpp", ""},
        {"Views/Page/PageModel.cpp", "#include \"Helpers/Helper.hpp\""}},
       "Helpers/Helper.hpp lies in no layer\n"},
      {"two services that include each other",
       {{"Services/A/A.hpp", "#include \"Services/B/B.hpp\""},
        {"Services/B/B.cpp", "#include \"Services/A/A.hpp\""},
        {"Services/B/B.hpp", ""}},
       "circle at depth 2:\n"
       "  Services/A -> Services/B: Services/A/A.hpp includes Services/B/B.hpp\n"
       "  Services/B -> Services/A: Services/B/B.cpp includes Services/A/A.hpp\n"},
      {"a folder and its subfolder, named beside the includer",
       {{"Views/Page/Model.cpp", "#include \"Detail/Run.hpp\""},
        {"Views/Page/Model.hpp", ""},
        {"Views/Page/Detail/Run.hpp", "#include \"../Model.hpp\""}},
       "circle at depth 3:\n"
       "  Views/Page -> Views/Page/Detail: Views/Page/Model.cpp includes "
       "Views/Page/Detail/Run.hpp\n"
       "  Views/Page/Detail -> Views/Page: Views/Page/Detail/Run.hpp includes "
       "Views/Page/Model.hpp\n"},
      {"tests and missing files do not count",
       {{"Services/A/A.hpp", "#include \"Tests/Fixture.hpp\"\n#include \"Services/B/Gone.hpp\""},
        {"Tests/Fixture.hpp", "#include \"Services/A/A.hpp\""}},
       ""},
  };
  for (const Case& test : cases) {
    // A new folder for each case keeps the files of one from adding includes to the next.
    const TemporaryDirectory root;
    for (const auto& [path, content] : test.files) {
      root.writeFile(path, content);
    }
    EXPECT_EQ(structureOffences(root.path()), test.offences) << test.name;
  }
}

TEST(LayeredFoldersTests, TheApplicationsFoldersFormLayersWithoutCircles) {
  const fs::path root = CORVANE_SOURCE_DIR;
  // A wrong root or a broken scan would find no includes and so no offences. Requiring more than
  // 1000 keeps the check below from passing on nothing.
  ASSERT_GT(applicationIncludes(root).size(), 1000u) << "no includes found under " << root;
  EXPECT_EQ(structureOffences(root), "");
}

}  // namespace
}  // namespace corvane
