#include "formats/SalvageHandOver.h"

#include <string>

#include "framework/Shell.h"
#include "shared/FileSystemHelpers.h"

namespace PellmarFunctions {

void Salvage_RemovePreview() {
  fw::Shell shell;
  const gVarnholtGlobals1::MaybeItem temporary = gVarnholtGlobals1::FS_TempFolder();
  if (!temporary || !temporary->Exists()) return;
  // The folder's path is shell-quoted and ends with "/", so the asterisk
  // after it is the shell's to expand.
  const std::string folder = gVarnholtGlobals1::FS_FolderItemToEscapedUnixPath(temporary);
  shell.Execute("rm " + folder + std::string(kPreviewFilePrefix) + "*");
  shell.Execute("rm " + folder + std::string(kHandOverFileName));
}

}  // namespace PellmarFunctions
