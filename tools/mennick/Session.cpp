#include "Session.h"

#include "CandidateTable.h"
#include "CustomFormatFile.h"
#include "CustomFormats.h"
#include "Device.h"
#include "DeviceViews.h"
#include "base/SafePath.h"
#include "Scanner.h"
#include "Sinks.h"
#include "base/Text.h"
#include "base/UniqueFd.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace mennick {

void Session::run() {
  for (;;) {
    console_.line("Dastrel,prompt:");
    auto line = console_.readLine(kMaxOptionLine);
    if (!line) break;
    if (*line == Console::kTooLong) {
      ReportError(console_, "option line too long");
      continue;
    }
    std::string text = tovrin::Trim(*line);
    if (text == "q") break;
    if (text.empty()) continue;
    Options options;
    std::string error;
    if (!ParseOptionLine(text, options, error)) {
      ReportError(console_, error);
      continue;
    }
    if (!perform(options)) break;
  }
  writeCutFiles();
  console_.line("Dastrel," + std::to_string(progress_.totalBytes()) + ",Finished");
}

bool Session::perform(const Options& given) {
  Options options = given;
  Formats* formats = formatsFor(options);
  if (!formats) return true;
  const Catalog& catalog = formats->catalog;
  std::string error;
  if (options.mode == Mode::List) {
    listFormats(options, catalog);
    return true;
  }
  if (options.mode == Mode::OneFile && !catalog.find(options.oneFileType)) {
    ReportError(console_, "unknown format " + options.oneFileType);
    return true;
  }
  console_.line("Dastrel,SourceFile,prompt:");
  auto line = console_.readLine(kMaxOptionLine);
  if (!line) return false;
  if (*line == Console::kTooLong || !ParseSourceLine(tovrin::Trim(*line), options, error)) {
    ReportError(console_, *line == Console::kTooLong ? "source line too long" : error);
    return true;
  }
  tovrin::UniqueFd outputFolder;
  if (options.mode == Mode::Write) {
    outputFolder = tovrin::UniqueFd(tovrin::OpenFolderSafely(options.outputPath, error));
    if (!outputFolder.isOpen()) {
      ReportError(console_, "cannot write into the output folder: " + error);
      return true;
    }
  }
  if (options.ranges.empty()) {
    scan(options, *formats, outputFolder.get());
    return true;
  }
  // A block of free ranges: each is a run of its own, as if it had come on
  // a line of its own; the ranges after an unreadable device or a run that
  // could write no more are left, as their caller would leave them.
  progress_.beginBlock();
  for (const ByteRange& range : given.ranges) {
    options.offset = range.offset;
    options.length = range.length;
    if (!scan(options, *formats, outputFolder.get())) break;
  }
  progress_.endBlock();
  return true;
}

Session::Formats* Session::formatsFor(const Options& options) {
  std::string customText, customError;
  if (!options.customFile.empty() &&
      !ReadCustomFormatFile(options.customFile, customText, customError))
    customText.clear();
  if (!formats_ || formats_->typesFolder != options.typesFolder ||
      formats_->customFile != options.customFile || formats_->customText != customText ||
      formats_->customError != customError) {
    auto fresh = std::make_unique<Formats>();
    std::string error;
    if (!fresh->catalog.load(options.typesFolder, error)) {
      formats_.reset();
      ReportError(console_, error);
      return nullptr;
    }
    fresh->typesFolder = options.typesFolder;
    fresh->customFile = options.customFile;
    fresh->customText = customText;
    fresh->customError = customError;
    if (!options.customFile.empty() && customError.empty())
      addCustomFormats(customText, fresh->catalog, fresh->problems);
    fresh->table = std::make_unique<CandidateTable>(fresh->catalog.formats());
    formats_ = std::move(fresh);
  }
  if (!customError.empty()) ReportError(console_, customError);
  for (const std::string& problem : formats_->problems) ReportError(console_, problem);
  return formats_.get();
}

void Session::addCustomFormats(const std::string& text, Catalog& catalog,
                               std::vector<std::string>& problems) {
  std::string error;
  for (Format& format : ParseCustomFormats(text, problems)) {
    const std::string name = format.name;
    if (!catalog.add(std::move(format), error))
      problems.push_back("custom format " + name + " left out: " + error);
  }
}

void Session::listFormats(const Options& options, const Catalog& catalog) {
  CategoryMask mask(options.categories);
  console_.line("Dastrel,0,TypesList,Start");
  for (const Format& format : catalog.formats())
    if (mask.admits(format)) console_.line("Dastrel,0,FileType," + format.name);
  console_.line("Dastrel,0,TypesList,End");
}

bool Session::scan(const Options& options, Formats& formats, int outputFolder) {
  const uint64_t start = options.offset.value_or(0);
  const uint64_t end =
      options.length && *options.length < UINT64_MAX - start ? start + *options.length : UINT64_MAX;
  const bool writing = options.mode == Mode::Write;
  const bool continues = writing && openFiles_.continues(options.source, start);
  if (writing && !continues) {
    writeCutFiles();
    aroundRecovered_ = {};
    passed_ = {};
    tally_.held.clear();
  }
  progress_.beginRun();
  std::string reason;
  const std::unique_ptr<Device> opened =
      open_(options.source, unreadableFor(options, continues), reason);
  if (!opened) {
    console_.line("FATALDISKERROR:" + reason);
    progress_.endRun();
    return false;
  }
  Device& device = *opened;
  uint64_t scanFrom = start;
  OpenFiles::Resume resume;
  if (writing) {
    tally_.allowed += std::min(end, device.size()) - std::min(start, device.size());
    aroundRecovered_.addRange(start, std::min(end, device.size()));
    passed_.addRange(start, std::min(end, device.size()));
    const auto resumed = resumeOpenFiles(options, formats, device, start, end, outputFolder);
    if (!resumed) {
      progress_.endRun();
      return false;
    }
    resume = *resumed;
    scanFrom = start + (resume.scanFrom - start + kSectorStep - 1) / kSectorStep * kSectorStep;
  }
  // In write mode the run sees its range alone: a file that runs off its
  // end is kept open for the next range instead of being read on into the
  // live data that follows it on the device.
  EndedDevice range(device, end);
  const CategoryMask mask(options.categories);
  Source source(writing ? static_cast<Device&>(range) : device,
                mask.byteByByte ? kByteByByteWindowBytes : kWindowBytes);
  source.setEndsDevice(end >= device.size());
  // The runs that scan one source share what their walks read, so that its
  // ranges handed over one by one cost no more than one scan of them all. An
  // extraction walks the one file it was asked for on accounts of its own:
  // the same file asked for again (a preview clicked again) is written again,
  // never taken as a walk over bytes others walked.
  if (options.mode != Mode::OneFile) {
    if (options.source != walksSource_) {
      walks_ = {};
      walksSource_ = options.source;
    }
    source.shareWalks(walks_);
  }
  const std::unique_ptr<FileSink> sink = sinkFor(options, source, outputFolder);
  // A scan tests the source's sector boundaries wherever its run begins (a
  // resumed scan may begin anywhere); an extraction starts at its file.
  Scanner scanner(source, formats.catalog, *formats.table, mask.byteByByte ? 1 : kSectorStep,
                  options.mode == Mode::OneFile ? start : 0);
  if (writing) {
    scanner.onRunOff([&](uint64_t pos, const Format& family) { openFiles_.add(pos, family); });
    scanner.carveGaps(splitBudget_, aroundRecovered_, passed_);
    scanner.skipPieces(resume.skip);
  }
  if (mask.byteByByte) {
    if (!formats.patterns)
      formats.patterns = std::make_unique<PatternScan>(formats.catalog.formats(), prebuilt_);
    if (formats.patterns->ready())
      scanner.usePatterns(formats.patterns.get());
    else
      ReportError(console_, "the byte-by-byte scan goes on without its pattern engine: " +
                                formats.patterns->error());
  }
  bool sinkStopped = false;
  const bool readable = scanner.run(
      scanFrom, end,
      [&](const FoundFile& file) {
        if (writing) openFiles_.noteFound(file.start);
        // (the files decided at one point are taken before the next find)
        if (writing && !file.repieced) forgetSettledWrites();
        if (!wanted(options, *file.format) || sink->take(file)) return true;
        sinkStopped = true;
        return false;
      },
      [&](uint64_t reached) { progress_.setRunBytes(reached > start ? reached - start : 0); });
  if (source.gone()) ReportDeviceGone(console_, progress_);
  if (!readable) console_.line("FATALDISKERROR:" + source.fatalReason());
  // (for a benchmark: what the structure walks read, on the error channel)
  if (std::getenv("MENNICK_WALK_ACCOUNT"))
    for (const std::string& line : source.walks().lines())
      std::fprintf(stderr, "%s\n", line.c_str());
  progress_.endRun();
  return readable && !sinkStopped;
}

std::unique_ptr<FileSink> Session::sinkFor(const Options& options, Source& source,
                                           int outputFolder) {
  if (options.mode == Mode::Write)
    return std::make_unique<FolderSink>(console_, progress_, source, outputFolder, tally_);
  if (options.mode == Mode::OneFile)
    return std::make_unique<OneFileSink>(console_, progress_, source, options.outputPath,
                                         options.source);
  return std::make_unique<ReportSink>(console_, progress_, options.source);
}

std::optional<OpenFiles::Resume> Session::resumeOpenFiles(const Options& options,
                                                          const Formats& formats, Device& device,
                                                          uint64_t start, uint64_t end,
                                                          int outputFolder) {
  openFiles_.addRange(options.source, start, std::min(end, device.size()));
  openFilesFolder_ = options.outputPath;
  openFilesCategories_ = options.categories;
  openFilesBlockSize_ = options.blockSize.value_or(512);
  if (openFiles_.empty()) return OpenFiles::Resume{start, {}, {}};
  JoinedDevice joined(device, openFiles_.ranges());
  Source joinedSource(joined, kJoinedWindowBytes);
  joinedSource.walks().addScanned(joinedSource.size());  // (the ranges' bytes were scanned)
  joinedSource.setJoints(openFiles_.joints());
  // the files that close are written from where they lie on the device
  Source deviceSource(device, kJoinedWindowBytes);
  FolderSink sink(console_, progress_, deviceSource, outputFolder, tally_);
  bool stopped = false;
  OpenFiles::Resume resume =
      openFiles_.close(joinedSource, formats.catalog, splitBudget_, [&](const FoundFile& closed) {
        FoundFile file = closed;
        file.held = aroundRecovered_.found(file);  // it may lie around files of this range too
        if (!wanted(options, *file.format) || sink.take(file)) return true;
        stopped = true;
        return false;
      });
  if (stopped) return std::nullopt;
  for (const auto& [at, family] : resume.broken) aroundRecovered_.broke(at, family);
  return resume;
}

std::unique_ptr<Device> Session::OpenFile(const std::string& path,
                                          tovrin::UnreadableMap& unreadable, std::string& reason) {
  auto device = std::make_unique<FileDevice>(unreadable);
  if (!device->open(path, reason)) return nullptr;
  return device;
}

tovrin::UnreadableMap& Session::unreadableFor(const Options& options, bool continues) {
  const uint64_t blockSize = std::max<uint64_t>(options.blockSize.value_or(512), 512);
  if (!unreadable_ || !continues || unreadableSource_ != options.source ||
      unreadableBlockSize_ != blockSize) {
    unreadable_ = std::make_unique<tovrin::UnreadableMap>(
        blockSize, [this](uint64_t) { progress_.addBadBlock(); });
    unreadableSource_ = options.source;
    unreadableBlockSize_ = blockSize;
  }
  return *unreadable_;
}

void Session::forgetSettledWrites() {
  tally_.held.erase(tally_.held.begin(), tally_.held.lower_bound(aroundRecovered_.pendingFrom()));
}

bool Session::wanted(const Options& options, const Format& format) {
  return options.mode == Mode::OneFile ? tovrin::eqNoCase(format.name, options.oneFileType)
                                       : CategoryMask(options.categories).admits(format);
}

void Session::writeCutFiles() {
  if (openFiles_.empty()) return;
  const std::vector<Range> ranges = openFiles_.ranges();
  const std::string sourcePath = openFiles_.source();
  std::vector<OpenFiles::CutFile> cut = openFiles_.takeCutFiles();
  const CategoryMask mask(openFilesCategories_);
  std::erase_if(cut, [&](const OpenFiles::CutFile& file) { return !mask.admits(file.family); });
  if (cut.empty()) return;
  // (the runs that left them read the source through the map kept)
  tovrin::UnreadableMap ownMap(openFilesBlockSize_, [this](uint64_t) { progress_.addBadBlock(); });
  tovrin::UnreadableMap& unreadable =
      unreadable_ && unreadableSource_ == sourcePath ? *unreadable_ : ownMap;
  std::string error;
  const std::unique_ptr<Device> device = open_(sourcePath, unreadable, error);
  if (!device) return ReportError(console_, "cut files not written: " + error);
  const tovrin::UniqueFd folder(tovrin::OpenFolderSafely(openFilesFolder_, error));
  if (!folder.isOpen()) return ReportError(console_, "cut files not written: " + error);
  JoinedDevice joined(*device, ranges);
  Source joinedSource(joined, kJoinedWindowBytes);
  joinedSource.walks().addScanned(joinedSource.size());  // (the ranges' bytes were scanned)
  FolderSink sink(console_, progress_, joinedSource, folder.get(), tally_);
  const Catalog* catalog = formats_ ? &formats_->catalog : nullptr;
  uint64_t coveredTo = 0;  // the end of the last cut file written: one starting inside is its part
  const Format* covering = nullptr;
  for (const OpenFiles::CutFile& file : cut) {
    if (file.start < coveredTo && covering && covering->parserName == file.family.parserName)
      continue;
    // where the walk says how much of the file it checked, the file ends
    // there; else, where it went far enough into it before the ranges
    // ended, it is its head and a bounded tail; else nothing (a head whose
    // walk checked a few bytes and a length that runs off is no file)
    const WalkAccounts::Walk walk(joinedSource.walks(), file.family.name);
    const Found walked = file.family.parser(
        joinedSource, file.start, std::min(file.family.maxSize, joinedSource.size() - file.start));
    // (a walk the bound stopped proved its part at most, as in the scan)
    const bool bounded = walk.bounded();
    const bool checked = walked.length && (walked.cutShort || bounded);
    if (!checked && (bounded || walk.reach() < file.start + OpenFiles::kLeastWalked)) continue;
    const uint64_t length =
        std::min(checked ? walked.length : OpenFiles::kCutTail, file.length);
    const Format* named = checked && catalog ? catalog->find(walked.format) : nullptr;
    const Format* format = named ? named : &file.family;
    if (!sink.take({file.start, length, format, false, {}, true})) break;
    coveredTo = file.start + length;
    covering = &file.family;
  }
}

}  // namespace mennick
