/*
 * Turns a location into display text in two steps: `classify` picks a kind, and `explain` maps
 * that kind to texts and a base risk. Classification joins name and path, looks for all the
 * needles in one pass and gets a bit mask back. It then tests that mask and the category in a
 * fixed order where the first hit wins. One text can satisfy several tests, so moving a test
 * changes results. The needle index is the only shared state, built on first use.
 */
#include <array>
#include <cstdint>
#include <initializer_list>

#include <CleanupKit/Detail/TokenIndex.hpp>
#include <CleanupKit/Model/ItemExplainer.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::ItemExplainer {
namespace {

using Kind = CleanupItemPatternKind;

// Every text the rules look for in the lower-cased name and path, so one pass finds them all.
// clang-format off
constexpr std::array<std::string_view, 44> needles = {
    "deriveddata", "coresimulator", "homebrew", "/brew",
    "/library/application support/talvoro/managedmodels", "/.ollama/models", "/.lmstudio/models",
    ".gguf", "ggml-", "ollama", "lmstudio", "history", "conversation", "com.apple.wallpaper",
    "aerials", "com.netease.mumu.nemux", "/mumu", "nemux", "/.colima", "_lima", "docker", "buildx",
    "pnpm", "yarn", "bun", "pip", "npm", "_cacache", ".trash", "com.apple.", "keychain",
    "password", "chrome", "firefox", "edge", "safari", "slack", "discord", "telegram", "wechat",
    "whatsapp", "colima", "swiftpm", "/geoservices"};
// clang-format on

// The bits of `wanted` among `needles`; a text missing from them does not compile.
consteval std::uint64_t needleBits(std::initializer_list<std::string_view> wanted) {
  // Bit n stands for `needles[n]`, so {"homebrew", "/brew"} at positions 2 and 3 gives 4 + 8 = 12.
  // The mask has 64 bits, which caps the list at 64 needles; there are 44 now.
  std::uint64_t bits = 0;
  for (const std::string_view text : wanted) {
    std::size_t number = 0;
    while (number < needles.size() && needles[number] != text) {
      ++number;
    }
    if (number == needles.size()) {
      throw "not among the needles";
    }
    bits |= std::uint64_t{1} << number;
  }
  return bits;
}

const Detail::TokenIndex& needleIndex() {
  // Built once on the first call and then shared. It must be built from the same array as
  // `needleBits`, because `classify` intersects the masks of both.
  static const Detail::TokenIndex index(needles);
  return index;
}

// Entries of the freedesktop Trash do not carry ".Trash" in their path, so the Trash folder of
// the context counts too. Lexical and exact case: only entries strictly inside it are in the
// Trash, never the folder itself or its "info" sibling.
bool isInsideUserTrash(std::string_view path, const PlatformContext& context) {
  const std::string& home = context.homeDirectory;
  // Both sides are standardised against the same home, so differences in spelling alone do not
  // defeat the comparison.
  const std::string trash = Path::standardizingPath(context.userTrashFolder(), home);
  return Path::isStrictlyUnder(Path::standardizingPath(path, home), trash);
}

}  // namespace

CleanupItemPatternKind classify(std::string_view name, std::string_view path,
                                CleanupCategory category, const PlatformContext& context) {
  // Decided before any text is searched, so a temporary item named "docker" is still `temp`.
  if (category == CleanupCategory::temp) {
    return Kind::temp;
  }
  std::string joined(name);
  // The space keeps the end of the name and the start of the path from running together into a
  // false needle such as "npm".
  joined.append(" ").append(path);
  const std::uint64_t found = needleIndex().occurring(Text::lowercased(joined));
  const auto has = [found](std::uint64_t bits) { return (found & bits) != 0; };

  if (has(needleBits({"deriveddata"}))) {
    return Kind::derivedData;
  }
  if (has(needleBits({"coresimulator"}))) {
    return Kind::coreSimulator;
  }
  if (has(needleBits({"homebrew", "/brew"})) || category == CleanupCategory::brew) {
    return Kind::homebrew;
  }
  // Must precede the AI test: "/.ollama/models" also contains "ollama" and would otherwise become
  // `aiCacheOrLog`, whose base risk is `rebuild` instead of `caution`.
  if (has(needleBits({"/library/application support/talvoro/managedmodels", "/.ollama/models",
                      "/.lmstudio/models", ".gguf", "ggml-"}))) {
    return Kind::localModel;
  }
  // "history" and "conversation" count only once the item is known to be AI related; a browser's
  // "History" folder does not become `aiHistory` through them.
  if (category == CleanupCategory::aiApps || has(needleBits({"ollama", "lmstudio"}))) {
    return has(needleBits({"history", "conversation"})) ? Kind::aiHistory : Kind::aiCacheOrLog;
  }
  // Tested ahead of the general "com.apple." rule, which "com.apple.wallpaper" would satisfy as
  // well.
  if (has(needleBits({"com.apple.wallpaper", "aerials"}))) {
    return Kind::wallpaper;
  }
  if (has(needleBits({"com.netease.mumu.nemux", "/mumu", "nemux"}))) {
    return Kind::mumuSimulator;
  }
  // Tested before Docker, so "/.colima/docker" counts as a virtual machine with `caution` and not
  // as a rebuildable Docker cache. A plain "colima" without "/." is left to the tool test further
  // down.
  if (has(needleBits({"/.colima", "_lima"}))) {
    return Kind::colimaVM;
  }
  if (category == CleanupCategory::docker || has(needleBits({"docker", "buildx"}))) {
    return Kind::docker;
  }
  // "pnpm" contains "npm", so this test has to come before the npm one.
  if (has(needleBits({"pnpm", "yarn", "bun", "pip"}))) {
    return Kind::devDependencyCache;
  }
  if (has(needleBits({"npm", "_cacache"}))) {
    return Kind::npmCache;
  }
  if (has(needleBits({".trash"})) || path.find("/.Trash/") != std::string_view::npos ||
      isInsideUserTrash(path, context)) {
    return Kind::trash;
  }
  if (name.starts_with("com.apple.") || has(needleBits({"com.apple."}))) {
    return Kind::appleSystemCache;
  }
  // Comes before browsers and chat apps, so "chrome-passwords" gets the `skip` risk of `secrets`
  // and not the `rebuild` of a browser cache.
  if (has(needleBits({"keychain", "password"}))) {
    return Kind::secrets;
  }
  if (has(needleBits({"chrome", "firefox", "edge", "safari"}))) {
    return Kind::browser;
  }
  if (has(needleBits({"slack", "discord", "telegram", "wechat", "whatsapp"}))) {
    return Kind::chatApp;
  }
  // The name is compared whole because it has no slash in front of it in the joined text:
  // "GeoServices" matches, "MyGeoServices" does not.
  if (has(needleBits({"colima", "swiftpm"})) || Text::lowercased(name) == "geoservices" ||
      has(needleBits({"/geoservices"}))) {
    return Kind::devOrSystemTool;
  }
  // These categories decide only when no text rule matched, so a user log folder named "Slack" is
  // a `chatApp` with `caution`, not a `log` with `safe`.
  if (category == CleanupCategory::systemLogs || category == CleanupCategory::userLogs) {
    return Kind::log;
  }
  if (category == CleanupCategory::userCache) {
    return Kind::userCache;
  }
  return Kind::categoryDefault;
}

Result explain(std::string_view name, std::string_view path, CleanupCategory category,
               std::optional<std::string_view> appName, const PlatformContext& context) {
  // A given `appName` is used as it stands, even if empty; the name is shortened only when there
  // is none.
  const std::string label = appName ? std::string(*appName) : humanizeBundle(name);
  // Puts the kind word before the label: "日志" and "com.example.Notes" without an app name give "日志
  // · Notes".
  auto titled = [&label](std::string_view kindWord) {
    return std::string(kindWord) + " · " + label;
  };
  using enum CleanupRisk;
  // There is no default label, so a compiler can warn when a new kind is added without its texts.
  // Kinds with a fixed title ignore `label`, and their items share one title.
  switch (classify(name, path, category, context)) {
    case Kind::temp:
      return {titled("临时"), "临时目录里的短命文件", "可能被正在运行的程序占用；请确认后再勾",
              caution};
    case Kind::derivedData:
      return {"Xcode DerivedData", "Xcode 编译中间产物（索引、中间目标文件）",
              "清了下次编译变慢并重建；不丢工程源码", rebuild};
    case Kind::coreSimulator:
      return {"iOS 模拟器缓存", "模拟器运行时缓存/设备支持文件", "清了下次开模拟器可能重下组件",
              rebuild};
    case Kind::homebrew:
      return {"Homebrew 下载缓存", "brew 装软件时下过的安装包缓存",
              "清了下次 brew install/upgrade 可能重新下载", rebuild};
    case Kind::localModel:
      return {"本地模型文件", "应用下载到本机的语音/大语言模型文件",
              "清了后相关功能要重新下载模型才能继续用", caution};
    case Kind::aiHistory:
      return {label, "本地 AI 可选历史/对话（默认不勾，可手动选择）", "勾了会丢聊天/提示历史",
              caution};
    case Kind::aiCacheOrLog:
      return {titled("本地 AI"), "Ollama / LM Studio 日志或缓存",
              "可再生；模型权重一般不在这些路径", rebuild};
    case Kind::wallpaper:
      return {"动态壁纸缓存", "macOS 航拍动态壁纸下载到本机的资源",
              "清了后壁纸可能重新下载；建议先切到静态壁纸再清", rebuild};
    case Kind::mumuSimulator:
      return {"MuMu 模拟器数据", "MuMu 的实例、镜像包或运行数据",
              "清了可能需要重建或重装模拟器环境；仍在使用时建议先到 MuMu 内清", caution};
    case Kind::colimaVM:
      return {"Colima 虚拟机磁盘", "Colima 的 Linux VM 磁盘与运行数据",
              "清了基本等于重建 Colima / Docker 环境", caution};
    case Kind::docker:
      return {titled("Docker"), "Docker Desktop 可再生缓存/日志（非镜像层整库）",
              "清了下次构建/拉取可能变慢", rebuild};
    case Kind::devDependencyCache:
      return {"开发依赖缓存", "前端/Python 包管理器缓存", "清了下次安装依赖会重新下载", rebuild};
    case Kind::npmCache:
      return {"npm 包缓存", "Node 包管理器下过的依赖包", "清了下次 npm install 会重新下", rebuild};
    case Kind::trash:
      return {label, "已在废纸篓里的文件/文件夹",
              "勾选清理 = 清空该项（永久删除，通常更难恢复；与缓存「移入废纸篓」不同）", caution};
    case Kind::appleSystemCache:
      return {titled("系统相关"), "名称像系统组件（com.apple.*）的缓存",
              "多数可重建；短时可能影响对应系统服务", rebuild};
    case Kind::secrets:
      // The only kind with a `skip` base, which the risk policy never changes.
      return {label, "名称像钥匙串/密码相关", "可能影响登录态；建议保留", skip};
    case Kind::browser:
      return {titled("浏览器"), "浏览器缓存（网页图片/脚本等）",
              "网页首次打开变慢；一般不丢书签（书签不在 Caches）", rebuild};
    case Kind::chatApp:
      return {titled("聊天应用"), "即时通讯类缓存（缩略图、媒体缓存等）",
              "媒体可能重下；聊天记录通常不在 Caches 主目录", caution};
    case Kind::devOrSystemTool:
      return {titled("开发/系统"), "开发工具或系统相关缓存，多半仍在用",
              "清了可能要重建环境或暂时影响服务", caution};
    case Kind::log:
      // The only kind whose base risk is `safe`.
      return {titled("日志"), "程序运行记录，方便排查故障", "腾出空间；以后查历史问题少材料", safe};
    case Kind::userCache:
      return {titled("缓存"), "「" + label + "」应用的缓存文件夹（加速用）",
              "App 会自己再生成；仍在用的工具请勿当低风险一键勾", rebuild};
    case Kind::categoryDefault:
      break;
  }
  // Nothing specific was recognised, so the texts come from the category and the risk stays at
  // `caution`.
  return {label, std::string(whatIsIt(category)), std::string(ifCleaned(category)), caution};
}

std::string humanizeBundle(std::string_view name) {
  const bool bundleLike = name.starts_with("com.") || name.starts_with("org.") ||
                          name.starts_with("net.") || name.starts_with("io.");
  if (!bundleLike) {
    return std::string(name);
  }
  // Walks back over empty parts left by trailing dots: "com.example.." drops its two last dots in
  // turn and yields "example", while "com." yields "com".
  std::string_view rest = name;
  while (!rest.empty()) {
    const std::size_t dot = rest.rfind('.');
    const std::string_view part = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
    if (!part.empty()) {
      return std::string(part);
    }
    // Here `dot` is a real position, since a rest without dots is non-empty and has already been
    // returned. Each pass therefore shortens `rest`, and the loop ends.
    rest = rest.substr(0, dot);
  }
  return std::string(name);
}

}  // namespace corvane::ItemExplainer
