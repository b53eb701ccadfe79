// The output file the scanner is writing at this moment. When the scanner is
// ended by SIGTERM or SIGHUP (the program stops a run, closes its window, or
// its terminal goes away), that file is cut short: the signal handler gives
// it its cut name (" (cut)" before the extension), so that the bytes
// written stay and the name says the file is not whole. Nothing is removed.
#pragma once

#include <string>

namespace mennick {

// Installs the handler for SIGTERM and SIGHUP. After the renaming the signal
// ends the process as it would have without the handler.
void KeepWritingFileOnSignal();

// The name a file cut short is given: " (cut)" before the extension of
// "File12.jpg" ("File12 (cut).jpg"), at the end of a name without one; a
// name that says so already stays.
std::string CutName(const std::string& name);

// Marks `name` in the open folder `folderFd` as being written, for its
// lifetime; the writing is over at the end of the object's life, after the
// file's descriptor was closed.
class WritingFile {
 public:
  WritingFile(int folderFd, const std::string& name);
  ~WritingFile();
  WritingFile(const WritingFile&) = delete;
  WritingFile& operator=(const WritingFile&) = delete;
};

}  // namespace mennick
