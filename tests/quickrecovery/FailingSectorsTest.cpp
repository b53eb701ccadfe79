// Recover and Salvage on a failing disk, as root: a card of real pictures, a
// sound and an archive (all deleted) served through the tests' failing disk,
// with unreadable stretches of one sector up to 1 MiB inside the files, at a
// file's last sector and across the end of one file into the next. Every
// file a stretch touches is written, its readable bytes as the card's and
// its unreadable sectors as zeros, and the ending names it as partial with
// how much could not be read; every other file comes out whole.
#include "base/CutName.h"
#include "quickrecovery/RunTexts.h"
#include "shared/LanguageStrings.h"
#include "tests/quickrecovery/RunAsRoot.h"
#include "tests/support/FailingCard.h"
#include "tests/support/FailingDisk.h"

namespace fs = std::filesystem;
namespace L = gVarnholtLanguageStrings;

namespace {

class FailingSectors : public QuickRecoveryRunAsRoot {
 protected:
  // Runs the mode over the card with each case's stretches, and checks what
  // it wrote and said.
  void runEachCase(const std::string& mode) {
    const FailingCard card = MakeFailingCard(work_, ModeCardTable());
    ASSERT_EQ(card.failure, "");
    for (const uint64_t length : {uint64_t{512}, uint64_t{8 * 512}, uint64_t{64 << 10},
                                  uint64_t{1 << 20}}) {
      SCOPED_TRACE(mode + ", stretches of " + std::to_string(length) + " bytes");
      const Stretches stretches = CaseStretches(card, length);
      const fs::path run = work_ / ("run" + std::to_string(length));
      fs::create_directories(run);
      FailingDisk disk(card.image, stretches, run);
      if (!disk.failure().empty()) GTEST_SKIP() << disk.failure();
      seam_.asked.clear();
      PellmarUndeleteWindow window(addDriveRecord(disk.loop()), mode);
      const fs::path out = run / "out";
      fs::create_directory(out);
      runWindow(window, out);
      ASSERT_FALSE(messages().empty());
      std::vector<fs::path> folders(fs::directory_iterator(out), {});
      ASSERT_EQ(folders.size(), 1u) << messages().back();
      expectKept(card, stretches, FilesByPath(folders[0]), messages().back());
    }
  }

  static void expectKept(const FailingCard& card, const Stretches& stretches,
                         const std::map<std::string, std::string>& written,
                         const std::string& ending) {
    std::string problems;
    for (const KeptFile& kept : CheckKeptFiles(card, stretches, written, ending, problems)) {
      // a file whose end its walk could not tell is named so; a whole one is not
      if (kept.bytes->size() < kept.file->bytes.size()) {
        EXPECT_TRUE(tovrin::IsCutName(kept.path)) << "named cut: " << kept.path;
      }
      if (!Touched(*kept.file, stretches)) {
        EXPECT_FALSE(tovrin::IsCutName(kept.path)) << kept.path;
      }
    }
    EXPECT_EQ(problems, "") << ending;
  }
};

}  // namespace

TEST_F(FailingSectors, RecoverKeepsEveryTouchedFileAndNamesItPartial) {
  runEachCase(L::kCaption_Undelete());
}

TEST_F(FailingSectors, SalvageKeepsEveryTouchedFileAndNamesItPartial) {
  runEachCase(L::kCaption_Salvage());
}
