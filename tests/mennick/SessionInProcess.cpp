/*
 * Runs a mennick::Session inside the test process, reading a prepared input file and writing to an
 * output file. Since the whole input is written before the session starts, each option line is
 * followed at once by its source line.
 */
#include "SessionInProcess.h"

#include "Console.h"
#include "MennickProcess.h"
#include "base/UniqueFd.h"
#include "tests/support/WholeFile.h"

#include <fcntl.h>

#include <sstream>
#include <stdexcept>

namespace mennick_test {

std::vector<RunResult> RunSessionInProcess(const std::vector<std::string>& optionLines,
                                           const std::string& image,
                                           const mennick::Session::DeviceOpener& open) {
  const std::string folder = MakeTempFolder();
  std::string input;
  for (const std::string& options : optionLines)
    input += options + " -a " + TypesFolder() + "//\n-d " + image + "//\n";
  WriteFile(folder + "/input", input + "q\n");
  const tovrin::UniqueFd in(::open((folder + "/input").c_str(), O_RDONLY | O_CLOEXEC));
  const tovrin::UniqueFd out(
      ::open((folder + "/output").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!in.isOpen() || !out.isOpen()) throw std::runtime_error("the session's files in " + folder);
  {
    // The console and session end at the closing brace, before the output file is read back.
    mennick::Console console(in.get(), out.get());
    mennick::Session(console, nullptr, open).run();
  }
  // each run's lines lie between the prompts before and after it
  std::istringstream output(ReadWholeFile(folder + "/output"));
  std::vector<std::vector<std::string>> runs;
  for (std::string line; std::getline(output, line);) {
    // Lines before the first prompt are dropped; each prompt opens the next run, so lines after
    // the prompt that follows the last run are never used.
    if (line == "Dastrel,prompt:")
      runs.emplace_back();
    else if (!runs.empty())
      runs.back().push_back(line);
  }
  std::vector<RunResult> results;
  for (size_t run = 0; run < optionLines.size(); ++run)
    results.push_back(ResultOf(run < runs.size() ? runs[run] : std::vector<std::string>{}));
  return results;
}

}  // namespace mennick_test
