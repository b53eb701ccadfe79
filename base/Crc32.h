// The standard CRC-32 (reflected, polynomial 0xEDB88320, as zlib and PNG use
// it): CRC_32OfStrMBS("123456789") is 0xCBF43926.
#pragma once

#include <cstdint>
#include <string_view>

uint32_t CRC_32OfStrMBS(std::string_view bytes);
