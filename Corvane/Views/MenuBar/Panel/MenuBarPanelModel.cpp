/*
 * Turns the latest monitor snapshot into the value objects that QML binds to. A new snapshot, a
 * timer tick, a language or defaults notification and a change of process metric all lead to
 * `refresh`, which rebuilds the header, cards, battery row and process rows together. The
 * constructor wires these triggers up and runs the first rebuild itself. The row actions look up
 * their index in `shownProcesses_`, which the same rebuild fills. Monitor data, scoring, icons and
 * quitting come in through `Source`, so the model can run on other providers than the shared ones.
 */
#include "Views/MenuBar/Panel/MenuBarPanelModel.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <chrono>

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/AI/TovikActionGuard.hpp"
#include "Services/Artwork/ProcessIcon.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"
#include "Services/Diagnostic/DiagnosticScore.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Services/Navigation/MainWindowRouter.hpp"
#include "Views/Components/MonitorProcessMenu.hpp"
#include "Views/MenuBar/Panel/PanelCards.hpp"
#include "Views/MenuBar/Panel/PanelHeader.hpp"

namespace corvane {
namespace {

// `current` seeds the model, so its first rebuild has data before any change signal arrives.
// `refreshInterval` is left out and keeps its 5 second default.
MenuBarPanelModel::Source sharedPanelSource() {
  MonitorService& monitor = MonitorService::shared();
  return {.current = monitor.snapshot(),
          .snapshotChanged = &monitor.snapshotChanged,
          .clock = std::make_shared<SystemClock>(),
          .notifications = &NotificationCenter::shared(),
          .score =
              [](const MonitorSnapshot& snapshot) {
                // The service is asked on each call, so every rebuild scores against the scan
                // report of that moment, not the one from when the panel opened.
                const DiagnosticScanService& scan = DiagnosticScanService::shared();
                const DiagnosticScoreBreakdown breakdown =
                    DiagnosticScore::evaluateLive(snapshot, scan.report(), scan.hasFreshResult());
                return MenuBarPanelModel::Score{breakdown.total, breakdown.topReasonKeys()};
              },
          .isSafeToQuit = [](std::int64_t pid) { return TovikActionGuard::isSafeToQuit(pid); },
          .quit =
              [](const TovikAction& action) {
                // The question is asked in the main window, so it comes forward.
                MainWindowRouter::openMainWindow();
                AppNavigator::shared().handle(action);
              },
          .iconOf = ProcessIcon::sourceOfProcess};
}

// The mapping goes by name because the two enums number their colours differently:
// `PanelCards::Tint::mint` is 0, and a plain cast would turn it into `PanelTint::Secondary`.
PanelTint::Tint panelTint(PanelCards::Tint tint) {
  switch (tint) {
    case PanelCards::Tint::mint:
      return PanelTint::Mint;
    case PanelCards::Tint::red:
      return PanelTint::Red;
    case PanelCards::Tint::orange:
      return PanelTint::Orange;
    case PanelCards::Tint::blue:
      return PanelTint::Blue;
    case PanelCards::Tint::cyan:
      return PanelTint::Cyan;
    case PanelCards::Tint::purple:
      return PanelTint::Purple;
  }
  // Reached only by a value outside the enumerators, since each case above returns.
  return PanelTint::Mint;
}

// Both enums list their values in the same order today, but mapping by name keeps this right if
// one of them is reordered.
PanelGraphic::Graphic panelGraphic(PanelCards::Graphic graphic) {
  switch (graphic) {
    case PanelCards::Graphic::coreBars:
      return PanelGraphic::CoreBars;
    case PanelCards::Graphic::fill:
      return PanelGraphic::Fill;
    case PanelCards::Graphic::sparkline:
      return PanelGraphic::Sparkline;
    case PanelCards::Graphic::fanReading:
      return PanelGraphic::FanReading;
  }
  return PanelGraphic::Sparkline;
}

PanelCardValue cardValue(const PanelCards::MetricCard& card) {
  // A missing badge, an empty one and a dash all become an empty string, which QML reads as no
  // badge. The null test must stay first because the other two dereference the optional.
  const bool badgeShown = card.badge && !card.badge->empty() && *card.badge != "—";
  // The symbol is a string view, which need not end in a null character, so its size is passed
  // along. An absent `maximum` or `fill` becomes an invalid QVariant, which keeps it distinct from
  // a real 0.0.
  return {.tab = AppNavigatorObject::tabOf(card.tab),
          .title = qtText(card.title),
          .symbol = QString::fromUtf8(card.symbol.data(), static_cast<int>(card.symbol.size())),
          .tint = panelTint(card.tint),
          .badge = badgeShown ? qtText(*card.badge) : QString(),
          .value = qtText(card.value),
          .unit = card.unit ? qtText(*card.unit) : QString(),
          .caption = qtText(card.caption),
          .graphic = panelGraphic(card.graphic),
          .series = QList<double>(card.series.begin(), card.series.end()),
          .maximum = card.maximum ? QVariant(*card.maximum) : QVariant(),
          .fill = card.fill ? QVariant(*card.fill) : QVariant(),
          .toolTip = qtText(PanelCards::openDetail(card))};
}

}  // namespace

MenuBarPanelModel::MenuBarPanelModel(QObject* parent)
    : MenuBarPanelModel(sharedPanelSource(), parent) {}

// `source.clock` must not be null, because `openedAt_` is read from it here. That read goes
// through `clock_`, as `source.clock` has already been moved from, and so depends on `clock_`
// being declared before `openedAt_`.
MenuBarPanelModel::MenuBarPanelModel(Source source, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(source.current)),
      clock_(std::move(source.clock)),
      score_(std::move(source.score)),
      isSafeToQuit_(std::move(source.isSafeToQuit)),
      quit_(std::move(source.quit)),
      iconOf_(std::move(source.iconOf)),
      openedAt_(clock_->now()) {
  timer_.setInterval(source.refreshInterval);
  connect(&timer_, &QTimer::timeout, this, &MenuBarPanelModel::refresh);
  // Freshness is judged against the clock, so without this tick a reading would stay on show after
  // the snapshots stop coming.
  timer_.start();
  if (source.snapshotChanged != nullptr) {
    snapshots_ = connectToObject(*source.snapshotChanged, *this,
                                 [this](const MonitorSnapshot& snapshot) { receive(snapshot); });
  }
  if (source.notifications != nullptr) {
    // Resolving first lets the resolver observe changes before this object does, so its cache is
    // already dropped when `refresh` runs.
    (void)currentAppLanguage();
    // The notification itself is ignored, as `refresh` looks every text up again. A defaults
    // change therefore triggers a full rebuild whichever setting it concerns.
    const auto onLanguage = [this](const Notification&) { refresh(); };
    localeObserver_ = observeOnObject(*source.notifications,
                                      std::string(LanguageResolver::localeDidChangeNotification),
                                      *this, onLanguage);
    defaultsObserver_ = observeOnObject(
        *source.notifications, std::string(UserDefaults::didChangeNotification), *this, onLanguage);
  }
  // Running this in the constructor means the getters already return full content when QML first
  // reads them.
  refresh();
}

// These are the same two strings that `setProcessMetric` accepts, so a value read from the
// property can be written back.
QString MenuBarPanelModel::processMetric() const {
  return metric_ == PanelRows::ProcessMetric::cpu ? QStringLiteral("cpu")
                                                  : QStringLiteral("memory");
}

void MenuBarPanelModel::setProcessMetric(const QString& metric) {
  // Starting from the current metric makes an unknown string count as no change: "disk" leaves
  // `next` equal to `metric_` and returns without a signal.
  PanelRows::ProcessMetric next = metric_;
  if (metric == QStringLiteral("cpu")) {
    next = PanelRows::ProcessMetric::cpu;
  } else if (metric == QStringLiteral("memory")) {
    next = PanelRows::ProcessMetric::memory;
  }
  if (next == metric_) {
    return;
  }
  metric_ = next;
  // Sent after `metric_` is set, so handlers read the new metric, but the rows still belong to the
  // old one until `refresh` finishes.
  Q_EMIT processMetricChanged();
  refresh();
}

double MenuBarPanelModel::openedAt() const {
  // A double holds whole milliseconds exactly up to 2^53, about 9e15, while present dates are near
  // 1.7e12.
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(openedAt_.time_since_epoch()).count());
}

int MenuBarPanelModel::processMonitorTab() const {
  return static_cast<int>(PanelRows::monitorTab(metric_));
}

void MenuBarPanelModel::copyProcess(int row) const {
  // The index refers to the list of the latest rebuild, which may be shorter than the one QML last
  // drew. With three rows, 0 to 2 pass, and -1 or 3 does nothing.
  if (row < 0 || static_cast<std::size_t>(row) >= shownProcesses_.size()) {
    return;
  }
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear();
    const TopProcess& process = shownProcesses_[static_cast<std::size_t>(row)];
    clipboard->setText(qtText(MonitorProcessMenu::copyPIDText(process.name, process.pid)));
  }
}

bool MenuBarPanelModel::canQuitProcess(int row) const {
  // The order matters: the range is checked before indexing, and the callback is checked before
  // the call because an empty `std::function` throws. Without a rule, no process can be quit.
  return row >= 0 && static_cast<std::size_t>(row) < shownProcesses_.size() && isSafeToQuit_ &&
         isSafeToQuit_(shownProcesses_[static_cast<std::size_t>(row)].pid);
}

void MenuBarPanelModel::quitProcess(int row) const {
  // Asks the rule again at the click, since a rebuild may have changed the rows after the menu
  // opened. It also proves the index valid for the lookup below.
  if (!canQuitProcess(row) || !quit_) {
    return;
  }
  const TopProcess& process = shownProcesses_[static_cast<std::size_t>(row)];
  quit_(MonitorProcessMenu::quitAction(process.pid, process.name));
}

void MenuBarPanelModel::receive(const MonitorSnapshot& snapshot) {
  // The copy is kept so that timer, language and metric changes can rebuild without waiting for
  // the next snapshot.
  snapshot_ = snapshot;
  refresh();
}

void MenuBarPanelModel::refresh() {
  // One clock reading serves all sections, so they judge freshness at the same moment.
  const Clock::WallTime now = clock_->now();

  // Without a scorer the total stays unset and there are no reasons, which shows as a dash with
  // the fallback texts.
  const Score score = score_ ? score_(snapshot_) : Score{};
  std::vector<std::string> reasons;
  for (const std::string& key : score.reasonKeys) {
    reasons.push_back(L10n::string(reasonTextKey(key)));
  }
  // When no reasons join up, the explanation falls back to the score help and the subtitle to the
  // live status. Otherwise both carry the same sentence.
  const std::string joined = PanelHeader::joinReasons(reasons, currentAppLanguage());
  const QString explanation = joined.empty() ? localizedText(textKey("menupanel.score_help"))
                                             : qtText(L10n::format("diag.score.mainly", {joined}));
  const PanelHeader::ScoreTint tint = PanelHeader::tint(score.total);
  header_ = {
      .score = score.total ? QString::number(*score.total) : QStringLiteral("—"),
      .hasTotal = score.total.has_value(),
      .status = localizedText(PanelHeader::statusKey(score.total, now, openedAt_)),
      .subtitle = joined.empty() ? localizedText(textKey("menupanel.live_status")) : explanation,
      .explanation = explanation,
      .tint = tint == PanelHeader::ScoreTint::green    ? PanelTint::Green
              : tint == PanelHeader::ScoreTint::orange ? PanelTint::Orange
                                                       : PanelTint::Secondary,
      .facts = {qtText(snapshot_.host.chip), qtText(snapshot_.host.memoryLabel),
                qtText(snapshot_.host.macos)},
      .uptime = qtText(snapshot_.host.uptimeLabel),
  };

  cards_.clear();
  for (const PanelCards::MetricCard& card : PanelCards::cards(snapshot_, now, openedAt_)) {
    cards_ << cardValue(card);
  }

  // Cleared first, so a snapshot without a battery row leaves `shown` false and no old charge
  // behind.
  battery_ = {};
  if (const auto row = PanelRows::batteryRow(snapshot_, now)) {
    QString status = localizedText(row->status.key);
    // With a remaining pair the same key serves as a format string taking both parts, so the plain
    // lookup above is replaced.
    if (row->status.remaining) {
      status = qtText(L10n::format(row->status.key,
                                   {row->status.remaining->first, row->status.remaining->second}));
    }
    battery_ = {.shown = true,
                .charge = row->charge ? qtText(*row->charge) : QString(),
                .status = status,
                .arc = row->arc ? QVariant(*row->arc) : QVariant(),
                .charging = row->charging};
  }

  const PanelRows::ProcessList list = PanelRows::processes(snapshot_, now, openedAt_, metric_);
  // Must hold the same rows in the same order as `processes_`, because QML passes back a position
  // in that list.
  shownProcesses_ = list.rows;
  processes_.clear();
  for (const TopProcess& process : list.rows) {
    processes_ << PanelProcessValue{.pid = process.pid,
                                    .name = qtText(process.name),
                                    .value = qtText(PanelRows::processValue(process, metric_)),
                                    .toolTip = qtText(PanelRows::processToolTip(process)),
                                    .icon = iconOf_ ? iconOf_(process.pid) : QString()};
  }
  processMessage_ = list.messageKey.empty() ? QString() : localizedText(list.messageKey);
  // Five properties share this signal, so it is sent once, after the last of them is rebuilt. Sent
  // earlier, it would let QML read a new header beside old rows.
  Q_EMIT contentChanged();
}

}  // namespace corvane
