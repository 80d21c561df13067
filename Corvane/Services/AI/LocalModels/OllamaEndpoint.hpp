// The rules every part of the local model runtime shares: how the configured local endpoint
// becomes the URL of one server operation, when two model names denote the same model, which
// names a user may type, the records the server answers with, and where a redirect may lead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Expected.hpp>

#include "Services/AI/LocalModels/OllamaModelFailure.hpp"

namespace corvane {

// One installed model as the server lists it.
struct OllamaInstalledModel {
  std::string name;
  // Bytes as the server reports them; absent when it reports none.
  std::optional<std::int64_t> size;

  [[nodiscard]] const std::string& id() const { return name; }
  bool operator==(const OllamaInstalledModel&) const = default;
};

// One line of a pull stream; every member optional.
struct OllamaPullUpdate {
  std::optional<std::string> status;
  std::optional<std::int64_t> total;
  std::optional<std::int64_t> completed;
  std::optional<std::string> error;

  bool operator==(const OllamaPullUpdate&) const = default;
};

namespace OllamaEndpoint {

// The URL of the server operation `path` ("tags", "pull") under the configured base: an http(s)
// loopback address without user, password, query or fragment; one trailing "v1" of its path is
// dropped and "api/<path>" added. Every unusable base is `endpoint`.
[[nodiscard]] Expected<std::string, OllamaModelFailure> apiURL(std::string_view base,
                                                               std::string_view path);

// Two names denote the same model: both trimmed, a name without a tag taken as ":latest", then
// compared in composed form with letter case.
[[nodiscard]] bool matches(std::string_view a, std::string_view b);

// A name a user may type (callers trim it first): 1 to 200 characters of letters, marks,
// digits and "-_.:/", not starting with "/" and without "..".
[[nodiscard]] bool validModelName(std::string_view name);

// The redirect rule of the model manager's requests: only to a loopback host.
[[nodiscard]] bool isAllowedRedirect(std::string_view nextURL);

// The list answer: an object whose "models" is an array of {"name": text, "size": integer}.
// Nothing when any of it is missing or of the wrong type.
[[nodiscard]] std::optional<std::vector<OllamaInstalledModel>> decodeTags(std::string_view body);
// One pull line: a JSON object; nothing when it is not one or a member has the wrong type.
[[nodiscard]] std::optional<OllamaPullUpdate> decodeUpdate(std::string_view line);

}  // namespace OllamaEndpoint
}  // namespace corvane
