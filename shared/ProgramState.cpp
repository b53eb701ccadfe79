/*
 * Compares a password with the no-password marker, ignoring letter case, so both spellings match.
 */
#include "shared/ProgramState.h"

#include "base/Text.h"

namespace gVarnholtGlobals1 {

bool IsNoPasswordMarker(std::string_view password) {
  return tovrin::eqNoCase(password, kNoPasswordMarker);
}

}  // namespace gVarnholtGlobals1
