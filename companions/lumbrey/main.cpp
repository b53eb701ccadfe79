// Lumbrey, the previewer: shows the file that the program hands over in
// "path.txt" of the folder named by --handover (companions/handover/HandOver.h).
#include <QApplication>

#include <cstdio>

#include "HandOver.h"
#include "ViewerInstance.h"

int main(int argc, char** argv) {
  const std::optional<std::filesystem::path> folder = handover::FolderFromArguments(argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName("Lumbrey");
  if (!folder) {
    std::fprintf(stderr, "Lumbrey: start it with %s FOLDER\n", handover::kFolderOption.data());
    return 2;
  }
  if (const std::error_code error = handover::CheckPrivateFolder(*folder)) {
    std::fprintf(stderr, "Lumbrey: %s: %s\n", folder->c_str(), error.message().c_str());
    return 1;
  }
  lumbrey::ViewerInstance instance(*folder, handover::OwnerFromArguments(argc, argv));
  if (!instance.Start()) return 0;
  return application.exec();
}
