// What the system's `df FILE` (GNU coreutils 9) prints with BLOCK_SIZE=512
// for one file: the header and the line of the mounted file system the file
// lies on, chosen from the kernel's mount table as df chooses it, with the
// columns padded as df pads them.
//
// nullopt wherever the answer could differ from df's own: a file that cannot
// be read or is a device node, a choice between mounts that depends on how
// df classes them, a source or mount point with bytes df would replace or
// escape, sizes that do not convert exactly. The caller then runs df.
#pragma once

#include <optional>
#include <string>

namespace platform {

std::optional<std::string> FormatDf(const std::string& file);

}  // namespace platform
