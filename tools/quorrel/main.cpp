// Quorrel DEVICE [BLOCKSIZE]
// Prints the free space of the FAT or HFS+ volume on DEVICE (a partition node or an image
// file, opened read-only) as "VDB," lines, then "Quorrel,COMPLETED" ("Quorrel,DeviceGone" before
// it when the device went while it was read). BLOCKSIZE is the
// device's sector size (512 when left out): every read is issued in whole sectors.
#include "Device.h"
#include "MapOutput.h"
#include "VolumeProbe.h"
#include "Bytes.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr int kMapped = 0;
constexpr int kNotMapped = 1;
constexpr int kUsage = 2;

bool parseSectorSize(const char* text, std::uint32_t& size) {
  const char* end = text + std::strlen(text);
  const auto [rest, error] = std::from_chars(text, end, size);
  return error == std::errc() && rest == end && size >= 512 && size <= 65536 &&
         quorrel::isPowerOfTwo(size);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
  quorrel::MapOutput output(stdout);
  std::uint32_t sectorSize = 512;
  int status = kMapped;
  if (argc < 2 || argc > 3) {
    output.printError("usage: Quorrel DEVICE [BLOCKSIZE]");
    status = kUsage;
  } else if (argc == 3 && !parseSectorSize(argv[2], sectorSize)) {
    output.printError("BLOCKSIZE must be a power of two from 512 to 65536");
    status = kUsage;
  } else {
    try {
      quorrel::Device device(argv[1], sectorSize);
      output.printMap(quorrel::mapVolume(device));
    } catch (const quorrel::DeviceGone&) {
      output.printDeviceGone();
      status = kNotMapped;
    } catch (const quorrel::VolumeError& error) {
      output.printError(error.what());
      status = kNotMapped;
    } catch (const std::bad_alloc&) {
      output.printError("out of memory");
      status = kNotMapped;
    } catch (const std::exception& error) {
      output.printError(std::string("internal error: ") + error.what());
      status = kNotMapped;
    }
  }
  output.printCompleted();
  return status;
}
