/*
 * Gives each kind of browser data its title, risk and explanatory texts from one constant table,
 * with the enum value as the row number. The returned views point at string literals, so they stay
 * valid for the whole run.
 */
#include <CleanupKit/Model/BrowserDataKind.hpp>

namespace corvane {
namespace {

struct KindTexts {
  std::string_view title;
  CleanupRisk risk;
  std::string_view what;
  std::string_view effect;
};

// Indexed by the kind's declaration order.
constexpr std::array<KindTexts, 6> browserKindTexts = {{
    {"缓存", CleanupRisk::rebuild, "页面/图片/脚本等可再生缓存（含 GPU/Code/Service Worker 缓存）",
     "网站可能暂时变慢，会重新下载资源；不丢书签/账号密码"},
    {"浏览记录", CleanupRisk::caution, "地址栏与历史记录库", "历史记录清空；书签一般还在"},
    {"下载记录", CleanupRisk::caution, "浏览器内的下载列表记录（一般不删已下文件本体）",
     "下载列表清空；已下载到「下载」文件夹的文件通常还在"},
    {"Cookie / 登录态", CleanupRisk::caution, "网站 Cookie，清后多数站点会退出登录",
     "多数网站需重新登录"},
    {"网站数据", CleanupRisk::caution, "Local Storage / IndexedDB 等本地网站数据",
     "站点离线数据/部分设置丢失，可能要重新登录"},
    {"已存密码", CleanupRisk::skip, "浏览器已保存的账号密码库（极高敏）",
     "本机保存的网站密码可能丢失；Safari 密码多在钥匙串，此项主要针对 Chromium"},
}};

const KindTexts& textsOf(BrowserDataKind kind) {
  // Needs a row for every kind, in the order of the enum: a kind inserted in the middle without
  // its row would give the later kinds their neighbour's risk and texts.
  return browserKindTexts[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view title(BrowserDataKind kind) {
  return textsOf(kind).title;
}

CleanupRisk risk(BrowserDataKind kind) {
  return textsOf(kind).risk;
}

std::string_view what(BrowserDataKind kind) {
  return textsOf(kind).what;
}

std::string_view effect(BrowserDataKind kind) {
  return textsOf(kind).effect;
}

}  // namespace corvane
