#include "platform/StandInPrograms.h"

#include "platform/BlockDevices.h"
#include "platform/DiskutilOutput.h"
#include "platform/IoregOutput.h"
#include "platform/MountOutput.h"

#include <cstdio>

namespace platform {

static ProgramOutput failure(std::string message) { return {"", std::move(message), 1}; }

// "-c CLASS", "-cCLASS", "-w WIDTH" and "-wWIDTH" in any order; the last
// class counts. "" for any other argument.
static std::string ioregClass(const std::vector<std::string>& arguments) {
  std::string className;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // A bare "-c" or "-w" consumes the argument after it. For {"-c","IOMedia","-w0"}, "-c" sets
    // the class and i skips to 2, and "-w0" matches the prefix branch, so the result is "IOMedia".
    // A final bare "-c" has no next argument, so it falls to the prefix branch and yields "".
    if ((arg == "-c" || arg == "-w") && i + 1 < arguments.size()) {
      if (arg == "-c") className = arguments[i + 1];
      ++i;
    } else if (arg.rfind("-w", 0) == 0) {
      continue;  // -w0
    } else if (arg.rfind("-c", 0) == 0) {
      className = arg.substr(2);
    } else {
      // Any argument that is not one of these forms drops the class, so RunIoreg prints its usage.
      return "";
    }
  }
  return className;
}

ProgramOutput RunIoreg(const SystemPaths& paths, const std::vector<std::string>& arguments) {
  const std::string className = ioregClass(arguments);
  if (className.empty()) return failure("usage: ioreg -c CLASS [-w WIDTH]\n");
  return {FormatIoregClass(paths, className), "", 0};
}

ProgramOutput RunDiskutil(const SystemPaths& paths, const std::vector<std::string>& arguments) {
  if (arguments.size() != 2 || arguments[0] != "info")
    return failure("usage: diskutil info DEVICE (for example disk2s1)\n");
  const auto out = FormatDiskutilInfo(paths, arguments[1]);
  if (!out) return failure("Could not find disk: " + arguments[1] + "\n");
  return {*out, "", 0};
}

ProgramOutput RunDisktool(const SystemPaths& paths, const std::vector<std::string>& arguments) {
  // The option stays empty unless there are exactly two arguments, which also guarantees that
  // arguments[1] exists below.
  const std::string option = arguments.size() == 2 ? arguments[0] : "";
  if (option != "-g" && option != "-m")
    return failure("usage: disktool -g DEVICE | disktool -m DEVICE (for example disk2s1)\n");
  const std::string& name = arguments[1];
  if (!FindByBsdName(paths, name)) return failure("disktool: no such device: " + name + "\n");
  // For -m the device must still exist; the command then reports that nothing was mounted and
  // exits 0.
  if (option == "-m") return {name + " was left unmounted: devices are only read, never mounted\n", "", 0};
  // A device whose encoding is unknown prints nothing, yet still exits 0.
  return {FormatVolumeEncoding(paths, name).value_or(""), "", 0};
}

ProgramOutput RunMountListing(const SystemPaths& paths) { return {FormatMountList(paths), "", 0}; }

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  // With argc 0 the range is empty; otherwise argv[0], the program's name, is skipped.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

int WriteProgramOutput(const ProgramOutput& result) {
  std::fwrite(result.output.data(), 1, result.output.size(), stdout);
  std::fwrite(result.errors.data(), 1, result.errors.size(), stderr);
  return result.exitCode;
}

}  // namespace platform
