// The version block that the build embeds in the program, read as the class
// library's version-information reader reads it.
#pragma once
#include <map>
#include <string>

namespace platform {

class TFileVersionInfo {
public:
  // Reads the version block of the running program.
  TFileVersionInfo();
  // The value named `name` in the block's strings; empty when it has none.
  std::string Value(const std::string& name) const;

private:
  std::map<std::string, std::string> strings_;
};

}  // namespace platform
