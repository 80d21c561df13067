// A fixture home with a local model store built by the test: manifests under
// "registry.ollama.ai/library/<model>/<tag>" and blob files of the declared sizes, an environment
// that the test fills and a clock that stands still.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <CleanupKit/AITools/AIOllamaInventory.hpp>
#include <CleanupKit/AITools/Detail/AIOllamaGraph.hpp>
#include <PlatformKit/Sha256.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// A distinct well-formed digest per number.
inline std::string digest(int number) {
  return "sha256:" + Sha256::hexDigest("blob " + std::to_string(number));
}

struct Layer {
  std::string digest;
  std::uint64_t size = 0;
};

// A version 2 manifest document with `config` and `layers`.
inline std::string manifestDocument(const Layer& config, const std::vector<Layer>& layers) {
  const auto descriptor = [](const Layer& layer) {
    return R"({"mediaType":"application/vnd.ollama.image.model","digest":")" + layer.digest +
           R"(","size":)" + std::to_string(layer.size) + "}";
  };
  std::string text =
      R"({"schemaVersion":2,"mediaType":"application/vnd.docker.distribution.manifest.v2+json",)"
      R"("config":)" +
      descriptor(config) + R"(,"layers":[)";
  for (std::size_t index = 0; index < layers.size(); ++index) {
    text += (index == 0 ? "" : ",") + descriptor(layers[index]);
  }
  return text + "]}";
}

class OllamaStore {
 public:
  OllamaStore() : home(root.makeFolder("home")) {
    root.makeFolder("home/.ollama/models/manifests");
    root.makeFolder("home/.ollama/models/blobs");
  }

  [[nodiscard]] std::string storeRoot() const { return home + "/.ollama/models"; }
  [[nodiscard]] std::string manifestPath(const std::string& model, const std::string& tag) const {
    return storeRoot() + "/manifests/registry.ollama.ai/library/" + model + "/" + tag;
  }
  [[nodiscard]] std::string blobPath(const std::string& digestText) const {
    return AIOllamaInventory::Detail::blobPath(storeRoot(), digestText);
  }

  // A blob file of `size` bytes for `digestText`.
  std::string blob(const std::string& digestText, std::size_t size) const {
    return root.writeFile(relative(blobPath(digestText)), std::string(size, 'b'));
  }

  // A manifest file with the given text at the path below "manifests".
  std::string manifestAt(const std::string& below, const std::string& text) const {
    return root.writeFile("home/.ollama/models/manifests/" + below, text);
  }

  // A model tag whose layers all get blob files of their declared sizes.
  std::string model(const std::string& model, const std::string& tag,
                    const std::vector<Layer>& layers) const {
    for (const Layer& layer : layers) {
      blob(layer.digest, layer.size);
    }
    const std::vector<Layer> rest(layers.begin() + 1, layers.end());
    return manifestAt("registry.ollama.ai/library/" + model + "/" + tag,
                      manifestDocument(layers.front(), rest));
  }

  [[nodiscard]] AIOllamaInventory::Settings settings() const {
    return AIOllamaInventory::Settings{[this](std::string_view name) -> std::optional<std::string> {
                                         const auto found = environment.find(std::string(name));
                                         return found == environment.end()
                                                    ? std::nullopt
                                                    : std::optional<std::string>(found->second);
                                       },
                                       clock};
  }

  [[nodiscard]] AIOllamaInventory::Detail::Graph read(
      const AIOllamaInventory::Budget& budget = {}, const std::set<std::string>& excluding = {},
      const std::function<bool()>& isCancelled = {}) const {
    return AIOllamaInventory::Detail::readGraph(home, budget, excluding, {}, isCancelled, *clock);
  }

  [[nodiscard]] AICleanupInventory scan() const {
    return AIOllamaInventory::scan(home, now, {}, settings());
  }

  [[nodiscard]] bool validate(const AICleanupCandidate& candidate,
                              const std::set<std::string>& moved = {}) const {
    return AIOllamaInventory::validateModel(candidate, home, moved, settings());
  }

  TemporaryDirectory root;
  std::string home;
  std::map<std::string, std::string> environment;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  Clock::WallTime now = Clock::WallTime(std::chrono::seconds(1'750'000'000));

 private:
  [[nodiscard]] std::string relative(const std::string& path) const {
    return path.substr(root.path().size() + 1);
  }
};

}  // namespace corvane::testing
