/*
 * Maps each kind of proposed action to a symbol and text keys, taking the heading key from
 * `TovikAction` so that it is defined in one place.
 */
#include "Views/Pogwell/Chat/ChatActionKindStyle.hpp"

namespace corvane {

ChatActionKindStyle ChatActionKindStyle::of(TovikAction::Kind kind) {
  using Kind = TovikAction::Kind;
  const std::string_view heading = TovikAction::fallbackLabelKey(kind);
  // Without a `default`, a compiler that checks enum switches can point out a newly added kind;
  // until it has a case, it gets the general arrow and "go" button below.
  switch (kind) {
    case Kind::cleanup:
      return {"trash", "chat.act.open", heading};
    case Kind::uninstall:
      return {"shippingbox", "chat.act.preview", heading};
    case Kind::openSoftware:
      return {"square.grid.2x2", "chat.act.open", heading};
    case Kind::openMonitor:
      return {"gauge.with.dots.needle.67percent", "chat.act.open", heading};
    case Kind::openDiagnostic:
      return {"stethoscope", "chat.act.open", heading};
    case Kind::quitProcess:
      return {"xmark.circle", "chat.act.quit", heading};
    case Kind::openSettings:
      return {"gearshape", "chat.act.open", heading};
    case Kind::none:
      break;
  }
  return {"arrow.right.circle", "chat.act.go", heading};
}

}  // namespace corvane
