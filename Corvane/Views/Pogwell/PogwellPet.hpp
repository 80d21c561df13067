// What the mascot overlay tells the pet's coordinator, so tests can see each call. The
// application's is the coordinator on the shared services; `object()` is what QML draws from
// ("mood", "banterLine").
#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace corvane {

class PogwellPet {
 public:
  virtual ~PogwellPet() = default;

  virtual void start() = 0;
  virtual void stop() = 0;
  virtual void setAIOff(bool off) = 0;
  virtual void announce(const QString& line) = 0;
  virtual void clearBanter() = 0;
  virtual void refresh() = 0;
  virtual void setChatOpen(bool open) = 0;
  virtual void setAISending(bool sending) = 0;
  [[nodiscard]] virtual QObject* object() = 0;

  // The coordinator of the application's services.
  [[nodiscard]] static std::unique_ptr<PogwellPet> application();
};

}  // namespace corvane
