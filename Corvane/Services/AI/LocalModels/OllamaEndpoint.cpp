/*
 * Builds API addresses from a configured base, judges model names and decodes the server's JSON
 * replies. The functions keep no state, and bad input comes back as an empty optional, false or an
 * endpoint failure rather than as an exception from the JSON parser. The decoders are strict: they
 * read through `JsonFields` and reject the whole text if a member they read has the wrong type.
 * Name comparison goes through one canonical form, so callers should use `matches` instead of
 * comparing strings.
 */
#include "Services/AI/LocalModels/OllamaEndpoint.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <PlatformKit/ParsedURL.hpp>
#include <PlatformKit/Text.hpp>

#include "Services/AI/AIEndpointPolicy.hpp"
#include "Services/AI/JsonFields.hpp"

namespace corvane::OllamaEndpoint {
namespace {

std::string_view trimmingSlashes(std::string_view text) {
  while (!text.empty() && text.front() == '/') {
    text.remove_prefix(1);
  }
  while (!text.empty() && text.back() == '/') {
    text.remove_suffix(1);
  }
  return text;
}

// A name without a tag means the "latest" one. Composing the characters makes names equal that
// look the same but are encoded differently.
std::string canonical(std::string_view name) {
  std::string trimmed = Text::trimmingWhitespaceAndNewlines(name);
  if (trimmed.find(':') == std::string::npos) {
    trimmed += ":latest";
  }
  return Text::canonicallyComposed(trimmed);
}

std::optional<nlohmann::json> parsedObject(std::string_view text) {
  // The last argument turns exceptions off; broken text yields a discarded value, which the next
  // test catches.
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Expected<std::string, OllamaModelFailure> apiURL(std::string_view base, std::string_view path) {
  const auto refused = Unexpected(OllamaModelFailure::of(OllamaModelFailure::Kind::endpoint));
  const std::string text = AIEndpointPolicy::normalizedBaseURLString(base).value_or(
      Text::trimmingWhitespaceAndNewlines(base));
  const std::optional<ParsedURL> url = ParsedURL::parse(text);
  // Only scheme, host, port and path go into the rebuilt address, so a base with credentials, a
  // query or a fragment is refused rather than silently shortened.
  if (!url || (url->scheme != "http" && url->scheme != "https") ||
      !AIEndpointPolicy::isLoopbackHost(url->host) || url->user || url->password || url->query ||
      url->fragment) {
    return refused;
  }
  std::string_view basePath = trimmingSlashes(url->path);
  // Drops a final "v1" segment, since the API path hangs beside it: "/v1/" with "tags" gives
  // "/api/tags", and "/proxy/v1" gives "/proxy/api/tags". The slash in the second test keeps a
  // segment such as "rev1" whole.
  if (basePath == "v1") {
    basePath = {};
  } else if (basePath.ends_with("/v1")) {
    basePath.remove_suffix(3);
  }
  std::string newPath;
  for (const std::string_view item : {basePath, std::string_view("api"), path}) {
    // Skipping empty parts avoids a double slash when the base has no path.
    if (!item.empty()) {
      newPath += "/";
      newPath += item;
    }
  }
  const std::string rebuilt =
      url->scheme + "://" + url->host + (url->port ? ":" + *url->port : "") + newPath;
  const std::optional<ParsedURL> result = ParsedURL::parse(rebuilt);
  if (!result) {
    return refused;
  }
  return result->text;
}

bool matches(std::string_view a, std::string_view b) {
  return canonical(a) == canonical(b);
}

bool validModelName(std::string_view name) {
  // The slash and the full stop are allowed characters further down, so a leading slash and ".."
  // have to be ruled out here.
  if (name.empty() || name.starts_with('/') || name.find("..") != std::string_view::npos) {
    return false;
  }
  const std::optional<std::u32string> scalars = Text::scalars(name);
  if (!scalars || Text::characterCount(name) > 200) {
    return false;
  }
  return std::all_of(scalars->begin(), scalars->end(), [](char32_t scalar) {
    return Text::isAlphanumeric(scalar) ||
           std::u32string_view(U"-_.:/").find(scalar) != std::u32string_view::npos;
  });
}

bool isAllowedRedirect(std::string_view nextURL) {
  const std::optional<ParsedURL> url = ParsedURL::parse(nextURL);
  return url && AIEndpointPolicy::isLoopbackHost(url->host);
}

std::optional<std::vector<OllamaInstalledModel>> decodeTags(std::string_view body) {
  const std::optional<nlohmann::json> object = parsedObject(body);
  if (!object) {
    return std::nullopt;
  }
  JsonFields fields(*object);
  const nlohmann::json* entries = fields.array("models");
  // An empty "models" array passes and gives an empty list; a missing or null one is a failure.
  // Callers can thus tell "nothing installed" from an unusable reply.
  if (entries == nullptr || !fields.isValid()) {
    return std::nullopt;
  }
  std::vector<OllamaInstalledModel> models;
  for (const nlohmann::json& entry : *entries) {
    if (!entry.is_object()) {
      return std::nullopt;
    }
    JsonFields model(entry);
    std::optional<std::string> name = model.text("name");
    std::optional<std::int64_t> size = model.integer("size");
    // The name is required, the size is not: an absent size stays empty, but one given as text
    // fails the entry and with it the whole list.
    if (!name || !model.isValid()) {
      return std::nullopt;
    }
    models.push_back({std::move(*name), size});
  }
  return models;
}

std::optional<OllamaPullUpdate> decodeUpdate(std::string_view line) {
  if (!Text::isValidUTF8(line)) {
    return std::nullopt;
  }
  const std::optional<nlohmann::json> object = parsedObject(line);
  if (!object) {
    return std::nullopt;
  }
  JsonFields fields(*object);
  OllamaPullUpdate update{.status = fields.text("status"),
                          .total = fields.integer("total"),
                          .completed = fields.integer("completed"),
                          .error = fields.text("error")};
  // Has to follow all four reads, as each may clear the flag. Absent members are fine, so "{}"
  // decodes to an update with nothing set.
  if (!fields.isValid()) {
    return std::nullopt;
  }
  return update;
}

}  // namespace corvane::OllamaEndpoint
