/*
 * Starts a program with its standard output piped back, reads that output until the pipe closes,
 * then reaps the child to get its exit status and peak memory and splits the output into lines.
 * The remaining helpers serve the Quorrel tests: they give the paths of the two Quorrel builds,
 * write byte images to disk, read the fixed-width free-range line and join sorted sectors into
 * ranges.
 */
#include "ToolRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawnp so the child gets this process's environment.
extern char** environ;

namespace quorrel_test {

ToolResult runTool(const std::vector<std::string>& args) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  // The child keeps only its dup'd stdout; with the parent's close of fds[1] below, read sees end
  // of file once the child closes stdout.
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns an error number rather than setting errno; nonzero means no child exists,
  // so there is nothing to wait for.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  std::string output;
  char buffer[65536];
  // EINTR retries the read; any other error stops reading and keeps what was already collected.
  for (ssize_t got; (got = ::read(fds[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0)
      output.append(buffer, static_cast<std::size_t>(got));
    else if (errno != EINTR)
      break;
  }
  ::close(fds[0]);
  // wait4 reaps the child and fills usage; on Linux ru_maxrss is in kilobytes.
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);

  ToolResult result;
  result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.maxResidentKiB = usage.ru_maxrss;
  std::size_t begin = 0;
  // "a\nb" gives two lines; a final line feed adds no empty line.
  for (std::size_t end; (end = output.find('\n', begin)) != std::string::npos; begin = end + 1)
    result.lines.push_back(output.substr(begin, end - begin));
  if (begin < output.size()) result.lines.push_back(output.substr(begin));
  return result;
}

std::string bundledQuorrel() { return std::string(TOVRIN_BUNDLE_DIR) + "/Resources/Quorrel"; }

std::string sanitizedQuorrel() { return std::string(TOVRIN_SANITIZED_DIR) + "/Quorrel_asan"; }

void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<SectorRange> parseBlankspace(const std::string& line) {
  const auto number = [&](std::size_t at) { return std::stoull(line.substr(at, 20)); };
  if (line.rfind("VDB,Blankspace", 0) != 0)
    throw std::runtime_error("not a free-range line: " + line.substr(0, 40));
  const std::uint64_t count = number(14);
  // 14 marker characters plus a 20-digit count make 34; each range adds 40, so three ranges need
  // 154 characters.
  if (line.size() != 34 + count * 40)
    throw std::runtime_error("free-range line of " + std::to_string(line.size()) +
                             " characters for " + std::to_string(count) + " ranges");
  std::vector<SectorRange> ranges;
  for (std::uint64_t k = 0; k < count; ++k)
    ranges.push_back({number(34 + k * 40), number(54 + k * 40)});
  return ranges;
}

std::vector<SectorRange> rangesOfSectors(const std::vector<std::uint64_t>& sectors) {
  std::vector<SectorRange> ranges;
  for (const std::uint64_t sector : sectors) {
    // {5,6,7,9} gives {5,3},{9,1}; a repeated sector starts a new range of length 1.
    if (!ranges.empty() && ranges.back().start + ranges.back().length == sector)
      ++ranges.back().length;
    else
      ranges.push_back({sector, 1});
  }
  return ranges;
}

}  // namespace quorrel_test
