// Byte totals over AI tool resources that count nothing twice: a folder and what lies beneath it,
// one path listed twice, or one file reached by two paths. The page totals every selection with
// these, so they never touch the file system.
#pragma once

#include <cstdint>
#include <vector>

#include <CleanupKit/AITools/AIResource.hpp>

namespace corvane::AIResourceTotals {

// The resources sorted by their path components (each compared by the bytes of its canonically
// composed form, a prefix first, so a folder comes right before its contents; equal paths with
// more bytes first), without those nested under the last kept one, repeated paths and repeated
// identities. A path that passes the nesting test counts as seen even when its identity is then
// skipped.
[[nodiscard]] std::vector<AIResource> unique(const std::vector<AIResource>& resources);

// The bytes of `unique(resources)`, saturating at the largest 64-bit value.
[[nodiscard]] std::uint64_t bytes(const std::vector<AIResource>& resources);

}  // namespace corvane::AIResourceTotals
