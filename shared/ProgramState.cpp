#include "shared/ProgramState.h"

#include "framework/Text.h"

namespace gVarnholtGlobals1 {

bool IsNoPasswordMarker(std::string_view password) { return fw::eqNoCase(password, kNoPasswordMarker); }

}  // namespace gVarnholtGlobals1
