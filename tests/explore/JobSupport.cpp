/*
 * Gives the explore job tests their doubles and helpers. TestHost keeps found files sorted by
 * start without duplicates and counts resets and progress windows. ScriptedTool remembers whether
 * a tool prompt waits, fails the test on a write made without one, and on End clears its state and
 * raises onDone. FreeRangeLine and FoundLine build tool lines. JobFixture gives each test a
 * private home for XDG_DATA_HOME and XDG_RUNTIME_DIR, fixes the global sudo and tool prefixes, and
 * installs the dialog seam that messages() and playStep read.
 */
#include "tests/explore/JobSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/Text.h"
#include "formats/SalvageState.h"
#include "shared/ProgramState.h"
#include "shared/ShellModule.h"

namespace explore_test {

namespace fs = std::filesystem;

explore::ExploreDevice JobDevice(const std::string& name, uint64_t size) {
  explore::ExploreDevice device;
  device.thedevice = name;
  device.sizeText = std::to_string(size);
  device.devsize = size;
  // The block size is kept as text. The media word keeps its trailing space, which is why the
  // expected scanner lines read "-e disk  -a" with two spaces.
  device.dablocksizeyo = "512";
  device.myformat = "disk ";
  return device;
}

// Walks the whole store: a duplicate may sit after the insertion point, so the loop does not stop
// there. A duplicate needs the same start and, ignoring letter case, the same type and source. A
// file goes before the first entry that starts later, so with entries at 4096 and 8192, a new type
// at 8192 lands after the existing 8192 entry.
explore::AddOutcome TestHost::Process_FoundFile(const explore::FoundFile& file) {
  auto at = store.end();
  for (auto it = store.begin(); it != store.end(); ++it) {
    if (it->start == file.start && tovrin::eqNoCase(it->type, file.type) &&
        tovrin::eqNoCase(it->source, file.source))
      return explore::AddOutcome::Duplicate;
    if (at == store.end() && file.start < it->start) at = it;
  }
  // When no entry starts later, `at` is still end() and the file is appended.
  store.insert(at, file);
  return explore::AddOutcome::Added;
}

std::optional<explore::FoundFile> TestHost::FoundFileAt(size_t index) const {
  if (index >= store.size()) return std::nullopt;
  return store[index];
}

void TestHost::Cleanup_Reset() {
  // A reset also drops any open progress window, as well as the store.
  ++resets;
  store.clear();
  CloseProgress();
}

explore::ProgressWindow& TestHost::OpenProgress(const std::string& title, uint64_t total) {
  // Every opening is recorded, so a test can count the windows and read their totals. A second
  // opening replaces the window held before.
  progressTotals.push_back(total);
  progress_ = std::make_unique<explore::ProgressWindow>(title, true, total, "Bad Blocks", "Found");
  return *progress_;
}

void TestHost::CloseProgress() {
  if (!progress_) return;
  progress_->Close();
  // Ownership passes to Qt, whose event loop deletes the window later rather than inside this
  // call.
  progress_.release()->deleteLater();
}

void ScriptedTool::toolSays(const std::string& line) {
  // What the shell would hand over: the tool's prompt lines wait for an answer.
  const toolruns::ToolLineKind kind = toolruns::ClassifyToolLine(line);
  // Only these three kinds of line open an answer. Any other line the tool says clears a prompt
  // that was waiting.
  promptWaiting_ = kind == toolruns::ToolLineKind::OptionPrompt ||
                   kind == toolruns::ToolLineKind::SourcePrompt ||
                   kind == toolruns::ToolLineKind::Question;
}

void ScriptedTool::SignIn() {
  // A shell already started, or signed in, or still signing in, is not signed in again, so signIns
  // counts only real sign-ins.
  if (started || signedIn || signingIn) return;
  ++signIns;
  signedIn = !slowSignIn;
  signingIn = slowSignIn;
}

void ScriptedTool::WriteLine(const std::string& text) {
  // Writing makes the shell busy and uses up the prompt, so a second write with no new tool line
  // between fails the test.
  signedIn = false;
  if (!promptWaiting_) ADD_FAILURE() << "\"" << text << "\" written while no prompt waits";
  promptWaiting_ = false;
  written.push_back(text);
}

void ScriptedTool::End(const std::string&) {
  queued.clear();
  started = signedIn = signingIn = false;
  promptWaiting_ = false;
  ++ends;
  // Ending() is true only while onDone runs, so the handler can tell that the end came through
  // End.
  ending_ = true;
  if (onDone) onDone();
  ending_ = false;
}

std::string FreeRangeLine(const std::vector<std::pair<uint64_t, uint64_t>>& ranges) {
  // Twenty digits hold any uint64_t, plus the terminator. The count comes first, then the start
  // and length of each range, each zero-padded with no separators. For example, {{100, 50}} gives
  // "VDB,Blankspace" followed by the 20-digit 1, 100 and 50.
  char field[21];
  std::string line = "VDB,Blankspace";
  auto put = [&](uint64_t value) {
    snprintf(field, sizeof field, "%020llu", static_cast<unsigned long long>(value));
    line += field;
  };
  put(ranges.size());
  for (const auto& [start, length] : ranges) {
    put(start);
    put(length);
  }
  return line;
}

std::string FoundLine(uint64_t start, uint64_t length, const std::string& source,
                      const std::string& format, const std::string& extension) {
  // The source's length comes before the source. For example, FoundLine(4096, 2048, "/dev/sdb1")
  // gives "Dastrel,4096,filefound,2048,jpg,JPEG,1,9,source,/dev/sdb1".
  return "Dastrel," + std::to_string(start) + ",filefound," + std::to_string(length) + "," +
         extension + "," + format + ",1," + std::to_string(source.size()) + ",source," + source;
}

bool Matches(const std::string& written, const std::string& expected) {
  // rfind(prefix, 0) == 0 is a starts-with test. "-o 4096 *" matches any line that begins "-o 4096
  // ", and a lone "*" matches anything.
  if (!expected.empty() && expected.back() == '*')
    return written.rfind(expected.substr(0, expected.size() - 1), 0) == 0;
  return written == expected;
}

void JobFixture::SetUp() {
  std::string pattern = (fs::temp_directory_path() / "tovrin-explore-XXXXXX").string();
  // mkdtemp fills in the XXXXXX in place, so `pattern` becomes the made folder's path.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  home_ = pattern;
  fs::create_directory(home_ + "/run");
  // The runtime folder is made owner-only, as XDG_RUNTIME_DIR requires.
  fs::permissions(home_ + "/run", fs::perms::owner_all);
  setenv("XDG_DATA_HOME", (home_ + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home_ + "/run").c_str(), 1);
  // These prefixes make up the expected commands, such as "sudo -p Password: nice -n -10
  // /bundle/Mennick;sudo -k".
  gVarnholtGlobals1::gSudo = "sudo -p Password: ";
  gVarnholtGlobals1::gSudoKill = ";sudo -k";
  gVarnholtGlobals1::gCLIRoot = "nice -n -10 /bundle/";
  ShellModule::gCLIPath = "/bundle/";
  PellmarFunctions::gPrefs_SalvageFilter = "11111";
  seam_ = std::make_unique<fw::DialogSeam>();
}

void JobFixture::TearDown() {
  // The seam goes before the folder is removed.
  seam_.reset();
  fs::remove_all(home_);
}

void JobFixture::playStep(const std::vector<std::string>& written, const std::function<void()>& act,
                          const std::vector<std::string>& writes, const std::string& message) {
  // Counts are taken before `act`, so only what this step wrote and showed is compared.
  const size_t writtenBefore = written.size();
  const size_t messagesBefore = messages().size();
  act();
  const std::vector<std::string> now(written.begin() + writtenBefore, written.end());
  // A wrong count ends the step before the writes are matched one by one.
  ASSERT_EQ(now.size(), writes.size()) << (now.empty() ? "" : now[0]);
  for (size_t w = 0; w < now.size(); ++w) EXPECT_TRUE(Matches(now[w], writes[w])) << now[w];
  const auto shown = messages();
  if (message.empty()) {
    EXPECT_EQ(shown.size(), messagesBefore) << shown.back();
  } else {
    ASSERT_GT(shown.size(), messagesBefore);
    // Only the first new message is checked, and only its beginning.
    EXPECT_EQ(shown[messagesBefore].rfind(message, 0), 0u) << shown[messagesBefore];
  }
}

std::vector<std::string> JobFixture::messages() const {
  std::vector<std::string> texts;
  // Only message dialogs count. Other dialogs the seam answered are left out.
  for (const fw::DialogSeam::Asked& asked : seam_->asked)
    if (asked.kind == fw::DialogKind::Message) texts.push_back(asked.text);
  return texts;
}

}  // namespace explore_test
