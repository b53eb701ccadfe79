// The explore window's preview of a found 3 MB picture, from the click on its
// row to the picture in the previewer's window, through the real sudo and
// scanner:
//   preview N s   the median over the rounds; each click comes a second after
//                 the last (or after the user opened the picture's group), as a
//                 user's would, and finds the window's shells as that pause
//                 left them.
// The previewer's window is the one Lumbrey shows, driven in this process
// from its own library and serving the program's hand-over folder, so the
// moment its picture changes is seen here; the program hands it the file as
// it hands it to the previewer it started.
//
//   explore_preview_bench --make-image IMAGE        a device image holding the picture
//   explore_preview_bench KERNEL_NAME [ROUNDS]       (as root; KERNEL_NAME: "loop3")
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <any>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ExploreBench.h"
#include "ViewerInstance.h"
#include "explore/PellmarWindow.h"
#include "framework/DialogSeam.h"
#include "shared/FileSystemHelpers.h"

namespace {

using explore_bench::Clock;
using explore_bench::RunEventsUntil;
using explore_bench::SecondsSince;

constexpr int kPauseMs = 1000;  // between a user's clicks
constexpr qsizetype kPictureBytes = 3 * 1000 * 1000;
constexpr std::streamoff kPictureAt = 1 << 20;

// A photograph's worth of pixels (12 million), smooth with grain, saved at
// the JPEG quality that brings it nearest 3 MB.
QByteArray photoOf3MB() {
  QImage image(4000, 3000, QImage::Format_RGB32);
  QRandomGenerator grain(5);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const int noise = static_cast<int>(grain.bounded(24));
      row[x] = qRgb((x / 16 + noise) & 255, (y / 12 + noise) & 255, ((x + y) / 28 + noise) & 255);
    }
  }
  QByteArray best;
  for (int quality = 95; quality >= 20; quality -= 2) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    if (best.isEmpty() || std::abs(bytes.size() - kPictureBytes) < std::abs(best.size() - kPictureBytes))
      best = bytes;
    if (bytes.size() <= kPictureBytes) break;
  }
  return best;
}

int makeImage(const char* path) {
  const QByteArray picture = photoOf3MB();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.seekp(kPictureAt);
  out.write(picture.constData(), picture.size());
  // The device ends a megabyte past the picture, on a sector's end.
  const std::streamoff end = (kPictureAt + picture.size() + kPictureAt + 511) / 512 * 512;
  out.seekp(end - 1);
  out.put('\0');
  if (!out) {
    std::fprintf(stderr, "explore_preview_bench: %s not written\n", path);
    return 1;
  }
  std::printf("a picture of %lld bytes\n", static_cast<long long>(picture.size()));
  return 0;
}

// The row of the first file row under the group row `group`, which is expanded.
int firstFileRow(explore::PellmarWindow& window, int group) {
  window.ListBox1->SetExpanded(group, true);
  for (int row = group + 1; row < window.ListBox1->ListCount(); ++row)
    if (window.results.KindOf(row) == explore::ResultsList::RowKind::File) return row;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--make-image") {
    QApplication application(argc, argv);
    return makeImage(argv[2]);
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: explore_preview_bench KERNEL_NAME [ROUNDS]\n");
    return 2;
  }
  QApplication application(argc, argv);
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::optional<explore::ExploreDevice> explored = explore_bench::SetUpExploreDevice(argv[1]);
  if (!explored) return 1;
  const gVarnholtGlobals1::MaybeItem temp = gVarnholtGlobals1::FS_TempFolder();
  if (!temp || !temp->Exists()) {
    std::fprintf(stderr, "explore_preview_bench: no private temporary folder\n");
    return 1;
  }
  lumbrey::ViewerInstance viewer(temp->Path(), ::getpid());
  if (!viewer.Start()) {
    std::fprintf(stderr, "explore_preview_bench: another previewer serves %s\n",
                 temp->Path().c_str());
    return 1;
  }

  fw::DialogSeam seam;
  bool finished = false;
  auto window = explore_bench::OpenForEntireDeviceScan(*explored, seam, finished);
  window->PushButton3_Action();
  if (!RunEventsUntil([&] { return finished && !window->scan.Running(); }, 120) ||
      window->store.empty()) {
    std::fprintf(stderr, "explore_preview_bench: the scan found no picture\n");
    return 1;
  }

  const int row = firstFileRow(*window, 0);
  if (row < 0) {
    std::fprintf(stderr, "explore_preview_bench: no file row\n");
    return 1;
  }
  std::vector<double> clicks;
  qint64 shown = viewer.Window().ShownPicture().cacheKey();
  for (int round = 0; round < rounds; ++round) {
    RunEventsUntil([] { return false; }, kPauseMs / 1000.0);
    window->ListBox1->SetListIndex(-1);
    const Clock::time_point clicked = Clock::now();
    window->ListBox1->SetListIndex(row);
    if (!RunEventsUntil(
            [&] {
              const QImage picture = viewer.Window().ShownPicture();
              return !picture.isNull() && picture.cacheKey() != shown;
            },
            30)) {
      std::fprintf(stderr, "explore_preview_bench: no picture shown within 30 s\n");
      return 1;
    }
    clicks.push_back(SecondsSince(clicked));
    shown = viewer.Window().ShownPicture().cacheKey();
  }
  std::printf("preview clicks:");
  for (double seconds : clicks) std::printf(" %.2f", seconds);
  std::printf(" s\npreview %.2f s\n", explore_bench::Median(clicks));
  seam.Queue(fw::DialogKind::Message, "Don't Save");
  window->Close();
  window.reset();
  return 0;
}
