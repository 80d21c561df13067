/*
 * Tells whether a running program belongs to a browser brand by comparing text, and finds on disk
 * which files make up one database. Each brand has a fixed table; the application identifier is
 * tried against it first and the executable path second, and one hit is enough. The tables are
 * built on first use and only read afterwards, so no set-up call is needed. The database lookup
 * uses none of them and asks the file system afresh at each call.
 */
#include <CleanupKit/Guards/BrowserProcessRecognition.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::BrowserProcessRecognition {
namespace {

// The entries are views, so they must point at text that outlives the table, as string literals
// do; a view of a temporary string would dangle.
struct BrandPrograms {
  std::vector<std::string_view> bundleIdentifiers;
  std::vector<std::string_view> executableNames;
  std::vector<std::string_view> applicationBundles;
  // Install folders of the Linux packages, each ending in "/"; all their programs (the browser
  // and its helpers, which run the same executable) count as the browser running.
  std::vector<std::string_view> installFolders;
};

// Hands out a reference to a function-local static, so callers may keep it without copying the
// table.
const BrandPrograms& programsOf(BrowserBrand brand) {
  static const BrandPrograms safari = {
      {"com.apple.Safari", "com.apple.SafariTechnologyPreview"},
      {"Safari", "Safari Technology Preview"},
      {"Safari.app", "Safari Technology Preview.app"},
      {},
  };
  static const BrandPrograms chrome = {
      {"com.google.Chrome", "com.google.Chrome.beta", "com.google.Chrome.dev",
       "com.google.Chrome.canary"},
      {"Google Chrome", "Google Chrome Beta", "Google Chrome Dev", "Google Chrome Canary",
       "Google Chrome Helper"},
      {"Google Chrome.app", "Google Chrome Beta.app", "Google Chrome Dev.app",
       "Google Chrome Canary.app"},
      {"/opt/google/chrome/", "/opt/google/chrome-beta/", "/opt/google/chrome-unstable/",
       "/opt/google/chrome-canary/"},
  };
  static const BrandPrograms edge = {
      {"com.microsoft.edgemac", "com.microsoft.edgemac.Beta", "com.microsoft.edgemac.Dev",
       "com.microsoft.edgemac.Canary"},
      {"Microsoft Edge", "Microsoft Edge Beta", "Microsoft Edge Dev", "Microsoft Edge Canary",
       "Microsoft Edge Helper"},
      {"Microsoft Edge.app", "Microsoft Edge Beta.app", "Microsoft Edge Dev.app",
       "Microsoft Edge Canary.app"},
      {"/opt/microsoft/msedge/", "/opt/microsoft/msedge-beta/", "/opt/microsoft/msedge-dev/"},
  };
  // Debian's firefox-esr and the upstream build (its tarball unpacked anywhere runs "firefox"),
  // the Snap, and the Flatpak, whose program the host sees below its own /app.
  static const BrandPrograms firefox = {
      {"org.mozilla.firefox", "org.mozilla.firefox-esr"},
      {"firefox", "firefox-esr", "firefox-bin", "Firefox"},
      {"Firefox.app"},
      {"/usr/lib/firefox/", "/usr/lib/firefox-esr/", "/opt/firefox/", "/snap/firefox/",
       "/app/lib/firefox/"},
  };
  static const BrandPrograms chromium = {
      {"org.chromium.Chromium"},
      {"chromium", "chromium-browser", "Chromium", "Chromium Helper"},
      {"Chromium.app"},
      {"/usr/lib/chromium/", "/usr/lib/chromium-browser/", "/snap/chromium/"},
  };
  static const BrandPrograms brave = {
      {"com.brave.Browser"},
      {"brave", "brave-browser", "Brave Browser", "Brave Browser Helper"},
      {"Brave Browser.app"},
      {"/opt/brave.com/brave/", "/opt/brave.com/brave-beta/", "/opt/brave.com/brave-nightly/",
       "/snap/brave/"},
  };
  static const BrandPrograms vivaldi = {
      {"com.vivaldi.Vivaldi"},
      {"vivaldi", "vivaldi-bin", "Vivaldi", "Vivaldi Helper"},
      {"Vivaldi.app"},
      {"/opt/vivaldi/", "/opt/vivaldi-snapshot/"},
  };
  switch (brand) {
    case BrowserBrand::safari:
      return safari;
    case BrowserBrand::chrome:
      return chrome;
    case BrowserBrand::edge:
      return edge;
    case BrowserBrand::firefox:
      return firefox;
    case BrowserBrand::chromium:
      return chromium;
    case BrowserBrand::brave:
      return brave;
    case BrowserBrand::vivaldi:
      return vivaldi;
  }
  // Reached only by a value that none of the cases names; it is then judged by Safari's table.
  return safari;
}

// Equal to a listed identifier, or extending one by further dot-separated parts, in any case.
bool matchesIdentifier(std::string_view identifier, const BrandPrograms& programs) {
  const std::string lowered = Text::lowercased(identifier);
  for (const std::string_view listed : programs.bundleIdentifiers) {
    const std::string prefix = Text::lowercased(listed);
    // The added dot keeps the match on whole parts: "com.google.Chrome.helper" extends
    // "com.google.Chrome", while "com.google.ChromeTool" does not.
    if (lowered == prefix || lowered.starts_with(prefix + ".")) {
      return true;
    }
  }
  return false;
}

// Tries the file name, then the bundle folders, then the install folders. The later two catch
// helpers whose own names are not listed.
bool matchesExecutable(const std::string& path, const BrandPrograms& programs) {
  const std::string name = Path::lastComponent(path);
  for (const std::string_view listed : programs.executableNames) {
    // The space and bracket are part of the test, so "Vivaldi Helper (GPU)" matches "Vivaldi
    // Helper" but "Vivaldi Helpers" does not.
    if (name == listed || name.starts_with(std::string(listed) + " (")) {
      return true;
    }
  }
  for (const std::string_view bundle : programs.applicationBundles) {
    // Slashes on both sides make the bundle a whole path component:
    // "/Applications/Safari.app/Contents/x" matches, "/Applications/MySafari.app/Contents/x" does
    // not.
    if (path.find("/" + std::string(bundle) + "/") != std::string::npos) {
      return true;
    }
  }
  for (const std::string_view folder : programs.installFolders) {
    // The folder must start the path, and something must follow it, so the bare folder is no
    // program. Its closing slash keeps "/opt/google/chrome-beta/chrome" from matching
    // "/opt/google/chrome/".
    if (path.starts_with(folder) && path.size() > folder.size()) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool isBrowserProcess(const BrowserProcessIdentity& identity, BrowserBrand brand) {
  const BrandPrograms& programs = programsOf(brand);
  // An identifier that does not match decides nothing yet; the executable path may still give the
  // answer. With neither known, the program is no browser.
  if (identity.bundleIdentifier && matchesIdentifier(*identity.bundleIdentifier, programs)) {
    return true;
  }
  return identity.executablePath && !identity.executablePath->empty() &&
         matchesExecutable(*identity.executablePath, programs);
}

std::vector<std::string> sqliteFamily(std::string_view path) {
  std::string base(path);
  // Reduces a companion's name to its database first, so asking for "Cookies-wal" or "Cookies"
  // gives the same family.
  for (const std::string_view suffix : {"-wal", "-shm", "-journal"}) {
    if (base.ends_with(suffix)) {
      base.erase(base.size() - suffix.size());
      break;
    }
  }
  std::vector<std::string> family;
  for (const std::string_view suffix : {"", "-wal", "-shm", "-journal"}) {
    std::string candidate = base + std::string(suffix);
    // Each candidate is checked by itself, so a journal whose database is gone is still listed.
    if (FileSystem::exists(candidate)) {
      family.push_back(std::move(candidate));
    }
  }
  return family;
}

}  // namespace corvane::BrowserProcessRecognition
