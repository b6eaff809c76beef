#include "platform/registry.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"

namespace platform {

namespace {

const char kProgramFolder[] = "carrelune";
const char kFileName[] = "reg.xml";
const char kRootElement[] = "XMLReg";
const char kRootKey[] = "HKEY_CURRENT_USER";
const char kTypeInteger[] = "1";
const char kTypeString[] = "2";

// One element of the file, or a comment kept verbatim. Everything the file
// holds inside the root is kept, so that what other programs sharing the file
// wrote there survives our rewrite.
struct Node {
  bool raw = false;  // a comment or processing instruction, `name` holds it
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string text;
  std::vector<std::unique_ptr<Node>> children;

  const std::string* Attr(const char* key) const {
    for (const auto& a : attrs)
      if (a.first == key) return &a.second;
    return nullptr;
  }
  void SetAttr(const char* key, const std::string& value) {
    for (auto& a : attrs)
      if (a.first == key) {
        a.second = value;
        return;
      }
    attrs.emplace_back(key, value);
  }
};

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (g_ascii_tolower(a[i]) != g_ascii_tolower(b[i])) return false;
  return true;
}

bool IsBlank(const std::string& s) {
  return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Child element named `element` whose Name matches `name`; the first one wins
// when a hand edit left two.
Node* FindNamed(Node* parent, const char* element, const std::string& name) {
  for (auto& c : parent->children) {
    if (c->raw || c->name != element) continue;
    const std::string* n = c->Attr("Name");
    if (n && SameName(*n, name)) return c.get();
  }
  return nullptr;
}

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

// A literal CR would come back as LF (XML line-end normalisation), so it goes
// out as a character reference; GLib escapes everything else.
std::string Escape(const std::string& s) {
  std::string out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t cr = s.find('\r', start);
    const size_t end = cr == std::string::npos ? s.size() : cr;
    gchar* e = g_markup_escape_text(s.data() + start, static_cast<gssize>(end - start));
    out += e;
    g_free(e);
    if (cr == std::string::npos) break;
    out += "&#13;";
    start = cr + 1;
  }
  return out;
}

void WriteNode(const Node& n, int depth, std::string& out) {
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  if (n.raw) {
    out += indent + n.name + "\n";
    return;
  }
  out += indent + "<" + n.name;
  for (const auto& a : n.attrs) out += " " + a.first + "=\"" + Escape(a.second) + "\"";
  if (n.children.empty()) {
    if (n.text.empty())
      out += "/>\n";
    else
      out += ">" + Escape(n.text) + "</" + n.name + ">\n";
    return;
  }
  out += ">\n";
  if (!n.text.empty()) out += indent + "  " + Escape(n.text) + "\n";
  for (const auto& c : n.children) WriteNode(*c, depth + 1, out);
  out += indent + "</" + n.name + ">\n";
}

// Parse state shared with the GMarkup callbacks.
struct Loader {
  std::unique_ptr<Node> root;
  std::vector<Node*> open;
};

void OnStart(GMarkupParseContext*, const gchar* element, const gchar** names,
             const gchar** values, gpointer data, GError** error) {
  auto* ld = static_cast<Loader*>(data);
  auto node = std::make_unique<Node>();
  node->name = element;
  for (int i = 0; names[i]; ++i) node->attrs.emplace_back(names[i], values[i]);
  if (ld->open.empty()) {
    if (ld->root) {
      g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT,
                  "second élément racine <%s>", element);
      return;
    }
    if (node->name != kRootElement) {
      g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT,
                  "élément racine <%s> au lieu de <%s>", element, kRootElement);
      return;
    }
    ld->root = std::move(node);
    ld->open.push_back(ld->root.get());
    return;
  }
  Node* parent = ld->open.back();
  parent->children.push_back(std::move(node));
  ld->open.push_back(parent->children.back().get());
}

void OnEnd(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
  auto* ld = static_cast<Loader*>(data);
  Node* n = ld->open.back();
  ld->open.pop_back();
  // A value's text is its content, spaces included; elsewhere the blanks are
  // the indentation, which the writer lays out anew.
  if (n->name == "Value") return;
  n->text = n->children.empty() && !IsBlank(n->text) ? n->text : Trimmed(n->text);
}

void OnText(GMarkupParseContext*, const gchar* text, gsize len, gpointer data, GError**) {
  auto* ld = static_cast<Loader*>(data);
  if (!ld->open.empty()) ld->open.back()->text.append(text, len);
}

void OnPassthrough(GMarkupParseContext*, const gchar* text, gsize len, gpointer data,
                   GError**) {
  auto* ld = static_cast<Loader*>(data);
  // Outside the root this is the XML declaration, which the writer makes anew.
  if (ld->open.empty()) return;
  auto node = std::make_unique<Node>();
  node->raw = true;
  node->name.assign(text, len);
  ld->open.back()->children.push_back(std::move(node));
}

// The tree of a well-formed file, or nullptr with the reason in `why`.
std::unique_ptr<Node> Parse(const std::string& content, std::string& why) {
  std::string_view body(content);
  // A byte order mark may start a well-formed UTF-8 document.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  Loader ld;
  const GMarkupParser parser = {OnStart, OnEnd, OnText, OnPassthrough, nullptr};
  GMarkupParseContext* ctx = g_markup_parse_context_new(
      &parser, G_MARKUP_TREAT_CDATA_AS_TEXT, &ld, nullptr);
  GError* err = nullptr;
  const bool ok =
      g_markup_parse_context_parse(ctx, body.data(), static_cast<gssize>(body.size()), &err) &&
      g_markup_parse_context_end_parse(ctx, &err);
  g_markup_parse_context_free(ctx);
  if (!ok) {
    why = err ? err->message : "erreur de syntaxe";
    if (err) g_error_free(err);
    return nullptr;
  }
  if (!ld.root) {
    why = "aucun élément racine";
    return nullptr;
  }
  return std::move(ld.root);
}

std::unique_ptr<Node> EmptyStore() {
  auto root = std::make_unique<Node>();
  root->name = kRootElement;
  return root;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  struct passwd pw;
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return g_get_home_dir();
}

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Whole file content; false with errno set when it cannot be read.
bool ReadWhole(const std::string& path, std::string& content) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      close(fd);
      errno = e;
      return false;
    }
    if (n == 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

// Renames without replacing: a name taken by an earlier set-aside file must
// keep that file.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return rename(from.c_str(), to.c_str()) == 0;
}

// Sets the damaged file aside under reg.xml.illisible-YYYYMMDD-HHMMSS[-N];
// the new name, or an empty string with errno set.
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
    if (RenameNoReplace(path, folder + "/" + name)) return name;
    if (errno != EEXIST) return std::string();
  }
  errno = EEXIST;
  return std::string();
}

// Paths whose damage could not be set aside and was already reported: without
// a rename to remember it, each store object would tell the user again.
std::set<std::string>& ReportedDamage() {
  static std::set<std::string> reported;
  return reported;
}

bool WriteAll(int fd, const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    const ssize_t n = write(fd, s.data() + done, s.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Parses an integer value as written (the unsigned decimal of the 32 bits) or
// as a hand edit may give it (a signed decimal).
std::optional<int32_t> ParseInteger(const std::string& text) {
  const std::string t = Trimmed(text);
  const bool negative = !t.empty() && t[0] == '-';
  const size_t first = negative ? 1 : 0;
  if (t.size() == first) return std::nullopt;
  uint64_t v = 0;
  for (size_t i = first; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(t[i] - '0');
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  if (negative) {
    if (v > 0x80000000ull) return std::nullopt;
    return static_cast<int32_t>(-static_cast<int64_t>(v));
  }
  return static_cast<int32_t>(static_cast<uint32_t>(v));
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
  std::unique_ptr<Node> root = EmptyStore();
  Node* current = nullptr;
  bool dirty = false;
  // A damaged file that could not be set aside must never be replaced.
  bool keepDamaged = false;

  void Load();
  void Save();
  Node* FindKey(const std::vector<std::string>& levels) const;
  Node* FindValue(const std::string& name) const {
    return current ? FindNamed(current, "Value", name) : nullptr;
  }
  void WriteValue(const std::string& name, const char* type, const std::string& text);
};

void TRegistry::Impl::Load() {
  std::string content;
  std::string why;
  if (!ReadWhole(path, content)) {
    if (errno == ENOENT) return;
    why = g_strerror(errno);
  } else if (auto parsed = Parse(content, why)) {
    root = std::move(parsed);
    return;
  }
  const std::string aside = SetAside(path);
  if (!aside.empty()) {
    ShowMessage("Le fichier de réglages « " + path + " » est illisible (" + why +
                ").\nIl a été renommé « " + aside +
                " » et les valeurs par défaut sont utilisées.");
    return;
  }
  keepDamaged = true;
  if (ReportedDamage().insert(path).second)
    ShowMessage("Le fichier de réglages « " + path + " » est illisible (" + why +
                ") et n'a pas pu être renommé (" + g_strerror(errno) +
                ").\nLes valeurs par défaut sont utilisées et les réglages ne seront pas "
                "enregistrés.");
}

void TRegistry::Impl::Save() {
  const std::string failure = "Impossible d'enregistrer les réglages dans « " + path + " » : ";
  if (keepDamaged)
    throw EInOutError(failure + "le fichier existant est illisible et n'est pas remplacé.");
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  WriteNode(*root, 0, out);

  std::string temp = Folder(path) + "/." + kFileName + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) throw EInOutError(failure + g_strerror(errno));
  // The file replaced keeps its permissions; a new one stays private.
  struct stat old;
  if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);
  bool ok = WriteAll(fd, out) && fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    throw EInOutError(failure + g_strerror(err));
  }
  // The rename itself must reach the disk, or a crash could bring back the
  // old file after the user was told the settings were saved.
  const int dir = open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  dirty = false;
}

Node* TRegistry::Impl::FindKey(const std::vector<std::string>& levels) const {
  Node* key = FindNamed(root.get(), "Key", kRootKey);
  for (size_t i = 0; key && i < levels.size(); ++i) key = FindNamed(key, "Key", levels[i]);
  return key;
}

void TRegistry::Impl::WriteValue(const std::string& name, const char* type,
                                 const std::string& text) {
  if (!current)
    throw ERegistryException("Aucune clé de réglages n'est ouverte : la valeur « " + name +
                             " » n'est pas enregistrée.");
  if (!ValidText(name) || !ValidText(text))
    throw ERegistryException("La valeur de réglage « " + Printable(name) +
                             " » n'est pas un texte UTF-8 valide : elle n'est pas enregistrée.");
  Node* v = FindValue(name);
  if (!v) {
    auto node = std::make_unique<Node>();
    node->name = "Value";
    node->attrs = {{"Name", name}, {"Type", type}};
    node->text = text;
    current->children.push_back(std::move(node));
    dirty = true;
    return;
  }
  const std::string* t = v->Attr("Type");
  if (t && *t == type && v->text == text && v->children.empty()) return;
  v->SetAttr("Type", type);
  v->text = text;
  v->children.clear();
  dirty = true;
}

TRegistry::TRegistry() : d(std::make_unique<Impl>()) {
  d->path = RegistryFilePath();
  g_mkdir_with_parents(Folder(d->path).c_str(), 0700);
  d->Load();
}

TRegistry::~TRegistry() {
  if (!d->dirty) return;
  try {
    d->Save();
  } catch (...) {
    // CloseKey is where a failed write is reported; a destructor must not throw.
  }
}

bool TRegistry::KeyExists(const std::string& path) {
  return d->FindKey(SplitPath(path)) != nullptr;
}

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
  const std::vector<std::string> levels = SplitPath(path);
  d->current = d->FindKey(levels);
  if (d->current || !canCreate) return d->current != nullptr;
  for (const auto& level : levels)
    if (!ValidText(level))
      throw ERegistryException("Le nom de clé de réglages « " + path +
                               " » n'est pas un texte UTF-8 valide.");
  Node* key = d->root.get();
  std::vector<std::string> all{kRootKey};
  all.insert(all.end(), levels.begin(), levels.end());
  for (const auto& level : all) {
    Node* next = FindNamed(key, "Key", level);
    if (!next) {
      auto node = std::make_unique<Node>();
      node->name = "Key";
      node->attrs = {{"Name", level}};
      key->children.push_back(std::move(node));
      next = key->children.back().get();
      d->dirty = true;
    }
    key = next;
  }
  d->current = key;
  return true;
}

void TRegistry::CloseKey() {
  d->current = nullptr;
  if (d->dirty) d->Save();
}

bool TRegistry::ValueExists(const std::string& name) { return d->FindValue(name) != nullptr; }

std::optional<int32_t> TRegistry::ReadInteger(const std::string& name) {
  const Node* v = d->FindValue(name);
  const std::string* type = v ? v->Attr("Type") : nullptr;
  if (!type || *type != kTypeInteger) return std::nullopt;
  return ParseInteger(v->text);
}

std::optional<std::string> TRegistry::ReadString(const std::string& name) {
  const Node* v = d->FindValue(name);
  const std::string* type = v ? v->Attr("Type") : nullptr;
  if (!type || *type != kTypeString) return std::nullopt;
  return v->text;
}

std::optional<bool> TRegistry::ReadBool(const std::string& name) {
  const auto v = ReadInteger(name);
  if (!v) return std::nullopt;
  return *v != 0;
}

void TRegistry::WriteInteger(const std::string& name, int32_t v) {
  d->WriteValue(name, kTypeInteger, std::to_string(static_cast<uint32_t>(v)));
}

void TRegistry::WriteString(const std::string& name, const std::string& v) {
  d->WriteValue(name, kTypeString, v);
}

void TRegistry::WriteBool(const std::string& name, bool v) { WriteInteger(name, v ? 1 : 0); }

}  // namespace platform
