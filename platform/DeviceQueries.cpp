/*
 * Answers a shell command line inside this process when its output is certain to match bash's.
 * AnswerDeviceQuery tries the ls listings first, and gives up if start-up or option variables are
 * set. It then parses the pipeline, runs its first command through runFirstCommand and feeds each
 * later stage through runGrep. Environment reads the shell's variables rather than this process's,
 * to resolve programs along the shell's PATH and to check its locale. Any unsupported step gives
 * nullopt, so the line is run for real.
 */
#include "platform/DeviceQueries.h"

#include "platform/DeviceListing.h"
#include "platform/DfOutput.h"
#include "platform/GrepFilter.h"
#include "platform/ShellWords.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/Text.h"

namespace platform {

namespace {

class Environment {
 public:
  explicit Environment(const ShellVariableMap& variables) : variables_(variables) {}

  // An empty value counts as unset, just as a missing one does.
  bool isSet(const std::string& name) const { return !value(name).empty(); }
  std::string value(const std::string& name) const {
    const auto found = variables_.find(name);
    return found == variables_.end() ? "" : found->second;
  }

  // The program bash runs for a command name: the first executable file of
  // that name in a folder of PATH; "" when there is none (or the PATH names
  // the current folder, which this process does not share with the shell).
  std::string resolve(const std::string& name) const {
    for (const std::string& folder : tovrin::Split(value("PATH"), ":")) {
      // A relative or empty PATH entry ends the search at once, even after absolute folders that
      // lacked the program: bash could find it first in its own current folder.
      if (folder.empty() || folder[0] != '/') return "";
      const std::string candidate = folder + "/" + name;
      struct stat status {};
      if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
          access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    return "";
  }

  bool isSystemProgram(const std::string& name) const {
    const std::string path = resolve(name);
    // The resolved path must be exactly a usual system folder plus the name. A grep or df found
    // earlier in PATH anywhere else stops the line from being answered.
    for (const char* folder : {"/usr/bin/", "/bin/", "/usr/sbin/", "/sbin/"})
      if (path == folder + name) return true;
    return false;
  }

  // Messages in English: df's header is translated otherwise.
  bool speaksEnglish() const {
    std::string locale = value("LC_ALL");
    if (locale.empty()) locale = value("LC_MESSAGES");
    if (locale.empty()) locale = value("LANG");
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0)
      return true;
    // With LANGUAGE set, messages could come out in another language even under an English locale,
    // so then only C and POSIX locales pass.
    return !isSet("LANGUAGE") && (locale == "en" || locale.rfind("en_", 0) == 0);
  }

 private:
  const ShellVariableMap& variables_;
};

std::optional<ProgramOutput> runFirstCommand(const CommandWords& words, const Environment& environment,
                                             const SystemPaths& paths,
                                             const std::string& standInFolder) {
  const std::string& name = words.front();
  const std::vector<std::string> arguments(words.begin() + 1, words.end());
  if (name == "df") {
    // df is answered only as `df FILE`, with BLOCK_SIZE exactly "512" and no DF_BLOCK_SIZE, the
    // 512-byte blocks FormatDf prints.
    if (arguments.size() != 1 || !environment.isSystemProgram("df") ||
        environment.value("BLOCK_SIZE") != "512" || environment.isSet("DF_BLOCK_SIZE") ||
        !environment.speaksEnglish())
      return std::nullopt;
    const auto text = FormatDf(arguments.front());
    if (!text) return std::nullopt;
    return ProgramOutput{*text, "", 0};
  }
  // The other programs are answered only when PATH resolves them into standInFolder: with
  // "/opt/x/bin" it must find "/opt/x/bin/diskutil". mount counts only without arguments.
  if (environment.resolve(name) != standInFolder + "/" + name) return std::nullopt;
  if (name == "ioreg") return RunIoreg(paths, arguments);
  if (name == "diskutil") return RunDiskutil(paths, arguments);
  if (name == "disktool") return RunDisktool(paths, arguments);
  if (name == "mount" && arguments.empty()) return RunMountListing(paths);
  return std::nullopt;
}

std::optional<GrepResult> runGrep(const CommandWords& words, const Environment& environment,
                                  const std::string& input) {
  if (words.front() != "grep" || !environment.isSystemProgram("grep") ||
      environment.isSet("GREP_OPTIONS") || environment.isSet("POSIXLY_CORRECT"))
    return std::nullopt;
  const auto run = ParseGrepArguments(CommandWords(words.begin() + 1, words.end()));
  return run ? RunGrep(*run, input) : std::nullopt;
}

}  // namespace

std::optional<QueryAnswer> AnswerDeviceQuery(std::string_view commandLine,
                                             const ShellVariableMap& variables,
                                             const std::string& standInFolder) {
  const SystemPaths paths = SystemPaths::FromVariables(variables);
  if (auto listing = AnswerDeviceListing(paths, commandLine)) {
    const int exitCode = listing->rfind("ls: ", 0) == 0 ? 2 : 0;  // ls's "cannot access"
    return QueryAnswer{std::move(*listing), exitCode};
  }
  const Environment environment(variables);
  // Start-up files and options that would change what bash runs.
  for (const char* name : {"BASH_ENV", "SHELLOPTS", "BASHOPTS"})
    if (environment.isSet(name)) return std::nullopt;
  const auto pipeline = ParsePipeline(commandLine);
  if (!pipeline) return std::nullopt;

  const auto first = runFirstCommand(pipeline->front(), environment, paths, standInFolder);
  if (!first) return std::nullopt;
  // A single command's errors come before its output in the answer.
  if (pipeline->size() == 1) return QueryAnswer{first->errors + first->output, first->exitCode};
  // A message of the first program would reach the output beside the filters.
  if (!first->errors.empty()) return std::nullopt;
  QueryAnswer answer{first->output, first->exitCode};
  for (size_t k = 1; k < pipeline->size(); ++k) {
    auto filtered = runGrep((*pipeline)[k], environment, answer.output);
    if (!filtered) return std::nullopt;
    // Each grep reads the previous stage's output, and the answer's exit code becomes the last
    // grep's, as bash reports a pipeline's status by default.
    answer = {std::move(filtered->output), filtered->exitCode};
  }
  return answer;
}

}  // namespace platform
