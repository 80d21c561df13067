// Lexical path texts: tidying, splitting and joining without touching the file system.
// Every engine compares paths in these forms, so the rules here are the rules everywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvane::Path {

// The absolute, standardised form: a relative path is taken against the working directory;
// empty, "." and ".." parts are resolved; no trailing "/". "/.." is "/". The empty text stays
// empty.
[[nodiscard]] std::string standardize(std::string_view path);

// The string form of a path tidied the same way, with "~" and "~/..." expanded against `home`,
// but a relative path stays relative (leading ".." parts are kept).
[[nodiscard]] std::string standardizingPath(std::string_view path, std::string_view home);

// The components of a path; an absolute path's first component is "/" ("/a/b" -> "/", "a", "b").
[[nodiscard]] std::vector<std::string> components(std::string_view path);

// The last component ("/a/b/" -> "b", "/" -> "/", "" -> "").
[[nodiscard]] std::string lastComponent(std::string_view path);

// The path without its last component ("/a/b" -> "/a", "/a" -> "/", "/" -> "/", "a" -> "").
[[nodiscard]] std::string deletingLastComponent(std::string_view path);

// `path` joined with `component` by exactly one "/" ("/" + "a" -> "/a", "" + "a" -> "a").
[[nodiscard]] std::string appendingComponent(std::string_view path, std::string_view component);

// True when `path` equals `root` or begins with `root` followed by "/". Exact text, exact case;
// both sides are expected in the same form. Taken literally, so "/" holds only itself: callers
// that mean "everything" say so.
[[nodiscard]] bool isEqualOrUnder(std::string_view path, std::string_view root);

// True when `path` begins with `root` followed by "/" (strictly inside).
[[nodiscard]] bool isStrictlyUnder(std::string_view path, std::string_view root);

}  // namespace corvane::Path
