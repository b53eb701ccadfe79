/*
 * Turns facts into a name stem: a photo's date, with any camera after it, outranks a title, which
 * gains an artist prefix.
 */
#include "ContentFacts.h"

namespace corvatch {

std::string StemFromFacts(const ContentFacts& facts) {
  if (!facts.taken.empty())
    return facts.camera.empty() ? facts.taken : facts.taken + " " + facts.camera;
  if (facts.title.empty()) return {};
  return facts.artist.empty() ? facts.title : facts.artist + " - " + facts.title;
}

}  // namespace corvatch
