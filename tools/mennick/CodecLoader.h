// Loads the custom-format decoder (codec/CodecModule.h) from the scanner's own
// folder, by its absolute path, the first time a run needs it.
#pragma once

#include "codec/CodecModule.h"

#include <string>

namespace mennick {

// The module's decoder; nullptr, with the reason in `error`, when the module
// beside the running program cannot be loaded. The module stays loaded.
DecodeEntry LoadedDecoder(std::string& error);

}  // namespace mennick
