/*
 * Fills a temporary home folder with conversation files of three tools until a wanted number of
 * directory entries is reached, and removes it on destruction. The constructor keeps its own count
 * of the entries a scan would list, while write creates the files and counts them separately,
 * since entries and files do not match one to one.
 */
#include "ConversationStores.hpp"

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <stdlib.h>

namespace corvane::bench {
namespace {

// Zero-padded decimal of at least `width` digits.
std::string padded(std::int64_t number, std::size_t width) {
  // The sizes are compared first because the subtraction is unsigned and would wrap. 7 at width 2
  // gives 07, and 340 keeps its three digits.
  const std::string digits = std::to_string(number);
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

std::string uuid(std::int64_t number) {
  return "0190a3b2-7c4d-4e8f-9a0b-" + padded(number, 12);
}

std::string twoDigits(std::int64_t number) {
  return padded(number, 2);
}

}  // namespace

ConversationStores::ConversationStores(std::int64_t entries) {
  char pattern[] = "/tmp/conversation-stores-XXXXXX";
  // mkdtemp writes the chosen name into `pattern`, which is why that is a local array and is
  // copied to root_ only afterwards.
  if (::mkdtemp(pattern) == nullptr) {
    throw std::runtime_error("no temporary folder");
  }
  root_ = pattern;
  home_ = root_ + "/home";
  // Folders already listed by the scan, so a new one costs the entry that names it.
  std::set<std::string> folders;
  std::int64_t listed = 0;
  const auto enter = [&](const std::string& folder) {
    if (folders.insert(folder).second) {
      ++listed;
    }
  };
  for (std::int64_t session = 0; listed < entries; ++session) {
    const std::string id = uuid(session);
    const std::int64_t left = entries - listed;
    // Four Codex sessions, then one of Claude Code, then one of Kimi; only Codex fills the end.
    const std::int64_t turn = left < 4 ? 0 : session % 6;
    if (turn < 4) {
      // 336 is 12 months of 28 days, so the dates are valid in every month and start over after
      // the last one. Session 30 is day 30, which gives 02/03.
      const std::int64_t day = session % 336;
      const std::string month = twoDigits(1 + day / 28);
      const std::string date = month + "/" + twoDigits(1 + day % 28);
      enter("2025");
      enter("2025/" + month);
      enter("2025/" + date);
      write(".codex/sessions/2025/" + date + "/rollout-2025-" + month + "-01T10-00-00-" + id +
            ".jsonl");
      ++listed;
      // A resumed session gets a second file with the same id under the next day. That can cost
      // three more entries (month, day and file), so it is left out near the end.
      if (session % 10 == 0 && left > 8) {
        const std::int64_t next = (day + 1) % 336;
        const std::string nextDate = twoDigits(1 + next / 28) + "/" + twoDigits(1 + next % 28);
        enter("2025/" + twoDigits(1 + next / 28));
        enter("2025/" + nextDate);
        write(".codex/sessions/2025/" + nextDate + "/rollout-2025-resumed-" + id + ".jsonl");
        ++listed;
      }
    } else if (turn == 4) {
      const std::string project = "-home-user-project" + std::to_string(session % 40);
      enter("claude/" + project);
      write(".claude/projects/" + project + "/" + id + ".jsonl");
      ++listed;
      if (session % 3 == 0) {
        write(".claude/projects/" + project + "/" + id + "/subagents/agent-a" +
              std::to_string(session) + ".jsonl");
        listed += 2;
      }
    } else {
      const std::string workspace = "ws" + std::to_string(session % 40);
      enter("kimi/" + workspace);
      write(".kimi/sessions/" + workspace + "/session_" + id + "/context.jsonl");
      write(".kimi/sessions/" + workspace + "/session_" + id + "/wire.jsonl");
      ++listed;
    }
    ++sessions_;
  }
}

ConversationStores::~ConversationStores() {
  // Given an error code, remove_all reports a file system error there instead of throwing, which a
  // destructor must not do.
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void ConversationStores::write(const std::string& relative) {
  const std::filesystem::path path = home_ + "/" + relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << "{\"type\":\"message\",\"text\":\"hello\"}\n";
  ++files_;
}

}  // namespace corvane::bench
