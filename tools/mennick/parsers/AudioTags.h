// The tags that may close a sound file whose own structure ends earlier
// (Monkey's Audio, WavPack).
#pragma once

#include "../Cursor.h"

namespace mennick {

// Moves past the tags at the cursor: an APEv2 tag that starts with its own
// header, then an ID3v1 tag; stays where it is when none is there.
void SkipAudioTags(Cursor& c);

}  // namespace mennick
