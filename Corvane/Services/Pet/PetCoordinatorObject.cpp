/*
 * Wraps the coordinator in a QObject that QML can bind to. Reads go straight to the coordinator,
 * and its one change signal is split into a Qt signal per property. Writes of the chat and sending
 * state are followed by a refresh, and the monitor is fetched at `start()`, not at construction.
 */
#include "Services/Pet/PetCoordinatorObject.hpp"

namespace corvane {

PetCoordinatorObject::PetCoordinatorObject(QObject* parent)
    : PetCoordinatorObject(PetCoordinatorEnvironment::application(), PetServiceSources::monitor,
                           parent) {}

PetCoordinatorObject::PetCoordinatorObject(
    PetCoordinatorEnvironment environment,
    std::function<std::shared_ptr<PetMonitorSource>()> monitor, QObject* parent)
    : QObject(parent),
      monitor_(std::move(monitor)),
      coordinator_(std::make_unique<PetCoordinator>(std::move(environment))) {
  // The handler captures a bare `this`, so the connection must not outlive this object; the
  // destructor ends it.
  changes_ = coordinator_->changed().connect([this](PetCoordinator::Property property) {
    switch (property) {
      case PetCoordinator::Property::mood:
        Q_EMIT moodChanged();
        break;
      case PetCoordinator::Property::banterLine:
        Q_EMIT banterLineChanged();
        break;
      case PetCoordinator::Property::isChatOpen:
        Q_EMIT chatOpenChanged();
        break;
      case PetCoordinator::Property::isAISending:
        Q_EMIT aiSendingChanged();
        break;
      case PetCoordinator::Property::aiOff:
        Q_EMIT aiOffChanged();
        break;
    }
  });
}

PetCoordinatorObject::~PetCoordinatorObject() {
  changes_.disconnect();
}

QString PetCoordinatorObject::mood() const {
  const std::string_view raw = rawValue(coordinator_->mood());
  return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

QString PetCoordinatorObject::banterLine() const {
  const auto& line = coordinator_->banterLine();
  return line.has_value() ? QString::fromStdString(*line) : QString();
}

void PetCoordinatorObject::setChatOpen(bool open) {
  coordinator_->setChatOpen(open);
  // Opening also empties the bubble, after the flag is set; closing skips that step.
  if (open) {
    coordinator_->clearBanter();
  }
  coordinator_->refresh();
}

void PetCoordinatorObject::setAISending(bool sending) {
  coordinator_->setAISending(sending);
  coordinator_->refresh();
}

void PetCoordinatorObject::start() {
  // The coordinator takes a weak pointer, so the monitor needs an owner besides this temporary, or
  // the pointer expires right after the call.
  coordinator_->start(monitor_());
}

}  // namespace corvane
