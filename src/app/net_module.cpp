#include "app/net_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace eg {

const EgNetApi* netModuleAt(const std::string& file, std::string& error) {
  // Never unloaded: OpenSSL keeps state of its own until the program ends.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    const char* why = dlerror();
    error = std::string("cannot load the network module: ") + (why ? why : file.c_str());
    return nullptr;
  }
  using Entry = const EgNetApi* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, "eg_net_api"));
  const EgNetApi* api = entry ? entry() : nullptr;
  if (!api || api->version != kEgNetApiVersion || !api->open || !api->send || !api->stop ||
      !api->close) {
    error = file + " is not this game's network module (or not of this version)";
    return nullptr;
  }
  return api;
}

const EgNetApi* netModule(std::string& error) {
  static std::once_flag once;
  static const EgNetApi* api = nullptr;
  static std::string failure;
  std::call_once(once, [] {
    // Beside the running program only: never a path from the environment,
    // the command line or the current folder.
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
      failure = "cannot find the game's own folder: " + ec.message();
      return;
    }
    api = netModuleAt((self.parent_path() / kNetModuleName).string(), failure);
  });
  if (!api) error = failure;
  return api;
}

}  // namespace eg
