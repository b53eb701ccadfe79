// gDriveFunctions: a disk's name and serial number from the I/O registry.
#pragma once

#include <string>
#include <string_view>

namespace gDriveFunctions {

// The registry name of the medium whose "BSD Name" is exactly the given
// name ("WDC WD10EZEX-08WN4A0 Media"); "" when the name is not a valid
// device name or no medium carries it.
std::string gDrive_IORegName(std::string_view bsdName);

// The serial number of the disk whose "BSD Name" is exactly the given name
// ("disk5"), as the ATA devices, else the AHCI disk drivers, print it; ""
// when the name is not a valid device name or no such disk reports one.
std::string gDrive_IORegSerial(std::string_view bsdName);

// From `ioreg` output (lines split at CR): the value of the `serialKey`
// property of the object whose "BSD Name" property is exactly `bsdName`;
// "" when there is none.
std::string SerialOfDisk(std::string_view ioregText, std::string_view bsdName,
                         std::string_view serialKey);

}  // namespace gDriveFunctions
