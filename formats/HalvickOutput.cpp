/*
 * Splits Halvick's output, which arrives in chunks, into lines and reads each line into a
 * HalvickReport. Append keeps the unfinished tail in pending_ between calls, and Finish reads that
 * tail as the last line. readLine trims each line and passes every non-empty one to OnLine. It
 * then acts only on lines whose first field is "Halvick", choosing what to record by the second
 * field, compared without regard to case.
 */
#include "formats/HalvickOutput.h"

#include <charconv>

#include "base/Text.h"
#include "formats/FormatTexts.h"
#include "shared/StringHelpers.h"

namespace PellmarFunctions {

namespace {

// The decimal value at the start of the field; 0 when there is none.
template <typename Number = int32_t>
Number leadingNumber(std::string_view field) {
  Number value = 0;
  // from_chars leaves value untouched when the field does not start with digits or overflows, so
  // the result is 0 then; a leading blank or '+' is not skipped.
  std::from_chars(field.data(), field.data() + field.size(), value);
  return value;
}

}  // namespace

void HalvickOutput::Append(std::string_view chunk) {
  pending_.append(chunk);
  size_t start = 0;
  // Each CR and each LF ends a line, so a CR LF pair yields an empty line between them, which
  // readLine drops: pending "a\r\nb" reads "a" and "" and keeps "b".
  for (size_t end = pending_.find_first_of("\r\n"); end != std::string::npos;
       end = pending_.find_first_of("\r\n", start)) {
    readLine(pending_.substr(start, end - start));
    start = end + 1;
  }
  // Only the text after the last line end stays; the next Append completes it.
  pending_.erase(0, start);
}

void HalvickOutput::Finish() {
  // With nothing pending this reads an empty line, which readLine ignores, so calling Finish twice
  // is harmless.
  readLine(pending_);
  pending_.clear();
}

void HalvickOutput::readLine(const std::string& raw) {
  const std::string line = tovrin::Trim(raw);
  if (line.empty()) return;
  if (OnLine) OnLine(line);
  // Fields are numbered from 1; lines from other tools have already gone to OnLine and stop here.
  if (!tovrin::eqNoCase(tovrin::NthField(line, ",", 1), "Halvick")) return;
  const std::string kind = tovrin::NthField(line, ",", 2);
  if (tovrin::eqNoCase(kind, "progress")) {
    if (OnProgress) OnProgress(leadingNumber(tovrin::NthField(line, ",", 3)));
  } else if (tovrin::eqNoCase(kind, "SOFIdentifier")) {
    report_.starts.push_back(
        {leadingNumber(tovrin::NthField(line, ",", 4)), tovrin::NthField(line, ",", 6)});
  } else if (tovrin::eqNoCase(kind, "EOFIdentifier")) {
    report_.ends.push_back({leadingNumber(tovrin::NthField(line, ",", 4)), tovrin::NthField(line, ",", 6)});
  } else if (tovrin::eqNoCase(kind, "SizeLimit")) {
    report_.sizeLimitMiB = leadingNumber(tovrin::NthField(line, ",", 3));
  } else if (tovrin::eqNoCase(kind, "Examples")) {
    report_.used = leadingNumber(tovrin::NthField(line, ",", 3));
    report_.given = leadingNumber(tovrin::NthField(line, ",", 4));
  } else if (tovrin::eqNoCase(kind, "TooLarge")) {
    // Takes everything after the second comma instead of a single field, so commas inside the path
    // survive: "Halvick,TooLarge,1048576,/a,b.dat" gives limit 1048576 and path "/a,b.dat"; with
    // no further comma the whole rest serves as the path.
    const std::string rest = line.substr(line.find(',', line.find(',') + 1) + 1);
    const size_t comma = rest.find(',');
    const auto limit = leadingNumber<uint64_t>(rest.substr(0, comma));
    report_.errors.push_back(FormatTexts::kText_ExampleTooLarge(
        comma == std::string::npos ? rest : rest.substr(comma + 1),
        gVarnholtGlobals1::Str_FormatByteCount(static_cast<double>(limit))));
  } else if (tovrin::eqNoCase(kind, "Error")) {
    // Same slicing as TooLarge, so a reason containing commas is kept whole.
    report_.errors.push_back(line.substr(line.find(',', line.find(',') + 1) + 1));
  } else if (tovrin::eqNoCase(kind, "Failed")) {
    report_.failure = line.substr(line.find(',', line.find(',') + 1) + 1);
  } else if (tovrin::eqNoCase(kind, "Finished")) {
    report_.finished = true;
  }
}

}  // namespace PellmarFunctions
