// Files, folders and paths, as the program's commands use them.
#pragma once
#include <cstdint>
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
// The path whole: a relative one is taken from the current folder; "" stays "".
std::string ExpandFileName(const std::string& path);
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

// The lines of a text file, read whole. A line ends with LF, CR LF or a lone
// CR; the end of the last line may be missing, and a file ending with a line
// end has no empty line after it. Throws EInOutError naming the file when it
// cannot be opened or read.
std::vector<std::string> ReadTextLines(const std::string& path);

// The reason of a read or write refused because the name is no regular file.
inline constexpr char PasUnFichier[] = "ce n'est pas un fichier.";

// The whole content of a regular file, byte for byte. Throws EInOutError
// naming the file when it cannot be opened or read, or holds more than
// `limit` bytes (reason: "plus de <limit in KiB> Kio").
std::string ReadFileBytes(const std::string& path, size_t limit = SIZE_MAX);

// Makes `text` the whole content of the file `path`: it is written into a new
// file of the same folder, which then takes the place of the old one, so that
// a write that fails leaves the old file as it was and no half-written one.
// A file the user may not write is refused, not replaced; a replaced file
// keeps its permissions, and its owner and group where the system allows. A
// link, even one to a file not there yet, is written through and stays a
// link. Hidden temporary files left by an earlier write of the same file
// that was cut short are removed. Throws EInOutError naming the file.
void WriteTextFile(const std::string& path, const std::string& text);

// Copies a file whole, replacing `to` as WriteTextFile does; false when it
// cannot, and when both names are the same file.
bool CopyFile(const std::string& from, const std::string& to);
// Renames a file; false, with errno set, when it cannot, and when `to`
// exists already (it is never replaced; errno EEXIST).
bool RenameFile(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);
// Whether the two names reach the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace platform
