#include "CodecLoader.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace mennick {

namespace codec_loader {
namespace {

struct LoadedModule {
  DecodeEntry decode = nullptr;
  std::string error;
};

// The program runs as root: the module is found by the absolute path of the
// running program's folder, never through a search path that the user's
// environment could change.
LoadedModule loadModule() {
  LoadedModule module;
  std::error_code failure;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    module.error = "cannot find the scanner's own folder: " + failure.message();
    return module;
  }
  const std::string path = (program.parent_path() / kCodecModuleName).string();
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) module.decode = reinterpret_cast<DecodeEntry>(::dlsym(handle, kDecodeEntryName));
  if (!module.decode) {
    const char* reason = ::dlerror();
    module.error = "cannot load the custom-format decoder " + path + ": " +
                   (reason ? reason : "no entry point");
  }
  return module;
}

}  // namespace
}  // namespace codec_loader

DecodeEntry LoadedDecoder(std::string& error) {
  static const codec_loader::LoadedModule module = codec_loader::loadModule();
  if (!module.decode) error = module.error;
  return module.decode;
}

}  // namespace mennick
