/*
 * Joins the scanner's option lines by plain concatenation, with nothing quoted or escaped, so each
 * part is written exactly as given. Both lines share the block size, filter, medium, tool folder
 * and output parts; the Salvage line adds an offset and the size as -l, the range line the list of
 * free ranges as -r.
 */
#include "quickrecovery/OptionLines.h"

namespace quickrecovery {

std::string SalvageOptionLine(const OptionLineParts& parts, const std::string& offset) {
  return "-1 -o " + offset + " -l " + parts.sizeText + " -t " + parts.sizeText + " -b " +
         parts.blockSize + " -x " + parts.filter + " -e " + parts.media + " -a " +
         parts.toolFolder + "MennickTypes// -p " + parts.outputPath + "//";
}

std::string RangeOptionLine(const OptionLineParts& parts,
                            const std::vector<toolruns::FreeRange>& ranges) {
  return "-1 -r " + toolruns::RangeListArgument(ranges) + " -b " + parts.blockSize + " -x " +
         parts.filter + " -e " + parts.media + " -t " + parts.sizeText + "  -a " +
         parts.toolFolder + "MennickTypes// -p " + parts.outputPath + "//";
}

std::string OutputPathArgument(const std::string& folderPath) {
  // An empty path stays empty; "/out" becomes "/out/", and "/out/" is kept as it is.
  if (folderPath.empty() || folderPath.back() == '/') return folderPath;
  return folderPath + "/";
}

}  // namespace quickrecovery
