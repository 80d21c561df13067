/*
 * Switches a locale category and LOCPATH, and puts both back on destruction. The old values are
 * saved before anything changes, and the object counts as active only once printf has been seen to
 * write a comma.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <TestSupport/CommaDecimalLocale.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {
namespace {

constexpr const char* localeName = "de_DE.UTF-8";

bool writesDecimalComma() {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  return std::strcmp(text, "1,5") == 0;
}

}  // namespace

CommaDecimalLocale::CommaDecimalLocale(int category) : category_(category) {
  const char* const previous = std::setlocale(category_, nullptr);
  // Copied, since a later setlocale call may overwrite the string it returned.
  previousLocale_ = previous != nullptr ? previous : "C";
  if (const char* const localePath = std::getenv("LOCPATH")) {
    previousLocalePath_ = localePath;
  }
  if (std::setlocale(category_, localeName) == nullptr) {
    builtLocales_ = std::make_unique<TemporaryDirectory>();
    // The locale is built in a subfolder named after it, because LOCPATH names the parent folder.
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (*builtLocales_ / localeName) + "' >/dev/null 2>&1";
    // Leaving here keeps active_ false with LOCPATH untouched.
    if (std::system(command.c_str()) != 0) {
      return;
    }
    ::setenv("LOCPATH", builtLocales_->path().c_str(), 1);
    if (std::setlocale(category_, localeName) == nullptr) {
      restoreLocalePath();
      return;
    }
  }
  active_ = writesDecimalComma();
}

CommaDecimalLocale::~CommaDecimalLocale() {
  std::setlocale(category_, previousLocale_.c_str());
  restoreLocalePath();
}

void CommaDecimalLocale::restoreLocalePath() const {
  if (previousLocalePath_) {
    ::setenv("LOCPATH", previousLocalePath_->c_str(), 1);
  } else {
    ::unsetenv("LOCPATH");
  }
}

}  // namespace corvane::testing
