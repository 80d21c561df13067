// The name rules of the conversation stores: each a pure function of one file or folder name.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::AIConversationInventory::Detail {

// 36 characters in the 8-4-4-4-12 hexadecimal form, either letter case.
[[nodiscard]] bool uuid(std::string_view text);

// Exactly `count` bytes, each an ASCII digit; no range check ("13" is a month).
[[nodiscard]] bool digits(std::string_view text, std::size_t count);

// 1 to 128 bytes, each an ASCII letter or digit, "_" or "-".
[[nodiscard]] bool safeToken(std::string_view text);

// The UUID before "." and the first of `extensions` that the name ends with and that leaves a
// UUID; nothing otherwise.
[[nodiscard]] std::optional<std::string> transcriptID(
    std::string_view name, std::initializer_list<std::string_view> extensions);

// The UUID of a rollout file ("rollout-" … "-" UUID, ".jsonl" or ".jsonl.zst"), letter case as
// written; the stem must have at least 44 characters, so "rollout-" directly followed by the
// UUID qualifies.
[[nodiscard]] std::optional<std::string> rolloutID(std::string_view name);

}  // namespace corvane::AIConversationInventory::Detail
