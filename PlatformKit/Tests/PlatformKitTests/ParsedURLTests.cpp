/*
 * Checks what ParsedURL::parse reports about a URL. The first test compares scheme, host and
 * normalized text with a table in which nullopt means that the text is refused; the second looks
 * at the optional components and at their absence.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/ParsedURL.hpp>

namespace corvane {
namespace {

// The three parts that every parse reports.
struct Parts {
  std::string scheme;
  std::string host;
  std::string text;
  // Lets EXPECT_EQ compare two optional Parts.
  friend bool operator==(const Parts& left, const Parts& right) {
    return left.scheme == right.scheme && left.host == right.host && left.text == right.text;
  }
};

TEST(ParsedURLTests, ReportsTheHostThatARequestContacts) {
  using ParsedURL = Parts;
  struct Case {
    const char* text;
    std::optional<Parts> expected;
  };
  // The scheme is lowercased while the host keeps its case. In 0x7f.1 the first part is 127 and
  // the last fills the remaining three bytes, giving 127.0.0.1. Text without a scheme and host is
  // refused.
  const Case cases[] = {
      {"http://localhost:11434/v1", ParsedURL{"http", "localhost", "http://localhost:11434/v1"}},
      {"HTTPS://Host.example/v1", ParsedURL{"https", "Host.example", "https://Host.example/v1"}},
      // Numeric IPv4 shorthands are what the client would connect to.
      {"http://127.1/v1", ParsedURL{"http", "127.0.0.1", "http://127.0.0.1/v1"}},
      {"http://0x7f.1:8/", ParsedURL{"http", "127.0.0.1", "http://127.0.0.1:8/"}},
      {"http://[fd12::1]:8080", ParsedURL{"http", "[fd12::1]", "http://[fd12::1]:8080/"}},
      {"http://user@host:8080/x", ParsedURL{"http", "host", "http://user@host:8080/x"}},
      {"localhost:11434", std::nullopt},
      {"http://", std::nullopt},
      {"http://exa mple.com", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& entry : cases) {
    // Needs the full name, since ParsedURL alone means Parts inside this test.
    const auto parsed = corvane::ParsedURL::parse(entry.text);
    const auto seen = parsed
                          ? std::optional<Parts>(Parts{parsed->scheme, parsed->host, parsed->text})
                          : std::nullopt;
    EXPECT_EQ(seen, entry.expected) << entry.text;
  }
}

TEST(ParsedURLTests, ReportsOnlyTheComponentsThatTheURLNames) {
  const auto full = ParsedURL::parse("http://me:secret@[::1]:8080/a/./b/../c?x=1#top");
  ASSERT_TRUE(full);
  // Dot segments are resolved: "." vanishes and ".." takes "b" with it.
  EXPECT_EQ(full->path, "/a/c");
  EXPECT_EQ(full->port, "8080");
  EXPECT_EQ(full->user, "me");
  EXPECT_EQ(full->password, "secret");
  EXPECT_EQ(full->query, "x=1");
  EXPECT_EQ(full->fragment, "top");

  const auto bare = ParsedURL::parse("https://localhost");
  ASSERT_TRUE(bare);
  // An empty path is reported as "/", unlike the other components, which stay without a value.
  EXPECT_EQ(bare->path, "/");
  EXPECT_EQ(bare->port, std::nullopt);  // the scheme's default is not "given"
  EXPECT_EQ(bare->user, std::nullopt);
  EXPECT_EQ(bare->password, std::nullopt);
  EXPECT_EQ(bare->query, std::nullopt);
  EXPECT_EQ(bare->fragment, std::nullopt);
}

}  // namespace
}  // namespace corvane
