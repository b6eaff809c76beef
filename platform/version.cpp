#include "platform/version.h"

// Set by the build from the project's version.
#ifndef CARRELUNE_FILE_VERSION
#define CARRELUNE_FILE_VERSION ""
#endif

namespace platform {

TFileVersionInfo::TFileVersionInfo() {
  // A build that states no version gives a block without the value, as a
  // program whose resource lacks it would.
  const std::string fileVersion = CARRELUNE_FILE_VERSION;
  if (!fileVersion.empty()) strings_["FileVersion"] = fileVersion;
}

std::string TFileVersionInfo::Value(const std::string& name) const {
  const auto it = strings_.find(name);
  return it == strings_.end() ? std::string() : it->second;
}

}  // namespace platform
