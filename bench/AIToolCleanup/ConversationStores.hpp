// A home folder whose conversation stores hold a given number of directory entries as the
// conversation scan counts them, built in a fresh folder under /tmp and removed with the object:
// Codex rollouts in dated folders (some sessions resumed on a second day), Claude Code projects
// (some sessions with a subagent) and Kimi workspaces, about two thirds of the sessions Codex's.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::bench {

class ConversationStores {
 public:
  explicit ConversationStores(std::int64_t entries);
  ~ConversationStores();
  ConversationStores(const ConversationStores&) = delete;
  ConversationStores& operator=(const ConversationStores&) = delete;

  [[nodiscard]] const std::string& home() const { return home_; }
  [[nodiscard]] std::int64_t sessions() const { return sessions_; }
  [[nodiscard]] std::int64_t files() const { return files_; }

 private:
  void write(const std::string& relative);

  std::string root_;
  std::string home_;
  std::int64_t sessions_ = 0;
  std::int64_t files_ = 0;
};

}  // namespace corvane::bench
