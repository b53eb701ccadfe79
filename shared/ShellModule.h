// ShellModule: the plain path of the tool folder (the bundle's Resources
// folder, ending with "/"). The scanner's option lines name its format folder
// as gCLIPath + "MennickTypes//".
#pragma once

#include <string>

namespace ShellModule {

inline std::string gCLIPath;

}  // namespace ShellModule
