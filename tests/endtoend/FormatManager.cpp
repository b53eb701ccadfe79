#include "tests/endtoend/FormatManager.h"

#include <filesystem>
#include <optional>

#include "plugins/halvicktypes/HalvickTypesCodec.h"
#include "tests/support/ThrowawayAccount.h"
#include "tests/support/WholeFile.h"

namespace endtoend {

namespace {

// The explore window's formats button; the manager's Process button.
constexpr Place kFormatsButton = {127, 45 + kMenuBar};
constexpr Place kProcessButton = {657, 490 + kMenuBar};

}  // namespace

std::string OpenFormatManager(EndToEnd& flow, const std::string& explore) {
  flow.desktop().focus(explore);
  flow.desktop().click(explore, kFormatsButton.x, kFormatsButton.y);
  const std::string manager = flow.desktop().waitForWindow(kFormatManager);
  EXPECT_FALSE(manager.empty()) << "the formats button opened no format manager";
  if (manager.empty()) return "";
  flow.desktop().raise(manager);
  EXPECT_TRUE(flow.desktop().waitUntilStill(manager, kBuiltInFormats))
      << "the built-in list never settles";
  return manager;
}

bool OfferExamples(EndToEnd& flow, const std::string& manager,
                   const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    // A key pressed as the window takes its focus back from the last
    // dialog may not reach it: pressed again until the dialog comes.
    const bool opened = waitFor(
        [&] {
          flow.desktop().focus(manager);
          flow.desktop().key("ctrl+o");
          return !flow.desktop().waitForWindow(kOpenDialog, std::chrono::seconds(3)).empty();
        },
        std::chrono::seconds(30));
    EXPECT_TRUE(opened) << "Ctrl+O opened no Open dialog";
    if (!opened || !flow.nameInFileDialog(kOpenDialog, path, "example-opened")) return false;
  }
  return true;
}

bool StartLearning(EndToEnd& flow, const std::string& manager, const std::function<bool()>& started,
                   std::chrono::milliseconds limit) {
  flow.desktop().waitUntilStill(manager, kFormatManagerWindow);
  flow.desktop().screenshot("examples-listed");
  // A click meant for a window that has not taken its focus back is lost;
  // one on a busy Process button is ignored.
  const bool learning = waitFor(
      [&] {
        flow.desktop().focus(manager);
        flow.desktop().click(manager, kProcessButton.x, kProcessButton.y);
        return waitFor(started, std::chrono::seconds(5));
      },
      limit);
  EXPECT_TRUE(learning) << "Process did not start the learner";
  return learning;
}

std::string CustomFormatsFile(const ThrowawayAccount& account) {
  return account.home() + "/.local/share/Tovrin/HalvickTypes";
}

std::vector<std::string> SavedFormatNames(const std::string& file) {
  const std::optional<std::string> text = halvicktypes::DecodeFile(ReadWholeFile(file));
  std::vector<std::string> names;
  if (!text) return names;
  const std::string separator(halvicktypes::kEntrySeparator);
  for (size_t at = text->find(separator); at != std::string::npos;
       at = text->find(separator, at + 1)) {
    const size_t name = at + separator.size();
    names.push_back(text->substr(name, text->find('\r', name) - name));
  }
  return names;
}

}  // namespace endtoend
