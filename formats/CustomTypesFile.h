// PellmarFunctions: the file "HalvickTypes" through which the user's custom
// formats persist between runs, and the scanner's -c reads them.
//
// The file lives in the user's data folder, $XDG_DATA_HOME/Tovrin (else
// ~/.local/share/Tovrin), not in the bundle's Resources folder: the bundle
// may be installed read-only and owned by root. So the Resources-folder
// lookup and its missing-folder message give way to that folder, made 0700
// when it is missing; without a home folder there is no file at all.
// Its encoding is halvicktypes' (plugins/halvicktypes), the scanner's own.
#pragma once

#include "shared/FileSystemHelpers.h"

namespace PellmarFunctions {

// The file's item, the file created empty when it is missing (never in a
// boot-CD run); nothing when no data folder can be found.
gVarnholtGlobals1::MaybeItem FS_GetPatternTypes();

// Replaces both custom-format lists with the file's entries. A missing or
// empty file gives empty lists. A file that cannot be read, is larger than
// the scanner takes or does not decode gives empty lists too; it is left
// untouched, the writer refuses to replace it, and the user is told once
// per run.
void Salvage_GetCustomTypesData();

// Rewrites the file from both lists, through a temporary file renamed over
// it. An empty name is stored as kCaption_Unknown, every name after the
// name rule that the scanner applies. The file is replaced only by lists
// that were read from it in this run (Salvage_GetCustomTypesData, or this
// writer itself), and only while it holds what was read: a caller that never
// loaded the lists, or a file another program changed since, cannot wipe the
// formats it holds. False, after telling the user, when the file is kept as
// it was: it was not read first or changed since, the present file cannot
// be read, the text is more than the scanner takes, or the write fails.
bool Salvage_PutCustomTypesData();

}  // namespace PellmarFunctions
