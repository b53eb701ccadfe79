#include "WritingFile.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace mennick {
namespace {

constexpr const char* kCutMark = " (cut)";

// Read by the signal handler: only lock-free atomics and fixed buffers that
// are complete before `folder` says they are in use.
std::atomic<int> folder{-1};
char name[NAME_MAX + 1];
char cutName[NAME_MAX + 1];
static_assert(std::atomic<int>::is_always_lock_free);

void keepAndEnd(int signal) {
  const int fd = folder.exchange(-1);
  if (fd >= 0 && std::strcmp(name, cutName) != 0) ::renameat(fd, name, fd, cutName);
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

std::string CutName(const std::string& fileName) {
  if (fileName.find(kCutMark) != std::string::npos) return fileName;
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0) return fileName + kCutMark;
  return fileName.substr(0, dot) + kCutMark + fileName.substr(dot);
}

void KeepWritingFileOnSignal() {
  struct sigaction action {};
  action.sa_handler = keepAndEnd;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

WritingFile::WritingFile(int folderFd, const std::string& fileName) {
  folder.store(-1);
  const std::string cut = CutName(fileName);
  if (cut.size() > NAME_MAX) return;  // (the names are short: a number and an extension)
  std::memcpy(name, fileName.c_str(), fileName.size() + 1);
  std::memcpy(cutName, cut.c_str(), cut.size() + 1);
  folder.store(folderFd);
}

WritingFile::~WritingFile() { folder.store(-1); }

}  // namespace mennick
