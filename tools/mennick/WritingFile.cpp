#include "WritingFile.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

namespace mennick {
namespace {

// Read by the signal handler: only lock-free atomics and a fixed buffer that
// is complete before `folder` says it is in use.
std::atomic<int> folder{-1};
char name[NAME_MAX + 1];
static_assert(std::atomic<int>::is_always_lock_free);

void removeAndEnd(int signal) {
  const int fd = folder.exchange(-1);
  if (fd >= 0) ::unlinkat(fd, name, 0);
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

void RemoveWritingFileOnSignal() {
  struct sigaction action {};
  action.sa_handler = removeAndEnd;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

WritingFile::WritingFile(int folderFd, const std::string& fileName) {
  folder.store(-1);
  if (fileName.size() > NAME_MAX) return;
  std::memcpy(name, fileName.c_str(), fileName.size() + 1);
  folder.store(folderFd);
}

WritingFile::~WritingFile() { folder.store(-1); }

}  // namespace mennick
