// Byte counts as people read them. File style counts 1,000 bytes to the kilobyte, as file
// browsers show sizes; memory style counts 1,024. Kilobytes are whole, megabytes carry up to one
// decimal and larger units up to two, without trailing zeros: "Zero KB", "1 byte", "999 bytes",
// "12 KB", "1.5 MB", "1.23 GB". The words are English or Simplified Chinese ("零 KB",
// "999 字节"); the unit symbols are the same in both.
#pragma once

#include <cstdint>
#include <string>

namespace corvane::ByteCountFormatter {

enum class CountStyle { file, memory };
enum class Language { english, simplifiedChinese };

[[nodiscard]] std::string string(std::int64_t bytes, CountStyle style,
                                 Language language = Language::english);

// The same for an unsigned count, which is clamped to the largest signed 64-bit value first.
[[nodiscard]] std::string clampedString(std::uint64_t bytes, CountStyle style,
                                        Language language = Language::english);

}  // namespace corvane::ByteCountFormatter
