/*
 * Checks the naming rules for command line tools with plain string tables: friendly names,
 * protection of the product's own tools, the Homebrew filters, command names without architecture
 * suffixes, and agent labels. The functions are called directly, without a fixture or file system,
 * so no row depends on another. In the table tests a failure also prints the row's input, which
 * tells the rows of one loop apart.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliToolNaming.hpp>

namespace corvane {
namespace {

using namespace CliToolInventory;

// Words of two letters keep their form while longer ones get a capital, so "yt-dlp" gives "yt
// Dlp". A scope such as "@google/" is dropped, and a trailing "cli" or "mcp" is written in
// capitals when another word stands before it.
TEST(CliToolNamingTests, FriendlyNamesReadLikeProductNames) {
  struct Case {
    std::string input;
    std::string expected;
  };
  for (const auto& [input, expected] : std::vector<Case>{
           {"@anthropic-ai/claude-code", "Claude Code"},
           {"@google/gemini-cli", "Gemini CLI"},
           {"@openai/codex", "Codex"},
           {"gh", "gh"},
           {"yt-dlp", "yt Dlp"},
           {"npm", "Npm"},  // only noise: all words stay
           {"kimi-code", "Kimi Code"},
           {"opencode", "Opencode"},
           {"  notion_mcp.server \n", "Notion Mcp Server"},  // only the last word is a suffix
           {"node-ai-js", "Node ai js"},                     // nothing but noise: all stay
           {"mcp-gateway", "Mcp Gateway"},
           {"server-mcp", "Server MCP"},
           {"gateway", "Gateway"},  // a suffix word alone is no suffix
           {"ab-cli", "ab CLI"},
           {"@", "@"},  // no words: unchanged
           {"--", "--"},
           {"a//b/", "b"},
           {"ÉCOLE-cli", "École CLI"},
       }) {
    EXPECT_EQ(friendlyName(input), expected) << input;
  }
}

// A match in either the id or the display name is enough, in any letter case. "corvan" is one
// letter short of the product's name and stays unprotected.
TEST(CliToolNamingTests, TheProductsOwnToolsAreProtected) {
  struct Case {
    std::string packageId;
    std::string displayName;
    bool expected;
  };
  for (const auto& [packageId, displayName, expected] : std::vector<Case>{
           {"corvane", "", true},
           {"CORVANE-helper", "x", true},
           {"tool", "My Corvane Tool", true},
           {"zir.oruziru.rod.agent", "x", true},
           {"corvan", "corvan", false},
           {"gh", "gh", false},
       }) {
    EXPECT_EQ(isProtected(packageId, displayName), expected) << packageId << " / " << displayName;
  }
}

// The two filters are not opposites: "htop" and "llmx" are neither noisy nor interesting, so one
// result must not be derived from the other. A version after "@" does not hide the name, as
// "node@20" and "llm@2" show.
TEST(CliToolNamingTests, HomebrewFiltersKeepLibrariesOutAndToolsIn) {
  struct Case {
    std::string formula;
    bool noisy;
    bool interesting;
  };
  for (const auto& [formula, noisy, interesting] : std::vector<Case>{
           {"node@20", true, false},      {"libyaml", true, false},
           {"python@3.12", true, false},  {"openssl@3", true, false},
           {"git", true, false},          {"mysql@8.4", true, false},
           {"gh", false, true},           {"yt-dlp", false, true},
           {"GH", false, true},           {"ollama", false, true},
           {"llm", false, true},          {"llm-cli", false, true},
           {"llm@2", false, true},        {"x-llm", false, true},
           {"llmx", false, false},        // a short token matches only as a word
           {"mycodextool", false, true},  // a long one anywhere
           {"claude-squad", false, true}, {"cursor-agent", false, true},
           {"wget", true, false},         {"htop", false, false},
       }) {
    EXPECT_EQ(isNoisyBrewFormula(formula), noisy) << formula;
    EXPECT_EQ(isInterestingBrewFormula(formula), interesting) << formula;
  }
}

// The suffix must be a complete one from the list, so "tool-x86_64" stays whole. With two suffixes
// in a row the last is cut and the first remains.
TEST(CliToolNamingTests, CommandNamesLoseOneArchitectureSuffix) {
  struct Case {
    std::string fileName;
    std::string expected;
  };
  for (const auto& [fileName, expected] : std::vector<Case>{
           {"tool-x86_64-apple-darwin", "tool"},
           {"tool-aarch64-apple-darwin", "tool"},
           {"tool-arm64-apple-darwin", "tool"},
           {"tool-x86_64-unknown-linux-gnu", "tool"},
           {"tool-aarch64-unknown-linux-gnu", "tool"},
           {"-x86_64-unknown-linux-gnu", "-x86_64-unknown-linux-gnu"},  // nothing before it
           {"tool-x86_64-unknown-linux-gnu-x86_64-apple-darwin", "tool-x86_64-unknown-linux-gnu"},
           {"tool", "tool"},
           {"tool-x86_64", "tool-x86_64"},
       }) {
    EXPECT_EQ(standaloneCommandName(fileName), expected) << fileName;
  }
}

// A known gateway gets a fixed label whatever its last part is, so "ai.hermes.node" also becomes
// "Hermes Gateway". The Codex label keeps its remainder, "helper", and an unknown one comes back
// unchanged.
TEST(CliToolNamingTests, AgentNamesNameTheKnownGateways) {
  EXPECT_EQ(shortAgentName("ai.openclaw.gateway"), "OpenClaw Gateway");
  EXPECT_EQ(shortAgentName("ai.hermes.node"), "Hermes Gateway");
  EXPECT_EQ(shortAgentName("com.openai.codex.helper"), "Codex helper");
  EXPECT_EQ(shortAgentName("AI.OPENCLAW.gateway"), "AI.OPENCLAW.gateway");  // case-sensitive
  EXPECT_EQ(shortAgentName("com.ollama.server"), "com.ollama.server");
}

}  // namespace
}  // namespace corvane
