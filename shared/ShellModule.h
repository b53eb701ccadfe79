// ShellModule: the plain path of the tool folder (the bundle's Resources
// folder, ending with "/"). The scanner's option lines name its format folder
// as gCLIPath + "MennickTypes//".
#pragma once

#include <string>
#include <string_view>

namespace ShellModule {

inline std::string gCLIPath;

// The plain path of one tool of the folder ("Mennick").
inline std::string ToolPath(std::string_view tool) { return gCLIPath + std::string(tool); }

}  // namespace ShellModule
