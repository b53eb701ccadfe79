// The option lines the explore window gives the scanner: a whole-device
// scan's line, a free range's line and a preview's extraction line.
#pragma once

#include <cstdint>
#include <string>

#include "explore/ExploreJobHost.h"

namespace explore {

struct ExploreLineParts {
  std::string sizeText;    // -t: the drive record's "Size"
  std::string blockSize;   // -b
  std::string media;       // -e: "disk", "disk " or "CD "
  std::string toolFolder;  // -a: the tools' folder, ending "/"
  std::string customFile;  // -c: the custom-format file's path; empty when it does not exist

  // The window's device with the present tool folder and custom-format file.
  static ExploreLineParts Current(const ExploreDevice& device);
};

// "-v -o OFFSET -l LENGTH -t SIZE -b BLOCK -x MASK -e MEDIA -a TOOLS/MennickTypes// [-c FILE//]"
std::string WholeDeviceOptionLine(const ExploreLineParts& parts, uint64_t offset, uint64_t length,
                                  const std::string& mask);
// "-v -o START -b BLOCK -l LENGTH -x MASK -e MEDIA -t SIZE  -a TOOLS/MennickTypes// [-c FILE//]"
std::string FreeRangeOptionLine(const ExploreLineParts& parts, uint64_t start, uint64_t length,
                                const std::string& mask);
// "-z -x 11111 -e MEDIA -a TOOLS/MennickTypes// [-c FILE//]": only lists the
// formats, so that the scanner loads the catalogue a preview line then uses.
std::string CatalogueOptionLine(const ExploreLineParts& parts);
// "-o START -b BLOCK -l LENGTH -h TYPE// -t SIZE  -x 11111 -e MEDIA -a TOOLS/MennickTypes// [-c
// FILE//]
//  [-u ] -w -s -p TEMP/789012347891//"; -u for an "mp3" file. `tempFolder` ends "/".
std::string PreviewOptionLine(const ExploreLineParts& parts, const FoundFile& file,
                              const std::string& tempFolder);

// A path or name that a "//"-ended argument carries unchanged: not empty,
// no "//" and no control character.
bool PlainArgument(const std::string& text);

}  // namespace explore
