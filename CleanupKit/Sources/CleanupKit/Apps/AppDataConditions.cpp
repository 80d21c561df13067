/*
 * Holds the fixed table of places that the large app-data scan works through, one aggregate per
 * place. The entries are positional, so each must follow the field order of AppDataCondition. Two
 * entries share the application name "Music" and differ by id and folder.
 */
#include <CleanupKit/Apps/AppDataConditions.hpp>

namespace corvane::AppDataConditions {
namespace {

// Being 64-bit, it keeps the products below 64-bit too: 50 * mebibyte is 52,428,800 bytes.
constexpr std::uint64_t mebibyte = 1'048'576;

}  // namespace

const std::vector<AppDataCondition>& known() {
  // Built on the first call and kept until the program ends, so callers may hold references to its
  // entries.
  static const std::vector<AppDataCondition> conditions = {
      {"mumu",
       "MuMu 模拟器",
       "Library/Application Support/com.netease.mumu.nemux",
       {"bundles", "instances", "vms", "cache", "logs"},
       50 * mebibyte,
       20 * mebibyte,
       false,
       {},
       {}},
      {"colima",
       "Colima",
       ".colima",
       {"_lima", "default", "cache", "logs"},
       50 * mebibyte,
       20 * mebibyte,
       false,
       {},
       {}},
      {"talvoro",
       "Talvoro",
       "Library/Application Support/Talvoro/ManagedModels",
       {},
       50 * mebibyte,
       50 * mebibyte,
       true,
       {"gguf", "bin"},
       {"whisper", "ggml-", "gemma", "llama"}},
      {"music-library",
       "Music",
       "Music/Music Library.musiclibrary",
       {},
       50 * mebibyte,
       50 * mebibyte,
       false,
       {},
       {}},
      {"music-media",
       "Music",
       "Music/Music",
       {"Media.localized", "Media"},
       50 * mebibyte,
       50 * mebibyte,
       false,
       {},
       {}},
      {"lmstudio-models",
       "LM Studio",
       ".lmstudio/models",
       {},
       100 * mebibyte,
       100 * mebibyte,
       true,
       {"gguf", "bin"},
       {"ggml-", "whisper"}},
      {"ollama",
       "Ollama",
       ".ollama/models",
       {"blobs", "manifests"},
       100 * mebibyte,
       50 * mebibyte,
       false,
       {},
       {}},
  };
  return conditions;
}

}  // namespace corvane::AppDataConditions
