// The salvage's dialogue with the copy tool: its prompts answered one found
// file at a time, its reports of chunks written, and the lines that make a
// file or a whole source fail.
#include "explore/ExploreSalvage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "base/CutName.h"
#include "base/SafePath.h"
#include "base/Text.h"
#include "base/UniqueFd.h"
#include "privileged/AuthenticatedShell.h"
#include "explore/ProgressWindow.h"
#include "explore/SalvageTexts.h"
#include "shared/Globals.h"
#include "shared/LanguageStrings.h"
#include "shared/StringHelpers.h"

namespace explore {

namespace L = gVarnholtLanguageStrings;
namespace G = gVarnholtGlobals1;
namespace ST = ExploreSalvageTexts;

namespace {

bool isPrompt(const std::string& line, std::string_view marker) {
  return gAuthenticatedShell::CheckLine(line, marker);
}

// A format's folder in the dated folder, reached by the walk the tool takes:
// no folder of the path through a link made by another user.
int openFormatFolder(const std::string& root, const std::string& name, bool create) {
  std::string ignored;
  const tovrin::UniqueFd rootFd(tovrin::OpenFolderSafely(root, ignored));
  if (!rootFd.isOpen()) return -1;
  if (create) return tovrin::OpenOrCreateFolderIn(rootFd.get(), name);
  return ::openat(rootFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

void ExploreSalvage::GotLine(const std::string& line) {
  if (state_ != State::Copying || !pProgress) return;
  if (pProgress->pCancelled) {
    endWithMessage(ST::kText_Stopped());
    return;
  }
  if (isPrompt(line, "#,0")) {
    answerCommand();
  } else if (isPrompt(line, "#,1")) {
    if (inHand_) Shell_WriteLine(items_[*inHand_].record.source);
  } else if (isPrompt(line, "#,2")) {
    sourceOpen_ = true;
    Shell_WriteLine(blockSize_);
  } else if (isPrompt(line, "#,3")) {
    if (inHand_) Shell_WriteLine(createOutputFile(items_[*inHand_]));
  } else if (isPrompt(line, "#,4")) {
    if (inHand_)
      Shell_WriteLine(G::Str_Num(items_[*inHand_].record.start) + "," +
                      G::Str_Num(items_[*inHand_].record.length));
  } else if (isPrompt(line, "#,5,")) {
    takeChunk(line);
    showProgress();
  } else if (isPrompt(line, "#,7,")) {
    takeUnreadable(line);
    showProgress();
  } else if (isPrompt(line, "#,6")) {
    if (inHand_)
      failFileInHand(
          ST::kText_ReadFailed(items_[*inHand_].record.start + items_[*inHand_].written));
  } else if (isPrompt(line, "!,0")) {
    failSource(ST::kText_SourceNotPrepared(lastsource_));
  } else if (isPrompt(line, "!,1,")) {
    failSource(ST::kText_SourceNotOpened(lastsource_));
  } else if (isPrompt(line, "!,2,")) {
    failFileInHand(ST::kText_OutputNotCreated());
  } else if (isPrompt(line, "!,3")) {
    failFileInHand(ST::kText_RangeNotTaken());
  } else if (isPrompt(line, "!,4")) {
    // The source is not there any more: nothing else can be copied from it.
    failFileInHand(ST::kText_DeviceGone());
    endWithMessage(ST::kText_DeviceRemoved());
  }
}

void ExploreSalvage::answerCommand() {
  finishFileInHand();
  if (diskFull_) {
    Shell_WriteLine("0");
    state_ = State::OutOfSpace;
    Timer_RanOutOfSpace.SetMode(fw::TimerMode::Single);
    return;
  }
  if (!inHand_) {
    for (size_t i = 0; i < items_.size() && !inHand_; ++i)
      if (items_[i].status == Status::Pending) inHand_ = i;
  }
  if (!inHand_) {
    Shell_WriteLine("0");
    state_ = State::Completing;
    Timer_CompletedSalvage.SetMode(fw::TimerMode::Single);
    return;
  }
  const std::string& source = items_[*inHand_].record.source;
  if (!sourceOpen_ || source != lastsource_) {
    lastsource_ = source;
    sourceOpen_ = false;
    Shell_WriteLine("1");
  } else {
    copyAsked_ = true;
    Shell_WriteLine("2");
  }
}

// The tool asks for its next command: it is done with the file in hand.
void ExploreSalvage::finishFileInHand() {
  if (!inHand_) return;
  Item& item = items_[*inHand_];
  if (item.status == Status::Pending && copyAsked_) {
    // The tool passed over the copy command: it has no source after all.
    item.status = Status::Failed;
    item.reason = ST::kText_SourceNotPrepared(item.record.source);
    sourceOpen_ = false;
  }
  if (item.status == Status::Pending) return;  // its source has just been set up
  if (item.status == Status::Named) {
    if (item.written >= item.record.length)
      item.status = Status::Copied;
    else  // the tool ended the range without saying why
      failFileInHand(ST::kText_ReadFailed(item.record.start + item.written));
  }
  settleOutput(item);
  inHand_.reset();
  copyAsked_ = false;
}

std::string ExploreSalvage::createOutputFile(Item& item) {
  const FoundFile& record = item.record;
  Globals::Database_AddSalvageResult(salvageId_, record.type, static_cast<double>(record.start),
                                     static_cast<double>(record.length), record.source,
                                     L::kCaption_Salvage());
  ++pSalvagedFiles;
  item.folderName = SafeNameComponent(record.type, L::kCaption_Unknown());
  ++filecounter;
  const std::string stem = L::kCaption_File() + std::to_string(filecounter);
  item.wholeName = FoundFileName(stem, record.extension);
  item.outputName = FoundFileName(tovrin::CutName(stem), record.extension);
  item.outputPath = outputRoot_ + "/" + item.folderName + "/" + item.outputName;
  // Created empty before the tool is given it, by the same walk the tool
  // takes: no folder of the path is reached through a link made by another
  // user. When this fails the tool says so in its turn.
  const tovrin::UniqueFd folder(openFormatFolder(outputRoot_, item.folderName, true));
  const tovrin::UniqueFd made(folder.isOpen() ? tovrin::CreateFileIn(folder.get(), item.outputName)
                                              : -1);
  item.status = Status::Named;
  return item.outputPath;
}

// The tool is done with the file (or the salvage ends): a whole one takes its
// own name; one of which nothing could be read goes, the others stay under
// their cut names.
void ExploreSalvage::settleOutput(Item& item) {
  if (item.outputPath.empty()) return;  // never named to the tool
  if (item.status == Status::Copied && item.written == item.unreadable && item.record.length > 0) {
    item.status = Status::Failed;
    item.reason = ST::kText_NothingRead();
  }
  const tovrin::UniqueFd folder(openFormatFolder(outputRoot_, item.folderName, false));
  struct stat info {};
  if (!folder.isOpen() ||
      ::fstatat(folder.get(), item.outputName.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(info.st_mode)) {
    item.kept = false;
    return;
  }
  if (item.status == Status::Copied) {
    if (tovrin::RenameNoReplace(folder.get(), item.outputName, item.wholeName) == 0)
      item.outputName = item.wholeName;
    item.kept = true;
  } else if (item.written == item.unreadable) {
    item.kept = ::unlinkat(folder.get(), item.outputName.c_str(), 0) != 0;
  } else {
    item.kept = true;
  }
}

void ExploreSalvage::takeChunk(const std::string& line) {
  const long long written = std::strtoll(tovrin::NthField(line, ",", 3).c_str(), nullptr, 10);
  if (!inHand_) return;
  Item& item = items_[*inHand_];
  if (written >= 0) {
    item.written += static_cast<uint64_t>(written);
    blocksread += static_cast<uint64_t>(written);
    return;
  }
  // A write failed; the part of it that landed is in the file, whose size
  // now says how much was kept. When the volume cannot take the rest of
  // this file, the salvage ends at the tool's next prompt; otherwise only
  // this file fails.
  struct stat info {};
  if (::lstat(item.outputPath.c_str(), &info) == 0 && S_ISREG(info.st_mode))
    item.written = std::max(item.written, static_cast<uint64_t>(info.st_size));
  const uint64_t rest = item.record.length > item.written ? item.record.length - item.written : 0;
  const std::optional<uint64_t> available = FreeBytes(outputRoot_);
  diskFull_ = available && *available < rest;
  failFileInHand(diskFull_ ? ST::kText_OutputDiskFull() : ST::kText_WriteFailed());
}

// "#,7,N,OFFSET": N bytes the tool could not read stand as zeros in the file.
void ExploreSalvage::takeUnreadable(const std::string& line) {
  const long long unreadable = std::strtoll(tovrin::NthField(line, ",", 3).c_str(), nullptr, 10);
  if (!inHand_ || unreadable <= 0) return;
  Item& item = items_[*inHand_];
  item.written += static_cast<uint64_t>(unreadable);
  item.unreadable += static_cast<uint64_t>(unreadable);
  blocksread += static_cast<uint64_t>(unreadable);
}

void ExploreSalvage::failFileInHand(const std::string& reason) {
  if (!inHand_) return;
  Item& item = items_[*inHand_];
  if (item.status == Status::Failed) return;  // the first reason stands
  item.status = Status::Failed;
  item.reason = reason;
}

// The tool could not set up the source last answered: every file still to
// copy from it fails, and the next file's source is set up anew.
void ExploreSalvage::failSource(const std::string& reason) {
  for (Item& item : items_) {
    if (item.status == Status::Pending && item.record.source == lastsource_) {
      item.status = Status::Failed;
      item.reason = reason;
    }
  }
  sourceOpen_ = false;
  lastsource_.clear();
}

// The counts go to the progress window as the tool reports them (it only
// stores them; it shows them at its next tick, within a second), and with
// the display timer while the tool is silent.
void ExploreSalvage::showProgress() {
  if (!pProgress) return;
  pProgress->mUpdate(blocksread, G::Str_Format(pSalvagedFiles, "#"),
                     G::Str_Format(static_cast<double>(storeSize_), ",#"), "");
}

}  // namespace explore
