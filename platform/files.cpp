#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <algorithm>
#include <set>
#include <utility>

#include "platform/errors.h"
#include "platform/noms.h"

namespace platform {

std::string GetEnvironmentVariable(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

std::string GetTempDir() { return IncludeTrailingPathDelimiter(g_get_tmp_dir()); }

std::string IncludeTrailingPathDelimiter(const std::string& path) {
  if (!path.empty() && path.back() == '/') return path;
  return path + "/";
}

std::string ExtractFilePath(const std::string& path) {
  const auto p = path.rfind('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string ExtractFileName(const std::string& path) {
  const auto p = path.rfind('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

std::string ExtractFileExt(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const auto p = name.rfind('.');
  return p == std::string::npos ? std::string() : name.substr(p);
}

std::string ExpandFileName(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char* dossier = g_get_current_dir();
  const std::string entier = IncludeTrailingPathDelimiter(dossier) + path;
  g_free(dossier);
  return entier;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ForceDirectories(const std::string& path) {
  // 0777 under the user's umask: the mode the user's own folders get.
  return !path.empty() && g_mkdir_with_parents(path.c_str(), 0777) == 0;
}

void CreateDirectories(const std::string& path) {
  if (ForceDirectories(path)) return;
  const int err = path.empty() ? ENOENT : errno;
  throw EInOutError("Impossible de créer le dossier « " + NomAffiche(path) + " » : ", g_strerror(err), err);
}

namespace {
// Not g_pattern_match_simple: it steps through names by UTF-8 characters, so
// a name that is not UTF-8 (an old Latin-1 one) can make it read past the
// name's end. Here one byte is one character, with one back-track point:
// linear enough for names.
bool Matches(const char* name, const char* pattern) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}
}  // namespace

std::vector<TSearchRec> FindFiles(const std::string& folder, const std::string& pattern) {
  std::vector<TSearchRec> found;
  const std::string dirPath = folder.empty() ? std::string(".") : folder;
  GDir* dir = g_dir_open(dirPath.c_str(), 0, nullptr);
  if (!dir) return found;
  while (const gchar* name = g_dir_read_name(dir)) {
    if (!Matches(name, pattern.c_str())) continue;
    TSearchRec rec;
    rec.Name = name;
    rec.Directory = DirectoryExists(IncludeTrailingPathDelimiter(dirPath) + name);
    found.push_back(rec);
  }
  g_dir_close(dir);
  return found;
}

namespace {

// A failure of the system call that set `err`, in the system's words.
[[noreturn]] void Echec(const std::string& failure, int err) {
  throw EInOutError(failure, g_strerror(err), err);
}

bool EcrireTout(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace

namespace {

// A size as the user reads it: in Mio, Kio or bytes, whichever is whole.
std::string Taille(size_t octets) {
  if (octets >= (size_t(1) << 20) && octets % (size_t(1) << 20) == 0) return std::to_string(octets >> 20) + " Mio";
  if (octets >= 1024 && octets % 1024 == 0) return std::to_string(octets >> 10) + " Kio";
  return std::to_string(octets) + " octets";
}

}  // namespace

// Not g_file_get_contents: it opens a pipe for reading and waits there for a
// writer, reads a device to no end, and words its failures as sentences of its
// own, where the program's messages give the system's reason alone.
std::string ReadFileBytes(const std::string& path, size_t limit) {
  const std::string failure = "Impossible de lire le fichier « " + NomAffiche(path) + " » : ";
  // Non-blocking, so that a pipe given as a file name cannot hang the program.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Echec(failure, errno);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    throw EInOutError(failure, PasUnFichier);
  }
  // Refused before a byte is read or a byte of memory taken: a file of a
  // gigabyte, sparse or not, costs nothing.
  const std::string tooLarge = "il dépasse " + Taille(limit) + ", la plus grande taille admise pour ce fichier";
  if (uint64_t(st.st_size) > limit) {
    close(fd);
    throw EInOutError(failure, tooLarge);
  }
  // Read whole by as few reads as it takes; one byte more than the size
  // tells a file that grew since, and a file whose size the system does not
  // know (/proc) is read in steps, never past the limit.
  std::string content(size_t(st.st_size) + 1, '\0');
  size_t done = 0;
  for (;;) {
    if (done == content.size()) {
      if (done > limit) {
        close(fd);
        throw EInOutError(failure, tooLarge);
      }
      content.resize(std::min(limit + 1, std::max(content.size() * 2, size_t(65536))));
    }
    const ssize_t n = read(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      close(fd);
      Echec(failure, err);
    }
    if (n == 0) break;
    done += size_t(n);
  }
  close(fd);
  if (done > limit) throw EInOutError(failure, tooLarge);
  content.resize(done);
  return content;
}

std::vector<std::string> ReadTextLines(const std::string& path, size_t limit) {
  const std::string content = ReadFileBytes(path, limit);
  std::vector<std::string> lines;
  // Each line taken whole between its ends, not character by character.
  size_t debut = 0;
  while (debut < content.size()) {
    const size_t fin = content.find_first_of("\r\n", debut);
    if (fin == std::string::npos) {
      lines.emplace_back(content, debut);
      break;
    }
    lines.emplace_back(content, debut, fin - debut);
    debut = fin + 1;
    if (content[fin] == '\r' && debut < content.size() && content[debut] == '\n') ++debut;
  }
  return lines;
}

bool PeutNommerFichier(const std::string& chemin) {
  if (chemin.empty() || chemin.size() > kCheminMaxi || chemin.find('\0') != std::string::npos) return false;
  size_t debut = 0;
  for (;;) {
    const size_t fin = chemin.find('/', debut);
    if ((fin == std::string::npos ? chemin.size() : fin) - debut > kNomMaxi) return false;
    if (fin == std::string::npos) return true;
    debut = fin + 1;
  }
}

namespace {

// The file a write must reach: the end of the chain of links that `path`
// may be, also when that end does not exist yet (a dangling link is written
// through, not replaced by a file of its own).
std::string CibleDesLiens(const std::string& path, const std::string& failure) {
  std::string cible = path;
  for (int sauts = 0;; ++sauts) {
    struct stat st;
    if (lstat(cible.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return cible;
    if (sauts >= 40) Echec(failure, ELOOP);
    std::string lien(size_t(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    for (;;) {
      const ssize_t n = readlink(cible.c_str(), lien.data(), lien.size());
      if (n < 0) Echec(failure, errno);
      if (size_t(n) < lien.size()) {
        lien.resize(size_t(n));
        break;
      }
      lien.resize(lien.size() * 2);
    }
    cible = (!lien.empty() && lien[0] == '/') ? lien : ExtractFilePath(cible) + lien;
  }
}

// The hidden temporary file of a write of `base` is "." + base + the mark +
// six letters or digits. A long base is shortened in that name (at a
// character's start), so that every name the folder allows can be written;
// the file it becomes keeps its whole name.
std::string BaseTemporaire(const std::string& folder, const std::string& base) {
  long plusLong = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  if (plusLong < 64) plusLong = 255;
  const size_t place = size_t(plusLong) - 1 - (sizeof MarqueTemporaire - 1) - 6;
  if (base.size() <= place) return base;
  size_t n = place;
  while (n > 0 && (static_cast<unsigned char>(base[n]) & 0xC0) == 0x80) --n;
  return base.substr(0, n);
}

// Whether a name is that of a temporary file of ours, whatever file it was
// to become: hidden, and ending with the mark and six letters or digits.
bool EstTemporaire(const std::string& name) {
  const size_t marque = sizeof MarqueTemporaire - 1;
  if (name.size() < 1 + marque + 6 || name[0] != '.') return false;
  if (name.compare(name.size() - 6 - marque, marque, MarqueTemporaire) != 0) return false;
  for (size_t i = name.size() - 6; i < name.size(); ++i)
    if (!g_ascii_isalnum(name[i])) return false;
  return true;
}

// A write still under way is never that old: a temporary file older than this
// was left by a write cut short (a kill, a crash, a power cut).
constexpr time_t kAgeOubli = 5 * 60;

}  // namespace

void DeleteStaleTemporaries(const std::string& folder) {
  const std::string dossier = folder.empty() ? std::string(".") : folder;
  DIR* dir = opendir(dossier.c_str());
  if (!dir) return;
  std::vector<std::string> oublies;
  while (const dirent* e = readdir(dir))
    if (EstTemporaire(e->d_name)) oublies.push_back(e->d_name);
  closedir(dir);
  const time_t maintenant = time(nullptr);
  for (const std::string& name : oublies) {
    const std::string chemin = IncludeTrailingPathDelimiter(dossier) + name;
    struct stat st;
    if (lstat(chemin.c_str(), &st) == 0 && S_ISREG(st.st_mode) && maintenant - st.st_mtime >= kAgeOubli)
      unlink(chemin.c_str());
  }
}

StagedFile::StagedFile(const std::string& path, const std::string& text) : path_(path) {
  const std::string failure = "Impossible d'écrire le fichier « " + NomAffiche(path) + " » : ";
  target_ = CibleDesLiens(path, failure);
  struct stat old;
  const bool exists = stat(target_.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) throw EInOutError(failure, PasUnFichier);
  // Replacing the file by a rename needs only the folder's permission: a
  // write-protected file must refuse the write as an in-place write would.
  if (exists && faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
    Echec(failure, errno);

  const std::string folder = ExtractFilePath(target_);
  std::string temp =
      folder + "." + BaseTemporaire(folder, ExtractFileName(target_)) + MarqueTemporaire + "XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) Echec(failure, errno);
  // The temporary file is private; the file it becomes is not.
  mode_t mode = 0;
  if (exists) {
    mode = old.st_mode & 07777;
    // Keep the owner and group where the system lets us (root, or a group
    // we belong to); the file is written all the same when it does not.
    if (old.st_uid != geteuid() || old.st_gid != getegid()) {
      if (fchown(fd, old.st_uid, old.st_gid) != 0 && old.st_gid != getegid()) {
        [[maybe_unused]] const int ignore = fchown(fd, uid_t(-1), old.st_gid);
      }
    }
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = fchmod(fd, mode) == 0 && EcrireTout(fd, text) && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    Echec(failure, err);
  }
  temp_ = temp;
}

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), temp_(std::move(other.temp_)) {
  other.temp_.clear();
}

StagedFile::~StagedFile() {
  if (!temp_.empty()) unlink(temp_.c_str());
}

namespace {

// A rename reaches the disk only once its folder is flushed, or a crash
// could bring the old file back.
void ViderDossier(const std::string& folder) {
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

}  // namespace

bool StagedFile::Renommer() {
  if (rename(temp_.c_str(), target_.c_str()) != 0) return false;
  temp_.clear();
  return true;
}

void StagedFile::Commit() {
  std::vector<StagedFile*> un = {this};
  CommitAll(un);
}

void CommitAll(const std::vector<StagedFile*>& files) {
  // The renames right one after the other, so that a kill finds them all
  // done or none of them but for the blink of an eye; then the folders.
  const StagedFile* echec = nullptr;
  int err = 0;
  std::vector<const StagedFile*> poses;
  for (StagedFile* f : files) {
    if (f->Committed()) continue;
    if (!f->Renommer()) {
      echec = f;
      err = errno;
      break;
    }
    poses.push_back(f);
  }
  // Each folder once: flushed, then rid of the stale temporaries left in it.
  std::set<std::string> dossiers;
  for (const StagedFile* f : poses) dossiers.insert(ExtractFilePath(f->target_));
  for (const std::string& folder : dossiers) {
    ViderDossier(folder);
    DeleteStaleTemporaries(folder);
  }
  if (echec) Echec("Impossible d'écrire le fichier « " + NomAffiche(echec->path_) + " » : ", err);
}

void WriteTextFile(const std::string& path, const std::string& text) { StagedFile(path, text).Commit(); }
bool CopyFile(const std::string& from, const std::string& to, size_t limit) {
  if (SameFile(from, to)) return false;
  try {
    WriteTextFile(to, ReadFileBytes(from, limit));
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

bool RenameFile(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace rename: check, then rename.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

bool DeleteFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace platform
