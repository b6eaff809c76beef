// The per-user settings store: keys holding named integer, string and
// boolean values, kept in one XML file (reg.xml) that is rewritten whole and
// atomically. Key and value names compare without regard to case.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/errors.h"

namespace platform {

// A store operation that cannot be carried out: a write with no key open, or
// a name or text that is not valid UTF-8 and so cannot go into the file.
class ERegistryException : public Exception {
public:
  using Exception::Exception;
};

// A store file that could not be read, as opening the store found it: the
// store then starts empty, and the caller tells the user.
struct TRegistryDamage {
  std::string path;           // the store file
  std::string reason;         // why it could not be read
  std::string setAside;       // the name it now has beside it; empty when it could not be renamed
  std::string renameFailure;  // why it could not be renamed
};

// Full path of the store file: $XDG_CONFIG_HOME/carrelune/reg.xml, or
// $HOME/.config/carrelune/reg.xml when XDG_CONFIG_HOME is unset, empty or
// not an absolute path.
std::string RegistryFilePath();

// One object per use: created, used, destroyed. The root is
// HKEY_CURRENT_USER; key paths are relative to it, levels split by '\'.
class TRegistry {
public:
  // Creates the folder when missing and reads reg.xml once (a missing file is
  // an empty store). A damaged file is renamed aside and the store starts
  // empty; Damage() tells what was found. A damaged file that could not be
  // renamed is never replaced: every write of this object fails.
  TRegistry();
  // Writes the file if something changed and was not yet written; a failure
  // is swallowed here (CloseKey is where it is reported).
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // What the file was when it could not be read; nullopt when it was read or
  // was not there.
  const std::optional<TRegistryDamage>& Damage() const;

  bool KeyExists(const std::string& path);
  // Makes the key current; creates missing levels when canCreate. False (and
  // no key open) when it does not exist and may not be created.
  bool OpenKey(const std::string& path, bool canCreate);
  // Writes the file whole when something changed; throws EInOutError when
  // that fails, leaving the old file as it was.
  void CloseKey();

  // Reads in the open key; nullopt when no key is open, the value is missing
  // or it is not of the type asked for.
  bool ValueExists(const std::string& name);
  std::optional<int32_t> ReadInteger(const std::string& name);
  std::optional<std::string> ReadString(const std::string& name);
  std::optional<bool> ReadBool(const std::string& name);

  // Writes in the open key; throws ERegistryException when no key is open or
  // the name or text is not valid UTF-8.
  void WriteInteger(const std::string& name, int32_t v);
  void WriteString(const std::string& name, const std::string& v);
  void WriteBool(const std::string& name, bool v);

private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
