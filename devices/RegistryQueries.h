// gDriveFunctions: a disk's name and serial number from the I/O registry.
#pragma once

#include <string>
#include <string_view>

namespace gDriveFunctions {

// The registry name of the medium whose "BSD Name" is exactly the given
// name ("WDC WD10EZEX-08WN4A0 Media"); "" when the name is not a valid
// device name or no medium carries it.
std::string gDrive_IORegName(std::string_view bsdName);

// The serial number printed near the title (within ten lines of a line that
// holds it) by the ATA devices, else by the AHCI disk drivers; "" when none
// is found or the title is empty. The title is searched for in the output,
// never put into a command.
std::string gDrive_IORegSerial(std::string_view title);

// The lines of `text` (split at CR) that lie within `before` lines before or
// `after` lines after a line containing `needle` (bytes compared exactly),
// and that themselves contain `keep`; joined by CR.
std::string LinesNear(std::string_view text, std::string_view needle, int before, int after, std::string_view keep);

}  // namespace gDriveFunctions
