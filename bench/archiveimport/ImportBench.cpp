// Imports result archives of the same found files saved in ascending and in
// descending order of their starts, through the archive reader, the
// found-file store and the results list as the explore window's import uses
// them, and prints both times and their ratio (descending should stay within
// twice the ascending time).
//
//   archive_import_bench FOLDER [FILES]     (default 100000)
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/ListBox.h"
#include "explore/FoundFileStore.h"
#include "explore/ResultArchive.h"
#include "explore/ResultsList.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path writeArchive(const std::filesystem::path& folder, const char* name,
                                   uint64_t files, bool descending) {
  const std::filesystem::path path = folder / name;
  std::ofstream out(path, std::ios::binary);
  const char* types[] = {"JPEG", "PNG", "PDF", "MP3"};
  for (uint64_t i = 0; i < files; ++i) {
    const uint64_t n = descending ? files - i : i + 1;
    out << explore::ArchiveRecords({"jpg", types[n % 4], n * 4096, 4096, "/dev/sdb"});
  }
  return path;
}

// Seconds to import the archive; the number of files it held.
double import(const std::filesystem::path& archive, size_t& imported) {
  fw::ListBox list;
  explore::FoundFileStore store;
  explore::ResultsList results(list, store);
  results.Configure();
  const Clock::time_point began = Clock::now();
  explore::ArchiveReader reader(archive);
  explore::FoundFile file;
  store.BeginBulk();
  using Step = explore::ArchiveReader::Step;
  for (Step step; (step = reader.Next(file)) == Step::File || step == Step::Reading;) {
    if (step == Step::Reading) continue;
    const explore::FoundFileStore::AddResult added = store.Add(file);
    if (added.newGroup) results.FileAdded(added);
  }
  store.EndBulk();
  results.StoreSorted();
  results.ShowGroupCounts();
  imported = store.size();
  return std::chrono::duration<double>(Clock::now() - began).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: archive_import_bench FOLDER [FILES]\n");
    return 2;
  }
  QApplication application(argc, argv);
  const std::filesystem::path folder = argv[1];
  const uint64_t files = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 100000;
  const auto ascending = writeArchive(folder, "ascending.dat", files, false);
  const auto descending = writeArchive(folder, "descending.dat", files, true);
  size_t ascendingFiles = 0, descendingFiles = 0;
  const double up = import(ascending, ascendingFiles);
  const double down = import(descending, descendingFiles);
  std::printf("%llu files: ascending %.3f s (%zu imported), descending %.3f s (%zu imported)\n",
              static_cast<unsigned long long>(files), up, ascendingFiles, down, descendingFiles);
  std::printf("descending / ascending: %.2f (goal: at most 2)\n", down / up);
  return 0;
}
