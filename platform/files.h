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
// The path whole: a relative one is taken from the current folder; "" stays "".
std::string ExpandFileName(const std::string& path);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Creates the folder and its missing parents with the user's default mode;
// false when it cannot.
bool ForceDirectories(const std::string& path);
// The same; throws EInOutError naming the folder when it cannot.
void CreateDirectories(const std::string& path);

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

// The reason of a read or write refused because the name is no regular file.
inline constexpr char PasUnFichier[] = "ce n'est pas un fichier.";

// The whole content of a regular file, byte for byte. Every read has its
// bound, that no file can stretch: a file of more than `limit` bytes is
// refused before anything is read, and so is one that grows past it while it
// is read. Throws EInOutError naming the file when it cannot be opened or
// read, is no regular file (a pipe, a device: PasUnFichier) or is too large
// (the reason gives the limit).
std::string ReadFileBytes(const std::string& path, size_t limit);

// The lines of a text file, read whole as ReadFileBytes does. A line ends
// with LF, CR LF or a lone CR; the end of the last line may be missing, and
// a file ending with a line end has no empty line after it.
std::vector<std::string> ReadTextLines(const std::string& path, size_t limit);

// The longest path and the longest name of a path that a file can have.
inline constexpr size_t kCheminMaxi = 4095;
inline constexpr size_t kNomMaxi = 255;
// Whether the text can be the path of a file: not empty, no NUL, no longer
// than kCheminMaxi bytes, and none of its names longer than kNomMaxi.
bool PeutNommerFichier(const std::string& chemin);

// The mark of the program's temporary files: "." + the name of the file to
// be written + this + six letters or digits. No file of the user's is named
// so, and only such files are ever removed as left over.
inline constexpr char MarqueTemporaire[] = ".carrelune-tmp-";

// A file written whole in two steps, so that several files can be written
// and then put in place together: the constructor writes `text` into a new
// hidden file of the folder of `path` (of the end of its links) and flushes
// it to the disk, without touching `path`; Commit puts it in the place of
// the old file. A staged file never committed is removed when it goes. A
// file the user may not write is refused, not replaced; a replaced file
// keeps its permissions, and its owner and group where the system allows. A
// link, even one to a file not there yet, is written through and stays a
// link. Both steps throw EInOutError naming the file. The hidden file is
// named by MarqueTemporaire, the file's name cut short in it (at a
// character's start) where the folder would not allow it whole: every name
// the folder allows can be written.
class StagedFile {
public:
  StagedFile(const std::string& path, const std::string& text);
  StagedFile(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile& operator=(StagedFile&&) = delete;
  ~StagedFile();
  // The old file is replaced, and the folder flushed so that it stays so.
  // Temporary files left in the folder by writes cut short are removed
  // (DeleteStaleTemporaries).
  void Commit();
  const std::string& Path() const { return path_; }
  // Whether it has been put in place.
  bool Committed() const { return temp_.empty(); }

private:
  friend void CommitAll(const std::vector<StagedFile*>& files);
  bool Renommer();
  std::string path_, target_, temp_;
};

// Commits the staged files in their order as Commit does, all the renames
// first and then their folders flushed, so that a kill leaves them all in
// place or none, but for the shortest of moments. A rename that fails stops
// there and throws EInOutError naming its file: those before it are in place.
void CommitAll(const std::vector<StagedFile*>& files);

// Makes `text` the whole content of the file `path`, through a StagedFile,
// so that a write that fails leaves the old file as it was and no
// half-written one.
void WriteTextFile(const std::string& path, const std::string& text);

// Removes the temporary files that writes into `folder` left when they were
// cut short, whatever file each was to become: regular files named by
// MarqueTemporaire, old enough that no write can still be under way (a few
// minutes). No other file is touched.
void DeleteStaleTemporaries(const std::string& folder);

// Copies a file of at most `limit` bytes whole, replacing `to` as
// WriteTextFile does; false when it cannot, and when both names are the same
// file.
bool CopyFile(const std::string& from, const std::string& to, size_t limit);
// Renames a file; false, with errno set, when it cannot, and when `to`
// exists already (it is never replaced; errno EEXIST).
bool RenameFile(const std::string& from, const std::string& to);
bool DeleteFile(const std::string& path);
// Whether the two names reach the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace platform
