/*
 * Builds the scanner's option lines from one ExploreLineParts snapshot. Current gathers the
 * device's size text, block size and media word, plus the tool folder and the custom-format file.
 * Each line function adds its own offsets, lengths and mask. Every line ends with the arguments
 * from typesAndCustom. PlainArgument screens values before they go into a "//"-terminated
 * argument.
 */
#include "explore/ExploreOptionLines.h"

#include "base/Text.h"
#include "formats/CustomTypesFile.h"
#include "formats/SalvageHandOver.h"
#include "formats/SalvageState.h"
#include "privileged/TerminalLine.h"
#include "toolruns/ToolCommands.h"
#include "shared/ShellModule.h"

namespace explore {

namespace {

std::string typesAndCustom(const ExploreLineParts& parts) {
  // "//" ends each path argument; -c is added only when a custom-format file path is known.
  std::string text = " -a " + parts.toolFolder + "MennickTypes//";
  if (!parts.customFile.empty()) text += " -c " + parts.customFile + "//";
  return text;
}

}  // namespace

ExploreLineParts ExploreLineParts::Current(const ExploreDevice& device) {
  ExploreLineParts parts{device.sizeText, device.dablocksizeyo, device.myformat,
                         ShellModule::gCLIPath, ""};
  const gVarnholtGlobals1::MaybeItem custom = PellmarFunctions::FS_GetPatternTypes();
  // A missing or absent custom-format file leaves customFile empty, so the lines omit -c.
  if (custom && custom->Exists())
    parts.customFile = gVarnholtGlobals1::FS_FolderItemToUnescapedUnixPath(custom);
  return parts;
}

std::string WholeDeviceOptionLine(const ExploreLineParts& parts, uint64_t offset, uint64_t length,
                                  const std::string& mask) {
  // Worked example: offset 0, length 4096 and mask "11111" give "-v -o 0 -l 4096 -t SIZE -b BLOCK
  // -x 11111 -e MEDIA -a ...".
  return "-v -o " + std::to_string(offset) + " -l " + std::to_string(length) + " -t " +
         parts.sizeText + " -b " + parts.blockSize + " -x " + mask + " -e " + parts.media +
         typesAndCustom(parts);
}

std::string FreeRangeOptionLine(const ExploreLineParts& parts, uint64_t start, uint64_t length,
                                const std::string& mask) {
  // The options come in a different order from the whole-device line, and the extra blank before
  // typesAndCustom's leading blank gives two blanks before -a.
  return "-v -o " + std::to_string(start) + " -b " + parts.blockSize + " -l " +
         std::to_string(length) + " -x " + mask + " -e " + parts.media + " -t " + parts.sizeText +
         " " + typesAndCustom(parts);
}

std::string CatalogueOptionLine(const ExploreLineParts& parts) {
  return "-z -x " + std::string(PellmarFunctions::kAllCategories) + " -e " + parts.media +
         typesAndCustom(parts);
}

std::string PreviewOptionLine(const ExploreLineParts& parts, const FoundFile& file,
                              const std::string& tempFolder) {
  std::string line = "-o " + std::to_string(file.start) + " -b " + parts.blockSize + " -l " +
                     std::to_string(file.length) + " -h " + file.type + "// -t " + parts.sizeText +
                     "  -x " + std::string(PellmarFunctions::kAllCategories) + " -e " +
                     parts.media + typesAndCustom(parts);
  // The match ignores case, so "MP3" also adds -u.
  if (tovrin::eqNoCase(file.extension, "mp3")) line += " -u ";
  // The extracted file is written to the temp folder under the preview prefix, and the path is
  // ended by "//".
  return line + " -w -s -p " + tempFolder + std::string(PellmarFunctions::kPreviewFilePrefix) +
         "//";
}

bool PlainArgument(const std::string& text) {
  // A "//" inside the value would end the argument early, and the value must also pass
  // FitsTerminalLine.
  return !text.empty() && text.find("//") == std::string::npos &&
         privileged::FitsTerminalLine(text);
}

}  // namespace explore
