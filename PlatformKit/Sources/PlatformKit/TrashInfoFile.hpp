// The `info/NAME.trashinfo` file that records where a Trash item came from and when it was moved,
// so desktop Trash clients can restore it. A move reserves the file under the item's final name
// before the rename and drops it again when the rename fails, so no item is left without its
// record and no record claims an item that never arrived.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/FreedesktopTrash.hpp>
#include <PlatformKit/PlatformError.hpp>
#include <PlatformKit/UniqueFd.hpp>

namespace corvane::TrashInfoFile {

// The file name suffix of info files.
inline constexpr std::string_view extension = ".trashinfo";

// `path` with every byte outside the unreserved URI characters (letters, digits, "-", ".", "_",
// "~") and "/" written as "%XX" with upper-case hex digits; UTF-8 names are encoded byte by byte.
[[nodiscard]] std::string percentEncoded(std::string_view path);

// The info file's content for an item that lay at the absolute `originalPath` and was moved into
// `trash` at `deletedAt`: the Path key is relative to the volume's top folder for a per-volume
// Trash (absolute when the item lay outside it), and DeletionDate is local time,
// YYYY-MM-DDThh:mm:ss.
[[nodiscard]] std::string contents(std::string_view originalPath, Clock::WallTime deletedAt,
                                   const TrashDirectory& trash);

// `text` with every "%XX" (hex digits in either case) replaced by its byte; a "%" that starts no
// such triple stays as it is.
[[nodiscard]] std::string percentDecoded(std::string_view text);

// Where the item at `itemPath`, lying directly in a Trash folder's `files/`, came from: the Path
// key of its info file, decoded, made absolute against the volume's top folder for a per-volume
// Trash. Nothing when the item lies elsewhere or its info file is missing, unreadable or names
// no usable path.
[[nodiscard]] std::optional<std::string> originalPath(std::string_view itemPath);

// The longest start of `name` (cut between UTF-8 characters) that, followed by `suffix`, still
// leaves room for the info file's name within the file system's limit of 255 bytes. A name
// without a character boundary there (not UTF-8) is cut at the byte limit; the result is never
// empty for a non-empty name.
[[nodiscard]] std::string fittingName(std::string_view name, std::string_view suffix = {});

// An info file created for one pending move. Unless kept, it is removed again when the
// reservation goes away, so a move that fails leaves no record behind.
class Reservation {
 public:
  Reservation(Reservation&&) noexcept = default;
  Reservation& operator=(Reservation&&) noexcept = default;
  Reservation(const Reservation&) = delete;
  Reservation& operator=(const Reservation&) = delete;
  ~Reservation();

  // The item arrived under the reserved name: the info file stays.
  void keep() { infoFolder_.reset(); }

 private:
  friend Result<Reservation> reserve(int, std::string_view, std::string_view,
                                     std::optional<FileOwner>);
  Reservation(UniqueFd infoFolder, std::string fileName)
      : infoFolder_(std::move(infoFolder)), fileName_(std::move(fileName)) {}

  UniqueFd infoFolder_;
  std::string fileName_;
};

// Creates ITEMNAME.trashinfo exclusively (mode 0600) in the info folder open as `infoFolder`,
// hands it to `owner` when given, and writes `text` into it. Fails with EEXIST when that name is
// already taken, which the caller treats as a clash of the item's name; with any other errno when
// the file cannot be made, handed over or written (nothing is left behind then).
[[nodiscard]] Result<Reservation> reserve(int infoFolder, std::string_view itemName,
                                          std::string_view text,
                                          std::optional<FileOwner> owner = std::nullopt);

// Removes the info file of the item at `itemPath` when the item lies directly in a Trash folder's
// `files/` (links in the folder's path are resolved; the item itself is not). Items deeper inside
// have no info file of their own, and a missing info file is no error.
[[nodiscard]] Status removeFor(std::string_view itemPath);

}  // namespace corvane::TrashInfoFile
