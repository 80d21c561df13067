// The panel's six metric cards as values, each a pure function of one snapshot, one moment and
// the panel's opening time. Texts are in the interface language; numbers never use the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>

#include "Services/Navigation/AppRoute.hpp"

namespace corvane::PanelCards {

enum class Tint { mint, red, orange, blue, cyan, purple };
enum class Graphic { coreBars, fill, sparkline, fanReading };

struct MetricCard {
  MonitorTab tab = MonitorTab::dashboard;
  std::string title;
  std::string_view symbol;
  Tint tint = Tint::mint;
  // Nothing, an empty text or "—" draws no badge chip.
  std::optional<std::string> badge;
  // "—" without a reading.
  std::string value;
  // Only the fan card has one, and only with a highest speed.
  std::optional<std::string> unit;
  std::string caption;
  Graphic graphic = Graphic::sparkline;
  // The bars' or the sparkline's values.
  std::vector<double> series;
  std::optional<double> maximum;
  // The fill's value.
  std::optional<double> fill;
};

// Processor, memory, disk, network, GPU and fans, in the grid's order.
[[nodiscard]] std::vector<MetricCard> cards(const MonitorSnapshot& snapshot, Clock::WallTime now,
                                            Clock::WallTime openedAt);

[[nodiscard]] MetricCard cpuCard(const MonitorSnapshot& s, Clock::WallTime now,
                                 Clock::WallTime openedAt);
[[nodiscard]] MetricCard memoryCard(const MonitorSnapshot& s, Clock::WallTime now,
                                    Clock::WallTime openedAt);
[[nodiscard]] MetricCard diskCard(const MonitorSnapshot& s, Clock::WallTime now,
                                  Clock::WallTime openedAt);
[[nodiscard]] MetricCard networkCard(const MonitorSnapshot& s, Clock::WallTime now,
                                     Clock::WallTime openedAt);
[[nodiscard]] MetricCard gpuCard(const MonitorSnapshot& s, Clock::WallTime now);
[[nodiscard]] MetricCard fanCard(const MonitorSnapshot& s, Clock::WallTime now);

// "995 GB", "2.0 TB": decimal gigabytes, terabytes from 1000 GB on.
[[nodiscard]] std::string capacity(double bytes);
// The card's tooltip, "menupanel.open_detail" filled with its title.
[[nodiscard]] std::string openDetail(const MetricCard& card);

}  // namespace corvane::PanelCards
