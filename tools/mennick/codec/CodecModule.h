// The custom-format file's decoder as a module of its own, MennickCodec.so
// beside the scanner: only the module links libcrypto, so the scanner's start
// maps no cipher library and a run loads it only to read a custom-format file
// that is not empty (CodecLoader.h). The entry point is plain C: the module
// and the scanner share no C++ object.
#pragma once

#include <cstddef>

namespace mennick {

inline constexpr char kCodecModuleName[] = "MennickCodec.so";
inline constexpr char kDecodeEntryName[] = "MennickDecodeCustomFormats";

// Decodes the file's `size` bytes (halvicktypes::DecodeFile) into `text`,
// which has room for `size` bytes, and sets *textLength; 0 when they do not
// decode, else 1.
using DecodeEntry = int (*)(const char* bytes, size_t size, char* text, size_t* textLength);

}  // namespace mennick
