#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Detail/KernelText.hpp>
#include <PlatformKit/FileSystem.hpp>

namespace corvane::KernelFiles {

std::optional<std::string> text(const std::string& path) {
  Result<std::string> content = FileSystem::readFile(path);
  if (!content) {
    return std::nullopt;
  }
  return std::move(*content);
}

std::optional<std::string> trimmedText(const std::string& path) {
  const std::optional<std::string> content = text(path);
  if (!content) {
    return std::nullopt;
  }
  const std::string_view whole = *content;
  const std::string_view value = KernelText::trimmed(whole.substr(0, whole.find('\0')));
  if (value.empty()) {
    return std::nullopt;
  }
  return std::string(value);
}

}  // namespace corvane::KernelFiles
