// What the endings of both work windows say of the files a run wrote that
// are not as they should be: partial files (blocks that could not be read,
// written as zeros) and lists of names. Localisable as the program's other
// texts are ("RunEndingTexts." and the function's name).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolruns/ToolLines.h"

namespace toolruns {

// The first names of a list, and how many more there are ("and 3 more").
std::string NameList(const std::vector<std::string>& names);

// One partial file as the note names it: "JPEG/File3.jpg (4.0 KB of 10.0 KB
// unreadable)".
std::string PartialFileName(const OutputFileNote& file);

// "2 files are partial, with blocks that could not be read written as zeros:
// JPEG/File3.jpg (4.0 KB of 10.0 KB unreadable), ..."; "" for none.
std::string PartialFilesNote(const std::vector<OutputFileNote>& files);

}  // namespace toolruns
