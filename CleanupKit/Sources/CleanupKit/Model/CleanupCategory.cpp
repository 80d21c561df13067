/*
 * Looks up the built-in texts and symbol name of a category in one constant table. The four public
 * functions go through `textsOf`, which uses the enumerator's numeric value as the row number, so
 * the rows must stay in the order of the enum. The returned views point at string literals and
 * stay valid for the whole run.
 */
#include <CleanupKit/Model/CleanupCategory.hpp>

namespace corvane {
namespace {

// One table row; the fields are filled by position, so swapping two strings in a row still
// compiles but shows the wrong text.
struct CategoryTexts {
  std::string_view title;
  std::string_view whatIsIt;
  std::string_view ifCleaned;
  std::string_view systemImage;
};

// Indexed by the category's declaration order.
constexpr std::array<CategoryTexts, 15> categoryTexts = {{
    {"应用缓存", "各 App 为加速下载/解码留下的临时数据",
     "App 可能稍慢一会，会自己重新生成；一般不丢文档/账号", "internaldrive"},
    {"系统日志", "系统写的运行记录，用于排错", "少占空间；以后出问题少一段历史记录可查",
     "doc.text"},
    {"用户日志", "用户级 App 写的运行记录", "少占空间；以后出问题少一段历史记录可查", "doc.text"},
    {"废纸篓", "你已删除、还在废纸篓里的东西",
     "从废纸篓彻底清掉，通常更难恢复（不是再移一次废纸篓）", "trash"},
    {"Xcode 可再生", "Xcode 编译/模拟器产生的可再生文件", "下次编译/开模拟器会重下或重建，耗时变长",
     "hammer"},
    {"Homebrew 缓存", "Homebrew 下载安装包的缓存", "下次 brew 安装可能重新下载", "cup.and.saucer"},
    {"Node 缓存", "npm/yarn/pnpm/pip 下载依赖的缓存", "下次 install 可能重新下载依赖", "leaf"},
    {"临时文件", "系统或 App 临时目录里的短命文件", "一般无感；正在用的程序若依赖该文件可能闪一下",
     "clock"},
    {"本地 AI 缓存", "Ollama / LM Studio 等本地 AI 的日志与缓存",
     "模型/对话若勾了可选历史会丢；默认只勾可再生缓存与服务日志", "brain"},
    {"Docker 缓存", "Docker Desktop 可再生缓存/日志（非整盘镜像库）",
     "下次 pull/build 可能重建缓存；不删 Docker.app 本身", "shippingbox"},
    {"安装包", "下载或测试留下的 DMG、PKG、MPKG 安装包，不按体积筛选",
     "进废纸篓可还原；确认不再需要安装或测试后再勾选", "shippingbox"},
    {"大文件（按体积）",
     "在下载/文稿/影片等目录里按体积找出的大文件或大文件夹（≥约 100MB），不是固定应用名单",
     "进废纸篓可还原；可能是你的视频或项目，默认不勾，勾前请确认", "externaldrive"},
    {"macOS 壁纸", "macOS 动态壁纸下载到本机的 Aerial 视频和缩略图；当前使用中的资源不会列出",
     "只处理未在当前壁纸或轮播设置中使用的资源；以后需要时 macOS 可重新下载", "photo.on.rectangle"},
    {"卸后孤儿（App / CLI 残留）",
     "本机已无对应 App 或 CLI 程序，但仍留下的缓存/日志/状态，或 CLI 数据目录（如 ~/.kimi）",
     "进废纸篓可还原；仅 volatile 根，不含偏好/容器", "shippingbox.and.arrow.backward"},
    {"浏览器数据", "Safari、Chrome、Edge 的缓存、浏览记录、Cookie 等（分项勾选，不卸浏览器）",
     "按勾选项处理：缓存可再生；清记录/Cookie 会丢登录态；密码项极高敏", "globe"},
}};

// There is no range check, so `category` must be a declared enumerator: trash has value 3 and gets
// the fourth row. A new category needs its row at the same position and a larger array size.
const CategoryTexts& textsOf(CleanupCategory category) {
  return categoryTexts[static_cast<std::size_t>(category)];
}

}  // namespace

std::string_view title(CleanupCategory category) {
  return textsOf(category).title;
}

std::string_view whatIsIt(CleanupCategory category) {
  return textsOf(category).whatIsIt;
}

std::string_view ifCleaned(CleanupCategory category) {
  return textsOf(category).ifCleaned;
}

// Not a key: systemLogs and userLogs share "doc.text", and docker and installerPackages share
// "shippingbox".
std::string_view systemImage(CleanupCategory category) {
  return textsOf(category).systemImage;
}

}  // namespace corvane
