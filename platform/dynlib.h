// Shared libraries opened at run time: by a bare name (searched where the
// system's loader searches) or by a path (used as it stands), a symbol looked
// up by its exact name, and the library closed again.
#pragma once
#include <string>

namespace platform {

class TDynLib {
public:
  // Opens the library; Loaded() tells whether it could be. A path that names
  // no regular file (a FIFO, a folder, a device) is not opened at all.
  explicit TDynLib(const std::string& nameOrPath);
  // Closes it when it is still open, on every path out of its owner's scope.
  ~TDynLib();
  TDynLib(const TDynLib&) = delete;
  TDynLib& operator=(const TDynLib&) = delete;

  bool Loaded() const { return handle_ != nullptr; }
  // The loader's reason when the library could not be opened.
  const std::string& Error() const { return error_; }
  // The address of the exported symbol, or nullptr when the library has none
  // of that name or is not open.
  void* GetProcedureAddress(const std::string& name) const;
  // Closes the library; nothing looked up in it may be used afterwards.
  void Unload();

private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace platform
