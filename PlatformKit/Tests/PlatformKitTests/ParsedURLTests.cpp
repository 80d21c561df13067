#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/ParsedURL.hpp>

namespace corvane {
namespace {

TEST(ParsedURLTests, ReportsTheHostThatARequestContacts) {
  struct Case {
    const char* text;
    std::optional<ParsedURL> expected;
  };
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
    EXPECT_EQ(ParsedURL::parse(entry.text), entry.expected) << entry.text;
  }
}

}  // namespace
}  // namespace corvane
