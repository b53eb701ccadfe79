// Real salvages as root: chosen files of a FAT image attached read-only to
// a loop device, copied by the real copy tool through the Harvest Shell's
// pty and sudo. Skipped when not root.
#include <gtest/gtest.h>

#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "framework/DialogSeam.h"
#include "platform/BlockDevices.h"
#include "privileged/AuthenticatedShell.h"
#include "explore/ExploreSalvage.h"
#include "explore/SalvageTexts.h"
#include "shared/LanguageStrings.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RootRun.h"
#include "tests/support/WholeFile.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;
namespace T = ExploreSalvageTexts;
using explore::FoundFile;

namespace {

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random() & 0xFF);
  return data;
}

struct Sample {
  std::string extension, type, bytes;
};

class ExploreSalvageAsRoot : public RootRunFixture {
 protected:
  // A 16 MiB FAT16 image holding the samples, attached read-only; each
  // sample's record, found by its bytes in the image.
  std::vector<FoundFile> cardWith(const std::vector<Sample>& samples) {
    const fs::path image = work_ / "card.img";
    RunCommand("mkfs.vfat -C -F 16 '" + image.string() + "' 16384 >/dev/null");
    for (size_t i = 0; i < samples.size(); ++i) {
      const fs::path file = work_ / ("F" + std::to_string(i) + "." + samples[i].extension);
      std::ofstream(file, std::ios::binary) << samples[i].bytes;
      RunCommand("MTOOLS_SKIP_CHECK=1 mcopy -i '" + image.string() + "' '" + file.string() +
                 "' ::/");
      fs::remove(file);
    }
    const std::string bytes = ReadWholeFile(image);
    cardDevice_ = attach(image, true);
    std::vector<FoundFile> records;
    for (const Sample& sample : samples) {
      const size_t at = bytes.find(sample.bytes);
      EXPECT_NE(at, std::string::npos);
      records.push_back({sample.extension, sample.type, at, sample.bytes.size(), loops_.back()});
    }
    return records;
  }

  // Attaches an image; its device name.
  std::string attach(const fs::path& image, bool readOnly) {
    const std::string loop = attachLoop(image, readOnly);
    const auto device = platform::FindByKernelName(platform::SystemPaths{}, loop.substr(5));
    EXPECT_TRUE(device.has_value());
    return device ? device->bsdName : "";
  }

  // A small ext4 image (no reserved blocks), attached and mounted.
  fs::path ext4Volume(const std::string& name, const std::string& size) {
    const fs::path image = work_ / (name + ".img");
    RunCommand("truncate -s " + size + " '" + image.string() + "' && mkfs.ext4 -q -m 0 '" +
               image.string() + "'");
    attach(image, false);
    return mountLoop(loops_.back(), "ext4", false);
  }

  // Runs a salvage into `folder` to its end; false when it did not start.
  bool salvage(const std::vector<FoundFile>& chosen, const fs::path& folder,
               const std::string& device) {
    seam_.Queue(fw::DialogKind::SelectFolder, folder.string());
    gAuthenticatedShell shell;
    explore::ExploreSalvage job(shell);
    if (!job.Start({chosen, chosen.size(), device, "512", 0})) return false;
    EXPECT_TRUE(runEventsUntil([&] { return !job.Running(); }, 120000));
    return true;
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto& asked : seam_.asked)
      if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
    return texts;
  }

  static fs::path datedFolder(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().filename().string().rfind("Salvage ", 0) == 0) found.push_back(entry.path());
    return found.size() == 1 ? found[0] : fs::path();
  }

  std::string cardDevice_;
  fw::DialogSeam seam_;
};

}  // namespace

TEST_F(ExploreSalvageAsRoot, TheChosenFilesAreWrittenByteExact) {
  const std::vector<Sample> samples = {{"jpg", "JPEG", randomBytes(30000, 1)},
                                       {"pdf", "PDF", randomBytes(70001, 2)},
                                       {"jpg", "JPEG", randomBytes(5000, 3)}};
  const std::vector<FoundFile> records = cardWith(samples);
  const fs::path out = work_ / "out";
  fs::create_directory(out);
  ASSERT_TRUE(salvage(records, out, cardDevice_));
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0].rfind("3 of 3 files were copied", 0), 0u) << messages()[0];
  const fs::path dated = datedFolder(out);
  ASSERT_EQ(dated.filename().string().rfind("Salvage ", 0), 0u) << dated;
  EXPECT_EQ(ReadWholeFile(dated / "JPEG" / "File1.jpg"), samples[0].bytes);
  EXPECT_EQ(ReadWholeFile(dated / "PDF" / "File2.pdf"), samples[1].bytes);
  EXPECT_EQ(ReadWholeFile(dated / "JPEG" / "File3.jpg"), samples[2].bytes);
  EXPECT_EQ(seam_.launched, std::vector<std::string>{dated.string()})
      << "the renamer declined, the folder opens";
}

TEST_F(ExploreSalvageAsRoot, AFolderOnADiskBeingReadIsRefused) {
  const fs::path mounted = ext4Volume("disk", "4M");
  const std::string disk = loops_.back();
  const std::string diskName =
      platform::FindByKernelName(platform::SystemPaths{}, disk.substr(5))->bsdName;
  fs::create_directory(mounted / "out");
  const std::vector<FoundFile> card = cardWith({{"jpg", "JPEG", randomBytes(3000, 4)}});
  // The window's own disk; and a chosen file whose source is that disk.
  EXPECT_FALSE(salvage(card, mounted / "out", diskName));
  EXPECT_FALSE(salvage({{"jpg", "JPEG", 0, 512, disk}}, mounted / "out", ""));
  EXPECT_EQ(messages(), std::vector<std::string>(2, L::kText_CannotSaveToSalvagedDisk()));
  EXPECT_TRUE(fs::is_empty(mounted / "out"));
}

TEST_F(ExploreSalvageAsRoot, AFullOutputDiskEndsWithTheMessageAndKeepsWhatWasWritten) {
  const fs::path target = ext4Volume("small", "1M");
  struct statvfs volume {};
  ASSERT_EQ(statvfs(target.c_str(), &volume), 0);
  const uint64_t available = static_cast<uint64_t>(volume.f_bavail) * volume.f_frsize;
  ASSERT_GT(available, 100000u);
  // Exactly the free space, so the start is allowed; the dated folder and
  // the format folders then take blocks of their own.
  const std::vector<Sample> samples = {{"jpg", "JPEG", randomBytes(20000, 5)},
                                       {"pdf", "PDF", randomBytes(available - 20000, 6)}};
  const std::vector<FoundFile> records = cardWith(samples);
  ASSERT_TRUE(salvage(records, target, cardDevice_));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0].rfind(L::kText_InsufficientSpaceOnThisDisk(), 0), 0u) << messages()[0];
  EXPECT_NE(messages()[0].find("1 of 2 files were copied"), std::string::npos) << messages()[0];
  EXPECT_NE(messages()[0].find(T::kText_OutputDiskFull()), std::string::npos) << messages()[0];
  const fs::path dated = datedFolder(target);
  EXPECT_EQ(ReadWholeFile(dated / "JPEG" / "File1.jpg"), samples[0].bytes)
      << "what was written stays";
  // The cut file stays under its cut name with what fitted, and the summary says so.
  const fs::path cut = dated / "PDF" / "File2 (cut).pdf";
  EXPECT_FALSE(fs::exists(dated / "PDF" / "File2.pdf"));
  ASSERT_TRUE(fs::exists(cut));
  const uint64_t kept = fs::file_size(cut);
  EXPECT_EQ(ReadWholeFile(cut), samples[1].bytes.substr(0, kept));
  EXPECT_NE(messages()[0].find(T::kText_KeptCut(kept, samples[1].bytes.size())),
            std::string::npos)
      << messages()[0];
}

// Starts past what a double holds exactly, and past what the tool reads:
// each goes to the tool digit for digit, and each that cannot be copied is
// counted as failed with its reason, never as a copy.
TEST_F(ExploreSalvageAsRoot, RangeNumbersReachTheToolExactlyOrTheFileFails) {
  const Sample sample{"jpg", "JPEG", randomBytes(3000, 7)};
  const std::vector<FoundFile> records = cardWith({sample});
  const std::string source = records[0].source;
  const uint64_t starts[] = {(uint64_t{1} << 53) + 1, (uint64_t{1} << 63) - 1, UINT64_MAX};
  std::vector<FoundFile> chosen = {records[0]};
  for (const uint64_t start : starts) chosen.push_back({"jpg", "JPEG", start, 100, source});
  const fs::path out = work_ / "out";
  fs::create_directory(out);
  ASSERT_TRUE(salvage(chosen, out, cardDevice_));
  ASSERT_EQ(messages().size(), 1u);
  const std::string summary = messages()[0];
  EXPECT_EQ(summary.rfind("1 of 4 files were copied", 0), 0u) << summary;
  // Past the device's end: nothing to read there.
  EXPECT_NE(summary.find("File2.jpg (JPEG file at byte 9007199254740993): " +
                         T::kText_ReadFailed(starts[0])),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("File3.jpg (JPEG file at byte 9223372036854775807): " +
                         T::kText_ReadFailed(starts[1])),
            std::string::npos)
      << summary;
  // Beyond what the tool reads: its "!,3" answer.
  EXPECT_NE(summary.find("File4.jpg (JPEG file at byte 18446744073709551615): " +
                         T::kText_RangeNotTaken()),
            std::string::npos)
      << summary;
  EXPECT_EQ(ReadWholeFile(datedFolder(out) / "JPEG" / "File1.jpg"), sample.bytes);
}
