// The renderer chosen when the environment names none: the software renderer exactly where
// OpenGL would be drawn by the processor, and never against a renderer the environment names.
#include <QTemporaryDir>
#include <cctype>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "App/RendererChoice.hpp"

namespace corvane {
namespace {

// One machine and the choice expected for it. The X11 answer comes last and has a default, so rows
// for machines off X11 can end at the expected choice.
struct Case {
  const char* name;
  std::map<std::string, std::string> variables;
  // Device files under the stand-in /dev, and whether they can be opened.
  std::vector<std::pair<std::string, bool>> devices;
  bool software;
  // What the X server offers for direct rendering; nothing off X11.
  std::optional<bool> x11DirectRendering = std::nullopt;
};

class RendererChoiceTests : public ::testing::TestWithParam<Case> {};

TEST_P(RendererChoiceTests, ChoosesTheSoftwareRendererOnlyWhereOpenGLWouldBeDrawnInSoftware) {
  const Case& current = GetParam();
  QTemporaryDir devices;
  ASSERT_TRUE(devices.isValid());
  const std::filesystem::path root = devices.path().toStdString();
  // Made for every row, because opening a file with O_CREAT does not create its parent folder. A
  // row without devices therefore still has an empty dri folder.
  std::filesystem::create_directories(root / "dri");
  for (const auto& [relative, openable] : current.devices) {
    const std::filesystem::path device = root / relative;
    if (openable) {
      // A plain file is enough to stand for a device that opens; making a real node would need
      // privileges.
      const int descriptor = ::open(device.c_str(), O_CREAT | O_WRONLY, 0600);
      ASSERT_GE(descriptor, 0) << device;
      ::close(descriptor);
    } else {
      // A node that cannot be opened, even by root.
      std::filesystem::create_symlink(root / "gone", device);
    }
  }
  // Both functions refer to the current row, which outlives the environment, so the process's own
  // variables never enter the answer.
  GraphicsEnvironment environment{.variable = [&](const char* name) -> std::optional<std::string> {
                                    const auto found = current.variables.find(name);
                                    // Unset and empty stay apart: a missing name gives nothing, an
                                    // empty one an empty string. The row with an empty
                                    // QT_QUICK_BACKEND and no device expects software, so an empty
                                    // value must count as no choice. The explicit optional gives
                                    // both branches a common type.
                                    return found == current.variables.end()
                                               ? std::nullopt
                                               : std::optional<std::string>(found->second);
                                  },
                                  .devices = root,
                                  .x11DirectRendering = [&] { return current.x11DirectRendering; }};
  EXPECT_EQ(prefersSoftwareRenderer(environment), current.software) << current.name;
}

// Where a row ends in two booleans, the first is the expected choice and the second the X server's
// answer. With a render node, "true, false" expects software because direct rendering is not
// offered; naming opengl on the same machine turns the expectation to "false, false".
INSTANTIATE_TEST_SUITE_P(
    Machines, RendererChoiceTests,
    ::testing::Values(
        Case{"a render node", {}, {{"dri/card0", true}, {"dri/renderD128", true}}, false},
        Case{"NVIDIA's driver without a render node", {}, {{"nvidiactl", true}}, false},
        Case{"no graphics device", {}, {}, true},
        Case{"a display card without a render node", {}, {{"dri/card0", true}}, true},
        Case{"a render node that cannot be opened", {}, {{"dri/renderD128", false}}, true},
        Case{"software OpenGL asked for",
             {{"LIBGL_ALWAYS_SOFTWARE", "true"}},
             {{"dri/renderD128", true}},
             true},
        Case{"software OpenGL turned off",
             {{"LIBGL_ALWAYS_SOFTWARE", "0"}},
             {{"dri/renderD128", true}},
             false},
        Case{"Mesa's rasteriser named",
             {{"GALLIUM_DRIVER", "llvmpipe"}},
             {{"dri/renderD128", true}},
             true},
        Case{"OpenGL named without a graphics device", {{"QSG_RHI_BACKEND", "opengl"}}, {}, false},
        Case{"a renderer named without a graphics device",
             {{"QT_QUICK_BACKEND", "rhi"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}},
             {},
             false},
        Case{"an empty renderer name", {{"QT_QUICK_BACKEND", ""}}, {}, true},
        Case{"an X server with direct rendering", {}, {{"dri/renderD128", true}}, false, true},
        Case{"an X server without direct rendering", {}, {{"dri/renderD128", true}}, true, false},
        Case{"OpenGL named on an X server without direct rendering",
             {{"QSG_RHI_BACKEND", "opengl"}},
             {{"dri/renderD128", true}},
             false,
             false}),
    [](const ::testing::TestParamInfo<Case>& info) {
      // GoogleTest accepts only letters, digits and underscores here, and each name must be
      // unique. "NVIDIA's driver without a render node" becomes
      // "NVIDIA_s_driver_without_a_render_node", so two rows must differ in more than punctuation.
      std::string name = info.param.name;
      for (char& c : name) {
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
          c = '_';
        }
      }
      return name;
    });

}  // namespace
}  // namespace corvane
