/*
 * Turns a chat line into ranked candidates for removal. Text is first reduced to a bare
 * application name by running a fixed series of patterns over it; that name is then widened into
 * tokens through the alias table, and each installed application is scored against the tokens and
 * the name itself. Comparisons work on lower-case text and mostly ask whether one text contains
 * the other, so partial names count too. The compiled patterns and the table are built on first
 * use and only read afterwards, and no other state outlives a call.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <span>

#include <CleanupKit/Apps/AppOwnership.hpp>
#include <CleanupKit/Apps/AppQueryMatcher.hpp>
#include <PlatformKit/RegularExpression.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::AppQueryMatcher {
namespace {

constexpr std::array<std::string_view, 11> uninstallVerbs = {"卸载",      "卸掉",   "卸了",  "删除",
                                                             "删掉",      "删除掉", "移除",  "去掉",
                                                             "uninstall", "remove", "delete"};

// Applied in this order; each match becomes one space. No word boundaries: "app" goes also from
// inside a word, and an alternation takes its first alternative that matches ("把这个" loses only
// "把").
constexpr std::array<std::string_view, 7> stripPatterns = {
    "(?i)帮我|请|麻烦|帮忙",
    "(?i)把|将|把这个|把那个",
    "(?i)删除掉|删掉|删除|卸掉|卸载掉|卸载|卸了|移除掉|移除|去掉|清掉",
    "(?i)uninstall|remove|delete",
    "(?i)这个软件|那个软件|这个应用|那个应用|软件|应用|app",
    R"(["'「」『』《》\[\]【】])",
    "吧|呀|啊|呢|嘛|哦|喔|一下|一下吧",
};

// Queries that name the machine or its junk, not an application.
constexpr std::array<std::string_view, 6> rejectedQueries = {"电脑", "mac",  "系统",
                                                             "空间", "垃圾", "缓存"};

// Scores of one token against one application.
constexpr std::int64_t exactNameScore = 100;
// Of the exact, name, bundle name and identifier scores a token earns only the first that applies,
// so the order of the tests in `score` matters as much as these values.
constexpr std::int64_t nameScore = 60;
constexpr std::int64_t bundleNameScore = 50;
constexpr std::int64_t identifierScore = 40;
// Added on top of the score above, so one token brings at most 100 + 45 = 145.
constexpr std::int64_t spacelessNameScore = 45;
// Scores of the query itself.
constexpr std::int64_t queryInNameScore = 70;
constexpr std::int64_t queryInIdentifierScore = 30;

std::vector<RegularExpression> compile(std::span<const std::string_view> patterns) {
  std::vector<RegularExpression> compiled;
  for (const std::string_view pattern : patterns) {
    // The patterns are fixed; one that does not compile is a fault of this file.
    compiled.push_back(RegularExpression::make(pattern).value());
  }
  return compiled;
}

// Compiled once, on the first call; the initialisation of a local static is thread-safe. The
// vector keeps the order of `stripPatterns`, on which `extractQuery` depends.
const std::vector<RegularExpression>& strippers() {
  static const std::vector<RegularExpression> compiled = compile(stripPatterns);
  return compiled;
}

const RegularExpression& whitespaceRuns() {
  static const RegularExpression compiled = RegularExpression::make(R"(\s+)").value();
  return compiled;
}

// An empty `part` is found in every text, so callers have to keep empty queries out.
bool holds(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The first word whose lower-case form `loweredText` holds decides.
bool matches(std::string_view loweredText, std::span<const std::string_view> words) {
  return std::ranges::any_of(
      words, [&](std::string_view word) { return holds(loweredText, Text::lowercased(word)); });
}

// Removes the plain space only; tabs and other white space stay.
std::string withoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Either text holds the other.
bool overlaps(std::string_view loweredQuery, std::string_view word) {
  // Only the alias needs lowering, as the query arrives in lower case. Both directions count:
  // "chr" lies inside "chrome", and "google chrome browser" contains "google chrome".
  const std::string lowered = Text::lowercased(word);
  return holds(loweredQuery, lowered) || holds(lowered, loweredQuery);
}

// Sums the points of all tokens, then those of the query. The query "chrome" gives the tokens
// "chrome" and "google chrome"; for an application whose name and bundle stem are "Google Chrome"
// they bring 60 + 45 and 100 + 45, the query in the name 70 and, if the identifier contains
// "chrome", another 30: 350 in all. Zero means that nothing matched.
std::int64_t score(const InstalledApp& app, const std::vector<std::string>& tokens,
                   const std::string& loweredQuery) {
  const std::string name = Text::lowercased(app.name);
  const std::string identifier = Text::lowercased(app.bundleIdentifier);
  const std::string bundleName = Text::lowercased(AppOwnership::bundleStem(app.path));
  const std::string spacelessName = withoutSpaces(name);
  std::int64_t total = 0;
  for (const std::string& token : tokens) {
    const std::string lowered = Text::lowercased(token);
    if (lowered == name || lowered == bundleName) {
      total += exactNameScore;
    } else if (holds(name, lowered)) {
      total += nameScore;
    } else if (holds(bundleName, lowered)) {
      total += bundleNameScore;
    } else if (holds(identifier, lowered)) {
      total += identifierScore;
    }
    // Spaces are dropped on both sides, so the token "tencentvideo" still finds an application
    // named "Tencent Video".
    if (holds(spacelessName, withoutSpaces(lowered))) {
      total += spacelessNameScore;
    }
  }
  if (holds(name, loweredQuery)) {
    total += queryInNameScore;
  }
  // The query loses its spaces but the identifier is taken as it is: "tencent meeting" is looked
  // up as "tencentmeeting".
  if (holds(identifier, withoutSpaces(loweredQuery))) {
    total += queryInIdentifierScore;
  }
  return total;
}

}  // namespace

const AliasTable& aliases() {
  // The shorter a name, the more queries it joins, because containment is enough: "xcode" contains
  // "code" and so brings in the names of the "vscode" entry as well. Entries may share names;
  // `matchTokens` removes the repeats.
  static const AliasTable table = {
      {"腾讯视频", {"腾讯视频", "tenvideo", "qqlive", "tencentvideo", "tencent video"}},
      {"微信", {"微信", "wechat", "weixin"}},
      {"企业微信", {"企业微信", "wxwork", "wework"}},
      {"qq", {"qq", "qq.app", "qqnt"}},
      {"钉钉", {"钉钉", "dingtalk"}},
      {"飞书", {"飞书", "lark", "feishu"}},
      {"chrome", {"chrome", "google chrome"}},
      {"edge", {"edge", "microsoft edge"}},
      {"word", {"word", "microsoft word"}},
      {"excel", {"excel", "microsoft excel"}},
      {"powerpoint", {"powerpoint", "microsoft powerpoint", "keynote"}},
      {"wps", {"wps"}},
      {"网易云音乐", {"网易云", "neteasemusic"}},
      {"qq音乐", {"qq音乐", "qqmusic"}},
      {"spotify", {"spotify"}},
      {"steam", {"steam"}},
      {"docker", {"docker"}},
      {"vscode", {"visual studio code", "code", "vscode"}},
      {"xcode", {"xcode"}},
      {"notion", {"notion"}},
      {"obsidian", {"obsidian"}},
      {"腾讯会议", {"腾讯会议", "tencentmeeting", "wemeet"}},
      {"zoom", {"zoom"}},
      {"迅雷", {"迅雷", "thunder", "xunlei"}},
      {"百度网盘", {"百度网盘", "baidunetdisk", "baidu netdisk"}},
      {"爱奇艺", {"爱奇艺", "iqiyi"}},
      {"优酷", {"优酷", "youku"}},
      {"b站", {"哔哩哔哩", "bilibili", "b站"}},
      {"哔哩哔哩", {"哔哩哔哩", "bilibili"}},
  };
  return table;
}

bool looksLikeTargetedUninstall(std::string_view text) {
  // The verb is looked for in the untouched line, since `extractQuery` strips the verbs. "帮我卸载微信"
  // has a verb and leaves "微信", so it passes; "删除缓存" has one too but leaves only the rejected
  // "缓存".
  if (!matches(Text::lowercased(text), uninstallVerbs)) {
    return false;
  }
  const std::optional<std::string> query = extractQuery(text);
  return query && Text::characterCount(*query) >= 2;
}

std::optional<std::string> extractQuery(std::string_view text) {
  std::string query = Text::trimmingWhitespaceAndNewlines(text);
  if (query.empty()) {
    return std::nullopt;
  }
  // Each pattern works on what the previous one left. "Uninstall WhatsApp" first loses the verb
  // and then "App", which leaves "Whats"; containment in `score` still finds the application by
  // that.
  for (const RegularExpression& pattern : strippers()) {
    query = pattern.replacingMatches(query, " ");
  }
  query = Text::trimmingWhitespaceAndNewlines(whitespaceRuns().replacingMatches(query, " "));
  // Only the whole remainder is compared, so "Mac" is rejected while "MacDown" goes through.
  if (query.empty() ||
      std::ranges::find(rejectedQueries, Text::lowercased(query)) != rejectedQueries.end()) {
    return std::nullopt;
  }
  // Counted in characters, not bytes: a single Chinese character takes three bytes in UTF-8 and
  // would pass a test of `size()`.
  if (Text::characterCount(query) < 2) {
    return std::nullopt;
  }
  return query;
}

std::vector<std::string> matchTokens(std::string_view query) {
  const std::string lowered = Text::lowercased(query);
  std::vector<std::string> tokens = {std::string(query)};
  // An entry joins through its key or through one of its names. "微信" matches its own entry and
  // also "企业微信", which contains it, so the result is "微信", "wechat", "weixin", "企业微信", "wxwork",
  // "wework".
  for (const auto& [key, names] : aliases()) {
    if (overlaps(lowered, key)) {
      tokens.insert(tokens.end(), names.begin(), names.end());
    }
    for (const std::string& name : names) {
      if (overlaps(lowered, name)) {
        tokens.push_back(key);
        tokens.insert(tokens.end(), names.begin(), names.end());
      }
    }
  }
  std::set<std::string> seen;
  // The lambda refers to `seen`, so copies of it made by the algorithm share one set. The first
  // spelling of a token stays, which keeps the query at the front in its own letter case.
  std::erase_if(tokens, [&](const std::string& token) {
    return !seen.insert(Text::lowercased(token)).second;
  });
  return tokens;
}

std::vector<InstalledApp> findMatches(std::string_view query, const std::vector<InstalledApp>& apps,
                                      std::size_t limit) {
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(query);
  // An empty query would be contained in every name and alias, and every application would score.
  if (trimmed.empty()) {
    return {};
  }
  const std::vector<std::string> tokens = matchTokens(trimmed);
  const std::string loweredQuery = Text::lowercased(trimmed);
  // Points into `apps`, which outlives this call; only the applications that are returned get
  // copied.
  std::vector<std::pair<std::int64_t, const InstalledApp*>> scored;
  for (const InstalledApp& app : apps) {
    if (const std::int64_t points = score(app, tokens, loweredQuery); points > 0) {
      scored.emplace_back(points, &app);
    }
  }
  // The sort has to be stable: applications equal in both points and size keep the order of
  // `apps`.
  std::ranges::stable_sort(scored, [](const auto& left, const auto& right) {
    if (left.first != right.first) {
      return left.first > right.first;
    }
    return left.second->totalBytes() > right.second->totalBytes();
  });
  std::vector<InstalledApp> best;
  for (std::size_t index = 0; index < std::min(limit, scored.size()); ++index) {
    best.push_back(*scored[index].second);
  }
  return best;
}

}  // namespace corvane::AppQueryMatcher
