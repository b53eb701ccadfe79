// What the learner tool Halvick prints, read as it arrives. Output comes in
// chunks that may end inside a line; lines end at CR or LF (the terminal
// makes CR LF of a line end), are trimmed and read once each. Lines whose
// first field is "Halvick":
//   progress,<percent>
//   SOFIdentifier,<n>,<offset>,<length>,<hex>   (fields 4 and 6 are used)
//   EOFIdentifier,<n>,<extra>,<length>,<hex>
//   SizeLimit,<MiB>,<bytes of the largest example>
//   Examples,<used>,<given>
//   Error,<why an example was left out>
//   TooLarge,<limit in bytes>,<path>   (an example left out: worded as Error's reasons are)
//   Failed,<why no pattern was learned>
//   Finished
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PellmarFunctions {

struct HalvickIdentifier {
  int32_t number = 0;  // the start offset, or the end identifier's extra count
  std::string bytes;   // hexadecimal, as printed
};

struct HalvickReport {
  std::vector<HalvickIdentifier> starts;
  std::vector<HalvickIdentifier> ends;
  std::optional<int> used, given;  // examples
  std::optional<int> sizeLimitMiB;  // the largest file of the format, learned from the examples
  std::vector<std::string> errors;
  std::string failure;
  bool finished = false;
};

class HalvickOutput {
 public:
  // Every line, as it is read (the window logs it), and each progress value.
  std::function<void(const std::string& line)> OnLine;
  std::function<void(int percent)> OnProgress;

  void Append(std::string_view chunk);
  // The tool has ended: a last line without its line end counts too.
  void Finish();
  const HalvickReport& report() const { return report_; }

 private:
  void readLine(const std::string& line);

  std::string pending_;
  HalvickReport report_;
};

}  // namespace PellmarFunctions
