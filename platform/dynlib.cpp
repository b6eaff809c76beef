#include "platform/dynlib.h"

#include <dlfcn.h>

namespace platform {

TDynLib::TDynLib(const std::string& nameOrPath) {
  // Every symbol bound now: a library missing one of its own dependencies is
  // refused here rather than failing in the middle of a call. Local, so that
  // nothing it exports can stand in for a symbol of the program.
  handle_ = dlopen(nameOrPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* e = dlerror();
    error_ = e ? e : "";
  }
}

TDynLib::~TDynLib() { Unload(); }

void* TDynLib::GetProcedureAddress(const std::string& name) const {
  if (!handle_) return nullptr;
  dlerror();
  return dlsym(handle_, name.c_str());
}

void TDynLib::Unload() {
  if (!handle_) return;
  dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace platform
