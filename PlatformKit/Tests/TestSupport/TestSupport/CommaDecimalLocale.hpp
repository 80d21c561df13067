// A locale whose decimal separator is a comma, in force while the object lives, so a test can show
// that numbers written for people, files or peers keep the full stop whatever the C locale says.
#pragma once

#include <clocale>
#include <memory>
#include <optional>
#include <string>

namespace corvane::testing {

class TemporaryDirectory;

class CommaDecimalLocale {
 public:
  // Puts de_DE.UTF-8 in force for `category` (LC_NUMERIC or LC_ALL): the installed one, else one
  // that localedef builds into a temporary folder and LOCPATH points at.
  explicit CommaDecimalLocale(int category = LC_NUMERIC);
  // The category's previous locale and LOCPATH come back.
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  // The locale is in force and printf really writes "1,5"; false when none could be had.
  [[nodiscard]] bool isActive() const { return active_; }

 private:
  void restoreLocalePath() const;

  int category_;
  std::string previousLocale_;
  std::optional<std::string> previousLocalePath_;
  std::unique_ptr<TemporaryDirectory> builtLocales_;
  bool active_ = false;
};

}  // namespace corvane::testing
