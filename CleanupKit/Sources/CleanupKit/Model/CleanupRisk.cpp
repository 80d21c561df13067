/*
 * Maps each risk to its short Chinese label and its longer advice, both views of string literals.
 */
#include <CleanupKit/Model/CleanupRisk.hpp>

namespace corvane {

std::string_view label(CleanupRisk risk) {
  switch (risk) {
    case CleanupRisk::safe:
      return "可清";
    case CleanupRisk::rebuild:
      return "可清·会重建";
    case CleanupRisk::caution:
      return "谨慎";
    case CleanupRisk::skip:
      return "建议保留";
  }
  // Reached only by a value outside the enum; without a default case, compilers can warn about an
  // unhandled risk.
  return {};
}

std::string_view tip(CleanupRisk risk) {
  switch (risk) {
    case CleanupRisk::safe:
      return "清了通常没事，进废纸篓可撤销";
    case CleanupRisk::rebuild:
      return "清了会自己长回来，只是下次慢一点";
    case CleanupRisk::caution:
      return "建议确认路径再勾；拿不准就跳过";
    case CleanupRisk::skip:
      return "默认不勾，避免误伤系统或账号相关缓存";
  }
  return {};
}

}  // namespace corvane
