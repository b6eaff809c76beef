#include "platform/registry.h"

#include <glib.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/files.h"
#include "platform/noms.h"
#include "platform/registry_xml.h"

namespace platform {

namespace {

using regxml::Node;

const char kProgramFolder[] = "carrelune";
const char kFileName[] = "reg.xml";
// A settings file of this size is no store of ours: it is set aside unread.
constexpr size_t kTailleMaxi = 1 << 20;

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> levels;
  std::string level;
  for (char ch : path) {
    if (ch == '\\') {
      if (!level.empty()) levels.push_back(level);
      level.clear();
    } else {
      level += ch;
    }
  }
  if (!level.empty()) levels.push_back(level);
  return levels;
}

std::string HomeFolder() {
  const std::string home = g_get_home_dir();
  if (!home.empty()) return home;
  // GLib gives HOME as it stands, also empty: then the user's entry names it.
  const struct passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "";
}

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Sets the damaged file aside under reg.xml.illisible-YYYYMMDD-HHMMSS[-N],
// never replacing an earlier one; the new name, or an empty string with errno
// set.
std::string SetAside(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = std::string(kFileName) + ".illisible-" + stamp;
  const std::string folder = Folder(path);
  for (int n = 1; n < 1000; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (RenameFile(path, folder + "/" + name)) return name;
    if (errno != EEXIST) return std::string();
  }
  errno = EEXIST;
  return std::string();
}

// Text that cannot go into the file as it stands (invalid UTF-8, NUL): the
// parser would refuse the whole file on the next start.
bool ValidText(const std::string& s) {
  return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr);
}

std::string Printable(const std::string& s) {
  gchar* valid = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
  std::string out(valid);
  g_free(valid);
  return out;
}

}  // namespace

std::string RegistryFilePath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is invalid and must be ignored: the store would
  // otherwise follow the current folder.
  const std::string config =
      xdg && xdg[0] == '/' ? std::string(xdg) : HomeFolder() + "/.config";
  return config + "/" + kProgramFolder + "/" + kFileName;
}

struct TRegistry::Impl {
  std::string path;
  std::unique_ptr<Node> root = regxml::EmptyStore();
  Node* current = nullptr;
  bool dirty = false;
  std::optional<TRegistryDamage> damage;

  void Load();
  void Save();
  void CheckWritable(const std::string& name, const std::string& text) const;
};

void TRegistry::Impl::Load() {
  std::string why;
  try {
    // Only a regular file of a settings file's size is read: a pipe would
    // block the start for ever and a device would never end.
    if (auto parsed = regxml::Parse(ReadFileBytes(path, kTailleMaxi), why)) {
      root = std::move(parsed);
      return;
    }
  } catch (const EInOutError& e) {
    if (e.Code() == ENOENT) return;
    why = e.Reason() == PasUnFichier ? "ce n'est pas un fichier ordinaire" : e.Reason();
  }
  const std::string aside = SetAside(path);
  const int err = errno;
  damage = TRegistryDamage{path, why, aside, aside.empty() ? g_strerror(err) : ""};
}

void TRegistry::Impl::Save() {
  const std::string failure = "Impossible d'enregistrer les réglages dans « " + NomAffiche(path) + " » : ";
  // A damaged file that could not be set aside must never be replaced.
  if (damage && damage->setAside.empty())
    throw EInOutError(failure + "le fichier existant est illisible et n'est pas remplacé.");
  // Written as every file of the user is, so that a reg.xml kept as a link
  // (a dotfiles folder) is written through and not replaced by a file.
  // A new store stays private: it names the user's problem files (a link to
  // a file not made yet makes a new one too).
  struct stat st;
  const bool isNew = stat(path.c_str(), &st) != 0 && errno == ENOENT;
  const mode_t mask = isNew ? umask(077) : 0;
  try {
    WriteTextFile(path, regxml::Serialize(*root));
  } catch (const EInOutError& e) {
    if (isNew) umask(mask);
    // The store's own words, with the reason the file write gave.
    throw EInOutError(failure, e.Reason(), e.Code());
  }
  if (isNew) umask(mask);
  dirty = false;
}

void TRegistry::Impl::CheckWritable(const std::string& name, const std::string& text) const {
  if (!current)
    throw ERegistryException("Aucune clé de réglages n'est ouverte : la valeur « " + name +
                             " » n'est pas enregistrée.");
  if (!ValidText(name) || !ValidText(text))
    throw ERegistryException("La valeur de réglage « " + Printable(name) +
                             " » n'est pas un texte UTF-8 valide : elle n'est pas enregistrée.");
}

TRegistry::TRegistry() : d(std::make_unique<Impl>()) {
  d->path = RegistryFilePath();
  g_mkdir_with_parents(Folder(d->path).c_str(), 0700);
  d->Load();
}

const std::optional<TRegistryDamage>& TRegistry::Damage() const { return d->damage; }

TRegistry::~TRegistry() {
  if (!d->dirty) return;
  try {
    d->Save();
  } catch (...) {
    // CloseKey is where a failed write is reported; a destructor must not throw.
  }
}

bool TRegistry::KeyExists(const std::string& path) {
  return regxml::FindKey(*d->root, SplitPath(path)) != nullptr;
}

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
  const std::vector<std::string> levels = SplitPath(path);
  d->current = regxml::FindKey(*d->root, levels);
  if (d->current || !canCreate) return d->current != nullptr;
  for (const auto& level : levels)
    if (!ValidText(level))
      throw ERegistryException("Le nom de clé de réglages « " + path +
                               " » n'est pas un texte UTF-8 valide.");
  d->current = regxml::FindKey(*d->root, levels, true);
  d->dirty = true;
  return true;
}

void TRegistry::CloseKey() {
  d->current = nullptr;
  if (d->dirty) d->Save();
}

bool TRegistry::ValueExists(const std::string& name) {
  return d->current && regxml::FindValue(*d->current, name) != nullptr;
}

std::optional<int32_t> TRegistry::ReadInteger(const std::string& name) {
  if (!d->current) return std::nullopt;
  return regxml::ReadInteger(*d->current, name);
}

std::optional<std::string> TRegistry::ReadString(const std::string& name) {
  if (!d->current) return std::nullopt;
  return regxml::ReadString(*d->current, name);
}

std::optional<bool> TRegistry::ReadBool(const std::string& name) {
  const auto v = ReadInteger(name);
  if (!v) return std::nullopt;
  return *v != 0;
}

void TRegistry::WriteInteger(const std::string& name, int32_t v) {
  d->CheckWritable(name, std::string());
  if (regxml::WriteInteger(*d->current, name, v)) d->dirty = true;
}

void TRegistry::WriteString(const std::string& name, const std::string& v) {
  d->CheckWritable(name, v);
  if (regxml::WriteString(*d->current, name, v)) d->dirty = true;
}

void TRegistry::WriteBool(const std::string& name, bool v) { WriteInteger(name, v ? 1 : 0); }

}  // namespace platform
