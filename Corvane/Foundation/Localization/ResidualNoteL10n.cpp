/*
 * Turns the note of an uninstall row into display text by way of a text key. `noteKey` finds the
 * key, from the note itself or from a fixed table, and `localizedNote` looks it up in the given
 * localizer. A note without a key is then kept or dropped according to the language in force and
 * the characters it holds.
 */
#include "Foundation/Localization/ResidualNoteL10n.hpp"

#include <array>
#include <utility>

namespace corvane {
namespace {

constexpr std::string_view keyPrefix = "uninstall.note.";

// The engine's fixed notes and the keys of their texts.
constexpr std::array<std::pair<std::string_view, std::string_view>, 26> knownNotes = {{
    {"主程序包 · 卸掉后应用不可用（默认勾选 · 进废纸篓）", "uninstall.note.bundle"},
    {"通道专属数据 · 默认保留", "uninstall.note.channel"},
    {"沙盒容器（metadata 归属）· 默认保留", "uninstall.note.container_metadata"},
    {"应用缓存，可重建", "uninstall.note.app_cache"},
    {"应用日志", "uninstall.note.app_logs"},
    {"窗口恢复状态", "uninstall.note.saved_state"},
    {"网络存储缓存", "uninstall.note.http_storage"},
    {"WebKit 数据", "uninstall.note.webkit"},
    {"偏好设置 · 默认保留", "uninstall.note.preferences"},
    {"应用支持文件 · 默认保留", "uninstall.note.app_support"},
    {"应用支持文件（按名）· 默认保留", "uninstall.note.app_support_by_name"},
    {"沙盒容器 · 默认保留", "uninstall.note.container"},
    {"组容器 · 默认保留", "uninstall.note.group_container"},
    {"用户 LaunchAgent · 默认保留", "uninstall.note.launch_agent"},
    {"Application Scripts · 默认保留", "uninstall.note.app_scripts"},
    {"NSURLSession 下载缓存", "uninstall.note.download_cache"},
    {"音乐资料库 · 默认保留", "uninstall.note.music_library"},
    {"音乐媒体目录 · 默认保留", "uninstall.note.music_media"},
    {"Apple TV 媒体库 · 默认保留", "uninstall.note.tv_library"},
    {"视频媒体目录 · 默认保留", "uninstall.note.video_media"},
    {"照片图库 · 默认保留", "uninstall.note.photos_library"},
    {"缓存 · 可重建", "uninstall.note.cache"},
    {"日志", "uninstall.note.logs"},
    {"支持文件 · 默认保留", "uninstall.note.support"},
    {"容器 · 可能含用户数据 · 默认保留", "uninstall.note.container_user_data"},
    {"关联文件 · 默认保留", "uninstall.note.related"},
}};

// A character of U+3000 to U+9FFF (CJK punctuation, kana, ideographs) or a full-width form: the
// lead bytes of their three-byte UTF-8 sequences.
bool hasChinese(std::string_view text) {
  // The bound is written as `index + 1` because `size() - 1` would wrap round for an empty text.
  for (std::size_t index = 0; index + 1 < text.size(); ++index) {
    // Plain `char` may be signed; without the cast, bytes above 0x7F could compare as negative.
    const auto lead = static_cast<unsigned char>(text[index]);
    const auto next = static_cast<unsigned char>(text[index + 1]);
    // "缓" is E7 BC 93 and matches by its lead byte; "（" is EF BC 88 and needs the second byte too.
    // The separator "·" is C2 B7 and does not count as Chinese.
    if ((lead >= 0xE3 && lead <= 0xE9) || (lead == 0xEF && (next == 0xBC || next == 0xBD))) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> noteKey(std::string_view note) {
  if (note.starts_with(keyPrefix)) {
    return std::string(note);
  }
  // The whole note must match byte for byte, so "日志" does not match the entry "应用日志".
  for (const auto& [text, key] : knownNotes) {
    if (text == note) {
      return std::string(key);
    }
  }
  return std::nullopt;
}

std::string localizedNote(std::string_view note, Localizer& localizer) {
  if (const std::optional<std::string> key = noteKey(note)) {
    return localizer.string(*key);
  }
  // Notes with a key have returned by now, so this drops only Chinese notes that the table does
  // not know.
  if (localizer.language().current() == AppLanguage::english && hasChinese(note)) {
    return {};
  }
  return std::string(note);
}

}  // namespace corvane
