/*
 * Adapts the pet coordinator to the PogwellPet interface by forwarding each call unchanged, and
 * hands the same coordinator to QML through object().
 */
#include "Views/Pogwell/PogwellPet.hpp"

#include <QQmlEngine>

#include "Services/Pet/PetCoordinatorObject.hpp"

namespace corvane {
namespace {

class CoordinatorPet final : public PogwellPet {
 public:
  // The coordinator is a member held by value, so the QML engine must never take ownership and
  // delete it; the pointer from object() is valid only while this adapter lives.
  CoordinatorPet() { QQmlEngine::setObjectOwnership(&coordinator_, QQmlEngine::CppOwnership); }

  void start() override { coordinator_.start(); }
  void stop() override { coordinator_.stop(); }
  void setAIOff(bool off) override { coordinator_.setAIOff(off); }
  void announce(const QString& line) override { coordinator_.announce(line); }
  void clearBanter() override { coordinator_.clearBanter(); }
  void refresh() override { coordinator_.refresh(); }
  void setChatOpen(bool open) override { coordinator_.setChatOpen(open); }
  void setAISending(bool sending) override { coordinator_.setAISending(sending); }
  QObject* object() override { return &coordinator_; }

 private:
  PetCoordinatorObject coordinator_;
};

}  // namespace

std::unique_ptr<PogwellPet> PogwellPet::application() {
  return std::make_unique<CoordinatorPet>();
}

}  // namespace corvane
