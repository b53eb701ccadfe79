#include "MapOutput.h"

#include <cinttypes>

namespace quorrel {

namespace {
constexpr std::uint64_t kUnit = 512;
}

void MapOutput::printLine(const std::string& line)
{
    std::fputs(line.c_str(), out_);
    std::fputc('\n', out_);
    std::fflush(out_);
}

void MapOutput::printField(std::uint64_t value)
{
    std::fprintf(out_, "%020" PRIu64, value);
}

void MapOutput::printMap(const VolumeMap& map)
{
    printLine("VDB,blockSize," + std::to_string(map.blockSize));
    printLine("VDB,embedded_start," + std::to_string(map.embeddedStart));
    printLine("VDB,totalBlocks," + std::to_string(map.totalBlocks));
    const auto& ranges = map.free.ranges();
    std::fputs("VDB,Blankspace", out_);
    printField(ranges.size());
    for (const ByteRange& range : ranges) {
        printField(range.start / kUnit);
        printField(range.length / kUnit);
    }
    std::fputc('\n', out_);
    std::fflush(out_);
}

void MapOutput::printError(const std::string& reason)
{
    printLine("Quorrel,ERROR," + reason);
}

void MapOutput::printCompleted()
{
    printLine("Quorrel,COMPLETED");
}

} // namespace quorrel
