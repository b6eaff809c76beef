// Files, folders and paths, as the program's commands use them.
#pragma once
#include <string>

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

}  // namespace platform
