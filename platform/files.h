// Files, folders and paths, as the program's commands use them.
#pragma once
#include <string>
#include <vector>

namespace platform {

std::string GetEnvironmentVariable(const std::string& name);
// The system's folder for temporary files, ending in "/".
std::string GetTempDir();
std::string IncludeTrailingPathDelimiter(const std::string& path);
std::string ExtractFilePath(const std::string& path);  // up to and with the last "/"
std::string ExtractFileName(const std::string& path);  // after the last "/"
std::string ExtractFileExt(const std::string& path);   // from the last "." of the name, or ""
std::string ChangeFileExt(const std::string& path, const std::string& ext);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents; false when it cannot.
bool ForceDirectories(const std::string& path);

// One entry of a folder listing.
struct TSearchRec {
  std::string Name;        // without the folder
  bool Directory = false;  // a folder, or a link to one
};

// The entries of `folder` ("" is the current folder) whose names match
// `pattern`, hidden ones included, in the order the folder yields them; "."
// and ".." never. Only "*" (any run of characters) and "?" (one character)
// are wildcards, so that any name can stand in a pattern. A folder that
// cannot be read lists nothing.
std::vector<TSearchRec> FindFiles(const std::string& folder, const std::string& pattern);

}  // namespace platform
