// A scan-time memory of resolved paths (with the lstat answers and component walks they were found
// by) and of the tables that the path gate and the in-use guards prepare from them. A scan asks the
// gate and the guards about thousands of entries, and every question would resolve and prepare the
// same fixed tables of folders again; while a memo lives on a thread, `PathGate::normalize` on that
// thread answers each path it has resolved before from memory, and a table prepared for the same
// home and machine is reused. Only scans hold one: what they find is judged again, against the disk
// as it is then, before anything is moved, so executors and the preview index never run inside a
// memo.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <sys/types.h>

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

  // What realpath answered for `lexical` (nothing inside: it failed), if it was asked.
  [[nodiscard]] std::optional<std::optional<std::string>> findReal(std::string_view lexical) const;
  void rememberReal(std::string lexical, std::optional<std::string> real);

  // What lstat answered for `path`: the error it failed with (0: none), the entry's mode and its
  // owner.
  struct Status {
    int error = 0;
    unsigned mode = 0;
    uid_t owner = 0;
  };
  [[nodiscard]] std::optional<Status> findStatus(std::string_view path) const;
  void rememberStatus(std::string path, Status status);

  // lstat's answer for `path`: while `memo` (may be null) lives the disk is asked once per path,
  // else on every call.
  [[nodiscard]] static Status linkStatus(const std::string& path, PathResolutionMemo* memo);
  // The same with the calling thread's memo, for the questions of a scan step about entries the
  // gate has looked at (or will).
  [[nodiscard]] static Status linkStatus(const std::string& path);

  // Where the walk of a missing path, one component at a time, stands after `lexical`: the path
  // it reached and whether that could still be reached.
  struct Walk {
    std::string reached;
    bool reachable = true;
  };
  [[nodiscard]] std::optional<Walk> findWalk(std::string_view lexical) const;
  void rememberWalk(std::string lexical, Walk walk);

  // The key of a table of `kind` made from `parts`: each part follows a NUL, which no path holds.
  [[nodiscard]] static std::string preparedKey(std::string_view kind,
                                               std::initializer_list<std::string_view> parts);
  // The table of type T that `build` prepares for `key` (which names what the table is made
  // from, see `preparedKey`): the calling thread's memo keeps the first one it prepares under that
  // key and gives it again; without a memo every call prepares a new one.
  template <typename T, typename Build>
  [[nodiscard]] static std::shared_ptr<const T> prepared(const std::string& key, Build build) {
    PathResolutionMemo* memo = current();
    if (memo == nullptr) {
      return std::make_shared<const T>(build());
    }
    std::shared_ptr<const void>& slot = memo->prepared_[key];
    if (!slot) {
      slot = std::make_shared<const T>(build());
    }
    return std::static_pointer_cast<const T>(slot);
  }

 private:
  PathResolutionMemo* outer_;
  // Looked up by view: the gates ask about the same paths many times per item, and a lookup
  // need not copy the text.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>{}(text);
    }
  };
  template <typename T>
  using ByPath = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

  template <typename T>
  static std::optional<T> lookup(const ByPath<T>& entries, std::string_view path) {
    const auto found = entries.find(path);
    return found == entries.end() ? std::nullopt : std::optional<T>(found->second);
  }

  ByPath<std::string> resolved_;
  ByPath<std::optional<std::string>> real_;
  ByPath<Walk> walks_;
  ByPath<Status> statuses_;
  // Keys begin with the kind of table, so tables of different types never share one.
  std::map<std::string, std::shared_ptr<const void>> prepared_;
};

}  // namespace corvane
