// The stage titles and failure texts of the local model runtime in both languages.
#include <string>

#include <gtest/gtest.h>

#include "Services/AI/LocalModels/OllamaModelFailure.hpp"
#include "Tests/CorvaneTests/Support/AppTestSupport.hpp"

namespace corvane {
namespace {

using FailureKind = OllamaModelFailure::Kind;
using testing::LanguageFixture;

// Without tables the localizer hands back the key, so comparing the message with the key shows
// which text a failure picks. Several kinds share one text, and the two HTTP statuses give the
// same key.
TEST(OllamaModelFailureTests, EachCaseShowsItsKeyWithoutTheStatus) {
  LanguageFixture keysOnly;
  const std::pair<OllamaModelFailure, std::string> cases[] = {
      {OllamaModelFailure::http(500), "settings.local_download_failed"},
      {OllamaModelFailure::http(404), "settings.local_download_failed"},
      {OllamaModelFailure::of(FailureKind::endpoint), "settings.local_endpoint_unsupported"},
      {OllamaModelFailure::of(FailureKind::unavailable), "settings.local_service_failed"},
      {OllamaModelFailure::of(FailureKind::invalidResponse), "settings.local_download_failed"},
      {OllamaModelFailure::of(FailureKind::interrupted), "settings.local_download_failed"},
      {OllamaModelFailure::of(FailureKind::modelMissing), "settings.local_download_failed"},
      {OllamaModelFailure::of(FailureKind::runtimeDownload), "settings.local_runtime_failed"},
      {OllamaModelFailure::of(FailureKind::runtimeChecksum), "settings.local_checksum_failed"},
      {OllamaModelFailure::of(FailureKind::runtimeInstall), "settings.local_runtime_failed"},
      {OllamaModelFailure::of(FailureKind::runtimeStart), "settings.local_service_failed"},
      {OllamaModelFailure::of(FailureKind::foreignServer), "settings.local_foreign_server"},
  };
  for (const auto& [failure, key] : cases) {
    EXPECT_EQ(failure.message(keysOnly.localizer), key) << key;
  }
  // Stages have their own titles, separate from the failure texts, through the free function
  // title.
  const std::pair<OllamaModelStage, std::string> stages[] = {
      {OllamaModelStage::preparing, "settings.local_preparing"},
      {OllamaModelStage::runtimeDownload, "settings.local_runtime_download"},
      {OllamaModelStage::starting, "settings.local_starting"},
      {OllamaModelStage::downloading, "settings.local_downloading"},
      {OllamaModelStage::verifying, "settings.local_verifying"},
  };
  for (const auto& [stage, key] : stages) {
    EXPECT_EQ(title(stage, keysOnly.localizer), key);
  }
}

// Uses the built-in tables, so the real wording is checked in each language. The status is carried
// by the failure but must not reach the user.
TEST(OllamaModelFailureTests, TheHttpTextNamesNoNumberInEitherLanguage) {
  for (const char* language : {"en", "zh-Hans"}) {
    // A new fixture for each round keeps one language's setting from reaching the next.
    LanguageFixture fixture(testing::builtInTables());
    fixture.setLanguage(language);
    const std::string text = OllamaModelFailure::http(500).message(fixture.localizer);
    // Proves that a translation was found. The bare key contains no digits either, so the next
    // check would pass without one.
    EXPECT_NE(text, "settings.local_download_failed") << language;
    EXPECT_EQ(text.find("500"), std::string::npos) << language;
    // An HTTP failure and an interrupted download share a key, so their texts must be identical in
    // both languages.
    EXPECT_EQ(text, OllamaModelFailure::of(FailureKind::interrupted).message(fixture.localizer));
  }
}

}  // namespace
}  // namespace corvane
