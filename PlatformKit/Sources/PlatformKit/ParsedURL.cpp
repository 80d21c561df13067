/*
 * Splits a URL into owned strings with libcurl's URL API: `parse` loads the text into a handle,
 * reads each component back through `part`, and gives nothing unless scheme, host and rewritten
 * URL are all there.
 */
#include <memory>

#include <curl/curl.h>

#include <PlatformKit/ParsedURL.hpp>

namespace corvane {
namespace {

struct UrlHandleDeleter {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
struct CurlTextDeleter {
  void operator()(char* text) const { curl_free(text); }
};

// Any curl error counts as an absent component, which is how a URL without a port or query ends up
// with empty optionals.
std::optional<std::string> part(CURLU* handle, CURLUPart which, unsigned int flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(handle, which, &raw, flags) != CURLUE_OK || raw == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<char, CurlTextDeleter> owned(raw);
  return std::string(raw);
}

}  // namespace

std::optional<ParsedURL> ParsedURL::parse(std::string_view text) {
  const std::unique_ptr<CURLU, UrlHandleDeleter> handle(curl_url());
  // curl reads up to the first null character, so text with an embedded one would be parsed only
  // in part.
  if (!handle || text.find('\0') != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string owned(text);
  // The flag admits schemes that this libcurl cannot transfer, so a result says nothing about
  // whether the scheme is usable.
  if (curl_url_set(handle.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) !=
      CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = part(handle.get(), CURLUPART_SCHEME);
  auto host = part(handle.get(), CURLUPART_HOST);
  auto whole = part(handle.get(), CURLUPART_URL);
  if (!scheme || !host || host->empty() || !whole) {
    return std::nullopt;
  }
  return ParsedURL{.scheme = std::move(*scheme),
                   .host = std::move(*host),
                   .text = std::move(*whole),
                   .path = part(handle.get(), CURLUPART_PATH).value_or("/"),
                   .port = part(handle.get(), CURLUPART_PORT),
                   .user = part(handle.get(), CURLUPART_USER),
                   .password = part(handle.get(), CURLUPART_PASSWORD),
                   .query = part(handle.get(), CURLUPART_QUERY),
                   .fragment = part(handle.get(), CURLUPART_FRAGMENT)};
}

}  // namespace corvane
