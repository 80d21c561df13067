// The local endpoint rules: operation URLs, model name matching and validation, the server's
// records and the redirect rule.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Services/AI/LocalModels/OllamaEndpoint.hpp"

namespace corvane {
namespace {

// One trailing "/v1" is removed and "/api/" plus the operation is added, so "/v1/v1" leaves
// "/v1/api/tags". A missing scheme becomes http, and a bare "::1" gets its brackets. Queries,
// fragments, user info, schemes other than http and https, and hosts that merely begin with a
// loopback address are refused.
TEST(OllamaEndpointTests, BuildsOperationURLsOnlyForPlainLoopbackBases) {
  struct Case {
    const char* base;
    const char* path;
    const char* expected;  // nullptr: refused with `endpoint`
  };
  const Case cases[] = {
      {"http://127.0.0.1:11434/v1", "tags", "http://127.0.0.1:11434/api/tags"},
      {"http://127.0.0.1:11434/v1/", "tags", "http://127.0.0.1:11434/api/tags"},
      {"http://127.0.0.1:11434", "tags", "http://127.0.0.1:11434/api/tags"},
      {"  127.0.0.1:11434/v1 \n", "tags", "http://127.0.0.1:11434/api/tags"},
      {"http://localhost:11434/proxy/v1", "pull", "http://localhost:11434/proxy/api/pull"},
      {"http://localhost:11434/v1/v1", "tags", "http://localhost:11434/v1/api/tags"},
      {"http://127.0.0.1:11434/proxy", "tags", "http://127.0.0.1:11434/proxy/api/tags"},
      {"http://[::1]:11434/v1", "tags", "http://[::1]:11434/api/tags"},
      {"::1", "tags", "http://[::1]/api/tags"},
      {"HTTPS://127.0.0.1:11434", "tags", "https://127.0.0.1:11434/api/tags"},
      {"http://localhost/v1", "tags", "http://localhost/api/tags"},
      {"http://127.0.0.1:11434/v1?a=1", "tags", nullptr},
      {"http://127.0.0.1:11434/v1#top", "tags", nullptr},
      {"http://me@127.0.0.1:11434/v1", "tags", nullptr},
      {"http://me:pw@127.0.0.1:11434/v1", "tags", nullptr},
      {"ftp://127.0.0.1:11434", "tags", nullptr},
      {"http://192.168.1.2:11434/v1", "tags", nullptr},
      {"http://127.0.0.1.example.com/v1", "tags", nullptr},
      {"", "tags", nullptr},
      {"   ", "tags", nullptr},
  };
  for (const Case& entry : cases) {
    const auto url = OllamaEndpoint::apiURL(entry.base, entry.path);
    if (entry.expected == nullptr) {
      // The URL is read for the message only if the assertion fails, which is exactly when there
      // is a value to read.
      ASSERT_FALSE(url.hasValue()) << entry.base << " gave " << *url;
      EXPECT_EQ(url.error(), OllamaModelFailure::of(OllamaModelFailure::Kind::endpoint));
    } else {
      // Must stop the test on an error, since the next line reads the value.
      ASSERT_TRUE(url.hasValue()) << entry.base;
      EXPECT_EQ(*url, entry.expected) << entry.base;
    }
  }
}

// A name without a tag means the tag "latest", so "llama3" equals "llama3:latest" but "qwen3.5" is
// not "qwen3.5:2b". Unicode forms are unified, while letter case still separates names.
TEST(OllamaEndpointTests, MatchesNamesByTagSpacesAndComposedFormWithCase) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"llama3", "llama3:latest", true},
      {"  qwen3.5:2b\n", "qwen3.5:2b", true},
      {"Qwen3.5:2b", "qwen3.5:2b", false},
      {"qwen3.5:2b", "qwen3.5:4b", false},
      {"qwen3.5", "qwen3.5:2b", false},
      // "é" composed and decomposed are the same name.
      {"caf\xC3\xA9:1b", "cafe\xCC\x81:1b", true},
      {"caf\xC3\xA9", "CAF\xC3\x89", false},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(OllamaEndpoint::matches(entry.a, entry.b), entry.same) << entry.a << " / " << entry.b;
  }
}

// The limit is 200 characters as a reader sees them, not bytes or scalars. Both long names below
// take 600 bytes and still pass, and one more letter makes either too long.
TEST(OllamaEndpointTests, ValidNamesAreShortAlphanumericAndStayInsideTheStore) {
  std::string cjk200;
  for (int i = 0; i < 200; ++i) {
    cjk200 += "\xE6\xA8\xA1";  // 模
  }
  // 200 characters made of 400 scalars: a letter and a combining mark each.
  std::string combining200;
  for (int i = 0; i < 200; ++i) {
    combining200 += "e\xCC\x81";
  }
  struct Case {
    std::string name;
    bool valid;
  };
  // Letters outside ASCII are accepted, and so are a slash, dot, colon, hyphen or underscore
  // inside the name. A leading slash, a ".." part, blanks, a semicolon and bytes that are not
  // valid UTF-8 are refused.
  const std::vector<Case> cases = {
      {"qwen3.5:2b", true},
      {"team/model-x:Q4_K_M", true},
      {"\xE9\x80\x9A\xE4\xB9\x89:7b", true},
      {cjk200, true},
      {cjk200 + "x", false},
      {combining200, true},
      {combining200 + "a", false},
      {std::string(200, 'a'), true},
      {std::string(201, 'a'), false},
      {"", false},
      {"/models/x", false},
      {"a/../b", false},
      {"a b", false},
      {"a\tb", false},
      {"name;rm", false},
      {"a\xFF", false},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(OllamaEndpoint::validModelName(entry.name), entry.valid) << entry.name;
  }
}

// The host decides: port and path are free, and both http and https pass. An address in the local
// network is refused like a public host, and so is text that can't be parsed as a URL.
TEST(OllamaEndpointTests, FollowsRedirectsOnlyToLoopbackHosts) {
  EXPECT_TRUE(OllamaEndpoint::isAllowedRedirect("http://127.0.0.1:11434/api/tags"));
  EXPECT_TRUE(OllamaEndpoint::isAllowedRedirect("http://localhost/x"));
  EXPECT_TRUE(OllamaEndpoint::isAllowedRedirect("https://[::1]:8/x"));
  EXPECT_FALSE(OllamaEndpoint::isAllowedRedirect("http://example.com/api/tags"));
  EXPECT_FALSE(OllamaEndpoint::isAllowedRedirect("http://192.168.1.2/"));
  EXPECT_FALSE(OllamaEndpoint::isAllowedRedirect("not a url"));
}

// Unknown fields are ignored, and a null or absent size becomes no size. The model list and each
// name are required.
TEST(OllamaEndpointTests, DecodesTagsStrictly) {
  using Models = std::vector<OllamaInstalledModel>;
  const auto tags = OllamaEndpoint::decodeTags(
      R"({"models":[{"name":"a:1b","size":3000000000,"digest":"x"},{"name":"b","size":null},)"
      R"({"name":"c"}],"extra":1})");
  ASSERT_TRUE(tags);
  EXPECT_EQ(*tags, (Models{{"a:1b", 3000000000}, {"b", std::nullopt}, {"c", std::nullopt}}));
  // An empty list is a successful answer with no models, which differs from the failed decoding
  // below.
  EXPECT_EQ(OllamaEndpoint::decodeTags(R"({"models":[]})"), Models{});
  // One bad entry or a field of the wrong type rejects the whole reply: a size of "1" as text is
  // not converted to a number.
  for (const char* broken : {R"({"models":[{"size":1}]})", R"({"models":[{"name":7}]})",
                             R"({"models":[{"name":"a","size":"1"}]})", R"({"models":null})",
                             R"({})", R"([])", "garbage", R"({"models":["a"]})"}) {
    EXPECT_FALSE(OllamaEndpoint::decodeTags(broken)) << broken;
  }
}

// Each field of a progress line may be missing, so "{}" decodes to an empty update, whereas a tag
// reply without its list fails. A null error counts as no error.
TEST(OllamaEndpointTests, DecodesPullLinesStrictly) {
  EXPECT_EQ(OllamaEndpoint::decodeUpdate("{}"), OllamaPullUpdate{});
  EXPECT_EQ(OllamaEndpoint::decodeUpdate(
                R"({"status":"pulling","total":10,"completed":4,"error":null,"digest":"d"})"),
            (OllamaPullUpdate{"pulling", 10, 4, std::nullopt}));
  // Numbers must be whole and not quoted. The last sample is an ordinary literal, not a raw one,
  // so that \xFF becomes a real invalid byte inside the JSON text.
  for (const char* broken :
       {"", "null", "[]", "garbage", R"({"total":"10"})", R"({"completed":1.5})",
        R"({"error":false})", "{\"status\":\"\xFF\"}"}) {
    EXPECT_FALSE(OllamaEndpoint::decodeUpdate(broken)) << broken;
  }
}

}  // namespace
}  // namespace corvane
