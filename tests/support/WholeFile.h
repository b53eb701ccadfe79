// Reading a file the tests check, whole.
#pragma once

#include <filesystem>
#include <string>

// The file's bytes, read in large blocks up to its end (so files under /proc,
// whose size reads as 0, come whole too); empty when it cannot be opened.
std::string ReadWholeFile(const std::filesystem::path& file);
