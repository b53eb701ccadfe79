/*
 * One function-local static holds the calls, so a replacement a test makes stays in force for
 * every later caller.
 */
#include "quickrecovery/Companions.h"

#include "formats/SalvageHandOver.h"

namespace quickrecovery {

CompanionCalls& Companions() {
  static CompanionCalls calls{PellmarFunctions::Salvage_PrelaunchVarnApps,
                              PellmarFunctions::Salvage_RenameFiles};
  return calls;
}

}  // namespace quickrecovery
