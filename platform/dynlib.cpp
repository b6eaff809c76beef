#include "platform/dynlib.h"

#include <dlfcn.h>

#include "platform/files.h"

namespace platform {

TDynLib::TDynLib(const std::string& nameOrPath) {
  // A path is opened by the loader as it stands: a FIFO would block it for
  // good, a device would be read without end. Only a regular file is a
  // library; a bare name is searched in the loader's own folders.
  if (nameOrPath.find('/') != std::string::npos && !FileExists(nameOrPath)) {
    error_ = nameOrPath + ": not a regular file";
    return;
  }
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
