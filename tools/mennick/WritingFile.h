// The output file the scanner is writing at this moment. When the scanner is
// ended by SIGTERM or SIGHUP (the program stops a run, closes its window, or
// its terminal goes away), that file is cut short: the signal handler
// removes it, so that only whole files stay among the recovered ones.
#pragma once

#include <string>

namespace mennick {

// Installs the handler for SIGTERM and SIGHUP. After the removal the signal
// ends the process as it would have without the handler.
void RemoveWritingFileOnSignal();

// Marks `name` in the open folder `folderFd` as being written, for its
// lifetime; a file whose writing went well is released by Done() or by the
// end of the object's life, after its descriptor was closed.
class WritingFile {
 public:
  WritingFile(int folderFd, const std::string& name);
  ~WritingFile();
  WritingFile(const WritingFile&) = delete;
  WritingFile& operator=(const WritingFile&) = delete;
};

}  // namespace mennick
