// A byte count inside a root tool's message. The tools cannot write sizes as
// the program does (its one formatter lives in the program), so they mark the
// number, "{1048576 bytes}", and the program writes each mark through that
// formatter before a user reads the message.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tovrin {

std::string MarkByteCount(uint64_t bytes);

// `text` with each marked byte count replaced by `write(count)`; the rest,
// and anything that only looks like a mark, stays as it is.
std::string WriteByteCounts(std::string_view text,
                            const std::function<std::string(uint64_t)>& write);

}  // namespace tovrin
