#include "platform/files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

std::string GetEnvironmentVariable(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

std::string GetTempDir() {
  std::string t = GetEnvironmentVariable("TMPDIR");
  if (t.empty()) t = "/tmp/";
  return IncludeTrailingPathDelimiter(t);
}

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

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const std::string name = ExtractFileName(path);
  const auto p = name.rfind('.');
  if (p == std::string::npos) return path + ext;
  return path.substr(0, path.size() - (name.size() - p)) + ext;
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
  if (path.empty()) return false;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (DirectoryExists(p)) return true;
  const auto slash = p.rfind('/');
  if (slash != std::string::npos && slash > 0 && !ForceDirectories(p.substr(0, slash))) return false;
  return mkdir(p.c_str(), 0755) == 0 || (errno == EEXIST && DirectoryExists(p));
}

namespace {
bool Matches(const char* name, const char* pattern) {
  // Iterative matching with one back-track point: linear enough for names.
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
  DIR* dir = opendir(dirPath.c_str());
  if (!dir) return found;
  while (const dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || !Matches(name.c_str(), pattern.c_str())) continue;
    TSearchRec rec;
    rec.Name = name;
    rec.Directory = DirectoryExists(IncludeTrailingPathDelimiter(dirPath) + name);
    found.push_back(rec);
  }
  closedir(dir);
  return found;
}

}  // namespace platform
