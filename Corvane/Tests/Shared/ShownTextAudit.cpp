/*
 * Gathers the texts a Qt Quick window shows and reports those that don't fit the interface
 * language. problems() takes the list from shownTexts(), skips repeats and hands each text to
 * problem(), which returns at its first finding. problem() takes out allowed names and markup,
 * looks for raw text keys in either language, and then for Chinese characters or for unlisted
 * Latin words, depending on the language. The word lists and patterns are function-local statics,
 * built on first use and shared by later calls.
 */
#include "ShownTextAudit.hpp"

#include <QQuickWindow>
#include <QRegularExpression>
#include <QSet>
#include <QVariant>

namespace corvane::testing::ShownTextAudit {
namespace {

// Names and symbols that both interfaces write alike: products, systems, standards, hardware,
// units and keys.
const QSet<QString>& sharedWords() {
  // Looked up as whole words with case respected, so "Snap" and "snap", or "CPU" and "CPUs", each
  // need an entry of their own.
  static const QSet<QString> words = {
      // The product, its assistant and what it works with.
      "Corvane", "Tovik", "Mr", "Linux", "Debian", "GNU", "Ubuntu", "Fedora", "GNOME", "KDE",
      "AppIndicator", "Flatpak", "Flatpaks", "Snap", "snap", "snaps", "snapd", "AppImage", "Ollama",
      "OpenAI", "Xcode", "DerivedData", "Homebrew", "Linuxbrew", "npm", "pnpm", "brew", "uv", "pip",
      "Chrome", "Chromium", "Edge", "Firefox", "Brave", "Vivaldi", "Safari", "Claude", "Codex",
      "Cursor", "Copilot", "Gemini", "Windsurf", "Qwen", "Llama", "DeepSeek", "Mistral", "Xorg",
      "journald", "systemd", "polkit", "dpkg", "PackageKit", "Node", "Docker", "App", "Apps", "ZIP",
      // Standards and hardware.
      "AI", "API", "URL", "HTTP", "HTTPS", "JSON", "CPU", "CPUs", "GPU", "GPUs", "RAM", "SSD",
      "HDD", "NVMe", "SATA", "SCSI", "USB", "VirtIO", "SD", "eMMC", "IP", "IPv4", "IPv6", "DNS",
      "Wi-Fi", "WiFi", "Ethernet", "LAN", "VPN", "SSID", "BSSID", "RSSI", "PHY", "HT", "VHT", "HE",
      "EHT", "WPA", "WPA2", "WPA3", "WEP", "Personal", "Enterprise", "MAC", "PID", "ID", "UUID",
      "EDID", "DMI", "PCI", "AMD", "Intel", "NVIDIA", "EPYC", "Ryzen", "Core", "ARM", "LTS", "GHz",
      "MHz", "kHz", "Hz", "P", "E",
      // Units.
      "B", "KB", "MB", "GB", "TB", "PB", "EB", "KiB", "MiB", "GiB", "TiB", "bps", "Kbps", "Mbps",
      "Gbps", "dB", "dBm", "W", "mW", "mAh", "Wh", "V", "mV", "rpm", "RPM", "ms",
      // Keys.
      "Ctrl", "Shift", "Alt", "Esc", "Tab", "Enter", "Return", "Space", "Super", "Del", "Home",
      "End", "PgUp", "PgDn", "F1", "F10"};
  return words;
}

// Names of more than one word, taken out whole before the words are looked at.
const QStringList& sharedNames() {
  // "Code" is no shared word by itself, so "VS Code" passes only because the whole name is removed
  // first.
  static const QStringList names = {"Claude Code", "VS Code",     "Visual Studio Code",
                                    "LM Studio",   "Firefox ESR", "Group Container",
                                    "API Key"};
  return names;
}

// The first part of every text key; a dotted lower-case token starting with one of these is a key
// that found no text.
const QRegularExpression& rawKey() {
  // The look-behind keeps a match from starting inside a longer word, a path or a dotted name; the
  // look-ahead keeps it from ending inside a word or just before a slash.
  static const QRegularExpression pattern(
      "(?<![\\w./])(?:a11y|act|aitools|chat|cleanup|cli|common|context|diag|disk|diskmap|finding|"
      "format|guide|history|intensity|memory|menu|menupanel|monitor|palette|pet|process|"
      "residual|route|scan|settings|software|status|uninstall|update|window|workbench)"
      "(?:\\.[a-z0-9_]+){1,}(?![\\w/])");
  return pattern;
}

// One dot alone may be a file name: the pattern also matches "settings.json", which passes here,
// while "scan.stage.done" (two dots) and "disk.free_space" (an underscore) count as keys.
bool looksLikeRawKey(const QString& token) {
  return token.count(QLatin1Char('.')) >= 2 || token.contains(QLatin1Char('_'));
}

const QRegularExpression& cjk() {
  // Han ideographs, CJK punctuation and full-width forms.
  static const QRegularExpression pattern(
      "[\\x{3000}-\\x{303F}\\x{3400}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]");
  return pattern;
}

// Tokens that are no words of a language: paths, addresses, file and host names, versions,
// identifiers with digits, command-line flags, placeholders of formats.
bool isNameLike(const QString& token) {
  // The pattern is searched anywhere in the token, so one hit is enough: "main.cpp" by its inner
  // dot, "--all" by its leading hyphen, "WPA2" by its digit. A full stop at the end of a word is
  // no hit, since a word character must follow it.
  static const QRegularExpression pathOrName(
      "[/\\\\~@:]|\\w\\.\\w|\\d|^[-.]|%|^[A-Z0-9_]+_[A-Z0-9_]+$");
  return pathOrName.match(token).hasMatch();
}

QString withoutAllowed(QString text, const QStringList& allowed) {
  // Longest first, so a name that holds a shorter one goes whole.
  QStringList sorted = allowed;
  // With "Code" removed before "VS Code", a stray "VS" would be left over and reported.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString& a, const QString& b) { return a.size() > b.size(); });
  for (const QString& name : sorted) {
    // Replacing an empty string would put a space around every character and break all words
    // apart.
    if (!name.isEmpty()) {
      // A space instead of nothing keeps the words on both sides from joining into a new one.
      text.replace(name, QStringLiteral(" "));
    }
  }
  return text;
}

QString withoutMarkup(QString text) {
  // Tag names and attributes are Latin letters that nobody sees; "<b>Scan</b>" becomes " Scan ". A
  // "<" with no ">" after it stays.
  static const QRegularExpression tag("<[^>]*>");
  return text.replace(tag, QStringLiteral(" "));
}

// Walks the item tree depth first and appends texts in that order. opacity() is the item's own
// value, not its parent's, so returning before the children is what leaves out everything below a
// transparent item.
void collect(QQuickItem* item, QStringList& found) {
  if (item == nullptr || !item->isVisible() || item->opacity() <= 0) {
    return;
  }
  const QVariant font = item->property("font");
  const QVariant text = item->property("text");
  // An item without an echo mode yields 0, the same as a field that shows its input plainly; any
  // other mode, such as a password field's, keeps the typed text out.
  const bool hidden = item->property("echoMode").toInt() != 0;
  // Asking for a font as well tells items that draw text from those that merely have a property
  // called "text".
  if (font.isValid() && text.typeId() == QMetaType::QString && !hidden) {
    const QString shown = text.toString();
    if (!shown.trimmed().isEmpty()) {
      found.append(shown);
    } else if (const QString placeholder = item->property("placeholderText").toString();
               !placeholder.trimmed().isEmpty()) {
      found.append(placeholder);
    }
  }
  for (QObject* child : item->children()) {
    // The attached tool tip is a QObject child and no item, so the walk over childItems() below
    // would not meet it. Its text is taken whether or not the tip is open at the moment.
    if (qstrcmp(child->metaObject()->className(), "QQuickToolTipAttached") == 0) {
      if (const QString tip = child->property("text").toString(); !tip.trimmed().isEmpty()) {
        found.append(tip);
      }
    }
  }
  // Follows the visual children, not the QObject ones, so an item that was given another visual
  // parent is found where it is shown.
  for (QQuickItem* child : item->childItems()) {
    collect(child, found);
  }
}

}  // namespace

QStringList shownTexts(QQuickItem* root) {
  QStringList found;
  // A null root stays null and gives an empty list; a root outside any window is searched from
  // itself down.
  QQuickItem* top =
      root != nullptr && root->window() != nullptr ? root->window()->contentItem() : root;
  collect(top, found);
  return found;
}

QString problem(const QString& text, const QString& language, const QStringList& allowed) {
  const QStringList names = allowed + sharedNames();
  // Names go out twice. The first pass saves names that hold angle brackets, as "List<int>" would
  // lose its end to the tag pattern; the second finds names that a tag had split, as "VS<br>Code"
  // reads "VS Code" only once the tag is a space.
  QString plain = withoutAllowed(withoutMarkup(withoutAllowed(text, names)), names);
  // Typography's hyphens are hyphens ("Wi‑Fi" with a non-breaking one).
  plain.replace(QChar(0x2011), QLatin1Char('-')).replace(QChar(0x2010), QLatin1Char('-'));
  // Has to come before the word check, where the dots of a key would let it pass as name-like.
  for (auto match = rawKey().globalMatch(plain); match.hasNext();) {
    const QString token = match.next().captured(0);
    if (looksLikeRawKey(token)) {
      return QStringLiteral("a raw text key (") + token + QStringLiteral(")");
    }
  }
  // Any language other than "en" gets the check for English words further down.
  if (language == QLatin1String("en")) {
    const QRegularExpressionMatch found = cjk().match(plain);
    return found.hasMatch() ? QStringLiteral("Chinese in the English interface (") +
                                  found.captured(0) + QStringLiteral(")")
                            : QString();
  }
  // Slashes, dots, colons, hyphens, "@" and "%" don't separate, so paths, versions and flags reach
  // isNameLike() in one piece.
  static const QRegularExpression separators("[\\s,;!?()\\[\\]{}\"“”‘’«»|·•=+*<>→]+");
  for (const QString& piece : plain.split(separators, Qt::SkipEmptyParts)) {
    if (isNameLike(piece)) {
      continue;
    }
    // Latin letters with their accents, so "Zürich" is one word.
    static const QRegularExpression word(
        "[A-Za-z\\x{00C0}-\\x{024F}][A-Za-z\\x{00C0}-\\x{024F}'’\\-]*[A-Za-z\\x{00C0}-\\x{024F}]");
    // Chinese text has no spaces, so a piece may mix both scripts: "打开Settings" stays whole above,
    // and the pattern picks "Settings" out of it. A match needs at least two letters, so single
    // ones pass; inner hyphens belong to the word, which keeps "Wi-Fi" together.
    for (auto match = word.globalMatch(piece); match.hasNext();) {
      const QString found = match.next().captured(0);
      if (!sharedWords().contains(found)) {
        return QStringLiteral("English in the Chinese interface (") + found + QStringLiteral(")");
      }
    }
  }
  return {};
}

QStringList problems(QQuickItem* root, const QString& language, const QStringList& allowed) {
  QStringList lines;
  QSet<QString> seen;
  for (const QString& text : shownTexts(root)) {
    if (seen.contains(text)) {
      continue;
    }
    // Marked before the check, so a text repeated on many rows is judged once, and the lines keep
    // the order of first appearance.
    seen.insert(text);
    if (const QString why = problem(text, language, allowed); !why.isEmpty()) {
      lines.append(why + QStringLiteral(": ") + text);
    }
  }
  return lines;
}

}  // namespace corvane::testing::ShownTextAudit
