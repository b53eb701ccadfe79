/*
 * Builds a fake machine, picture folder, fresh temporary output folder, sudo command globals and a
 * dialog seam before each salvage test, and removes them afterwards. The start helper queues the
 * folder answer, then starts the job with a fixed store size and device. Messages and the dated
 * folder are read back from the seam and the output folder afterwards.
 */
#include "tests/exploresalvage/SalvageFixture.h"

#include <cstdlib>

#include "framework/Picture.h"
#include "shared/ProgramState.h"

namespace fs = std::filesystem;

void SalvageFixture::SetUp() {
  FakeSystem::BuildStandardMachine(system_);
  system_.exportEnvironment();
  fw::PictureStore::setFolder(QString(TOVRIN_BUNDLE_DIR) + "/Resources");
  std::string pattern = (fs::temp_directory_path() / "tovrin-salvage-XXXXXX").string();
  // mkdtemp fills in the Xs in place, so the pattern now names the folder it created.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  output_ = pattern;
  gVarnholtGlobals1::gSudo = "sudo -p Password: ";
  gVarnholtGlobals1::gCLIRoot = "nice -n -10 /bundle/";
  gVarnholtGlobals1::gSudoKill = ";sudo -k";
  seam_ = std::make_unique<fw::DialogSeam>();
}

void SalvageFixture::TearDown() {
  seam_.reset();
  std::error_code ignored;
  // Owner access is restored first, so folders a test made unwritable can still be removed;
  // failures are ignored.
  fs::permissions(output_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(output_, ignored);
  fw::PictureStore::setFolder({});
}

bool SalvageFixture::start(ScriptedSalvage& job, const fs::path& folder,
                           std::vector<explore::FoundFile> chosen,
                           const std::string& blockSize) {
  // The folder answer is queued before Start, which asks the seam for it.
  seam_->Queue(fw::DialogKind::SelectFolder, folder.string());
  explore::SalvageRequest request;
  request.chosen = std::move(chosen);
  request.storeSize = 1234;
  request.device = "disk5s1";
  request.blockSize = blockSize;
  return job.Start(std::move(request));
}

std::vector<std::string> SalvageFixture::messages() const {
  std::vector<std::string> texts;
  for (const fw::DialogSeam::Asked& asked : seam_->asked)
    if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
  return texts;
}

fs::path SalvageFixture::datedFolder(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind("Salvage ", 0) == 0) found.push_back(entry.path());
  // An empty path unless exactly one folder starts with "Salvage ".
  return found.size() == 1 ? found[0] : fs::path();
}
