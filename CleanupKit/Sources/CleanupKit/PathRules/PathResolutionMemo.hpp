// A scan-time memory of resolved paths. A scan asks the path gate about thousands of entries, and
// every question resolves the gate's fixed tables of folders again; while a memo lives on a
// thread, `PathGate::normalize` on that thread answers each path it has resolved before from
// memory. Only scans hold one: what they find is judged again, against the disk as it is then,
// before anything is moved, so executors and the preview index never run inside a memo.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace corvane {

class PathResolutionMemo {
 public:
  // Becomes the memo of the calling thread until destroyed; memos nest, the inner one wins.
  PathResolutionMemo();
  ~PathResolutionMemo();
  PathResolutionMemo(const PathResolutionMemo&) = delete;
  PathResolutionMemo& operator=(const PathResolutionMemo&) = delete;

  // The memo of the calling thread, if one lives.
  [[nodiscard]] static PathResolutionMemo* current();

  [[nodiscard]] std::optional<std::string> find(std::string_view lexical) const;
  void remember(std::string lexical, std::string resolved);

 private:
  PathResolutionMemo* outer_;
  std::unordered_map<std::string, std::string> resolved_;
};

}  // namespace corvane
