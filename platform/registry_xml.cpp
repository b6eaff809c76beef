#include "platform/registry_xml.h"

#include <glib.h>

#include <string_view>

namespace platform {
namespace regxml {

namespace {

const char kRootElement[] = "XMLReg";
const char kRootKey[] = "HKEY_CURRENT_USER";
const char kTypeInteger[] = "1";
const char kTypeString[] = "2";

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (g_ascii_tolower(a[i]) != g_ascii_tolower(b[i])) return false;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = g_ascii_tolower(c);
  return s;
}

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// Child element named `element` whose Name matches `name`; the first one wins
// when a hand edit left two.
Node* FindNamed(Node& parent, const char* element, const std::string& name) {
  for (auto& c : parent.children) {
    if (c->raw || c->name != element) continue;
    const std::string* n = c->Attr("Name");
    if (n && SameName(*n, name)) return c.get();
  }
  return nullptr;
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

// In an attribute a literal line end or tab would come back as a space
// (attribute-value normalisation): they go out as references too.
std::string EscapeAttribute(const std::string& s) {
  std::string out;
  for (char c : Escape(s)) {
    if (c == '\n') out += "&#10;";
    else if (c == '\t') out += "&#9;";
    else out += c;
  }
  return out;
}

void OpenTag(const Node& n, std::string& out) {
  out += "<" + n.name;
  for (const auto& a : n.attrs) out += " " + a.first + "=\"" + EscapeAttribute(a.second) + "\"";
}

// An element the program does not lay out (a value, and whatever another
// program put there) goes back as it came: its text, children and the text
// between them, without a blank added.
void WriteVerbatim(const Node& n, std::string& out) {
  if (n.raw) {
    out += n.name;
    return;
  }
  OpenTag(n, out);
  if (n.children.empty() && n.text.empty()) {
    out += "/>";
    return;
  }
  out += ">" + Escape(n.text);
  for (const auto& c : n.children) {
    WriteVerbatim(*c, out);
    out += Escape(c->tail);
  }
  out += "</" + n.name + ">";
}

void WriteLaidOut(const Node& n, size_t depth, std::string& out) {
  const std::string indent(depth * 2, ' ');
  if (!n.layout) {
    out += indent;
    WriteVerbatim(n, out);
    out += "\n";
    return;
  }
  OpenTag(n, out.append(indent));
  if (n.children.empty() && n.text.empty()) {
    out += "/>\n";
    return;
  }
  out += ">\n";
  if (!n.text.empty()) out += indent + "  " + Escape(n.text) + "\n";
  for (const auto& c : n.children) {
    WriteLaidOut(*c, depth + 1, out);
    if (!c->tail.empty()) out += indent + "  " + Escape(c->tail) + "\n";
  }
  out += indent + "</" + n.name + ">\n";
}

// Parse state shared with the GMarkup callbacks.
struct Loader {
  std::unique_ptr<Node> root;
  std::vector<Node*> open;
};

// Text goes to the open element before its first child, else after its
// latest child.
std::string& TextAfterLast(Node& n) { return n.children.empty() ? n.text : n.children.back()->tail; }

void OnStart(GMarkupParseContext*, const gchar* element, const gchar** names,
             const gchar** values, gpointer data, GError** error) {
  auto* ld = static_cast<Loader*>(data);
  if (ld->open.size() >= ProfondeurMaxi) {
    g_set_error(error, G_MARKUP_ERROR, G_MARKUP_ERROR_INVALID_CONTENT,
                "éléments imbriqués sur plus de %u niveaux", unsigned(ProfondeurMaxi));
    return;
  }
  auto node = std::make_unique<Node>();
  node->name = element;
  size_t n = 0;
  while (names[n]) ++n;
  node->attrs.reserve(n);
  for (size_t i = 0; i < n; ++i) node->attrs.emplace_back(names[i], values[i]);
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
    node->layout = true;
    ld->root = std::move(node);
    ld->open.push_back(ld->root.get());
    return;
  }
  Node* parent = ld->open.back();
  node->layout = parent->layout && node->name == "Key";
  parent->children.push_back(std::move(node));
  ld->open.push_back(parent->children.back().get());
}

void OnEnd(GMarkupParseContext*, const gchar*, gpointer data, GError**) {
  auto* ld = static_cast<Loader*>(data);
  Node* n = ld->open.back();
  ld->open.pop_back();
  // In a key the blanks are the indentation, which the writer lays out anew;
  // elsewhere the text is content, spaces included.
  if (!n->layout) return;
  n->text = Trimmed(n->text);
  for (auto& c : n->children) c->tail = Trimmed(c->tail);
}

void OnText(GMarkupParseContext*, const gchar* text, gsize len, gpointer data, GError**) {
  auto* ld = static_cast<Loader*>(data);
  if (!ld->open.empty()) TextAfterLast(*ld->open.back()).append(text, len);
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

// The text of a value: its own text pieces, around whatever it holds.
std::optional<std::string> TypedText(Node& key, const std::string& name, const char* type) {
  const Node* v = FindValue(key, name);
  const std::string* t = v ? v->Attr("Type") : nullptr;
  if (!t || *t != type) return std::nullopt;
  std::string text = v->text;
  for (const auto& c : v->children) text += c->tail;
  return text;
}

bool WriteValue(Node& key, const std::string& name, const char* type, const std::string& text) {
  Node* v = FindValue(key, name);
  if (!v) {
    auto node = std::make_unique<Node>();
    node->name = "Value";
    node->attrs = {{"Name", name}, {"Type", type}};
    node->text = text;
    key.values->emplace(Lower(name), node.get());
    key.children.push_back(std::move(node));
    return true;
  }
  const std::string* t = v->Attr("Type");
  if (t && *t == type && v->text == text && v->children.empty()) return false;
  v->SetAttr("Type", type);
  v->text = text;
  v->children.clear();
  return true;
}

}  // namespace

const std::string* Node::Attr(const char* key) const {
  for (const auto& a : attrs)
    if (a.first == key) return &a.second;
  return nullptr;
}

void Node::SetAttr(const char* key, const std::string& value) {
  for (auto& a : attrs)
    if (a.first == key) {
      a.second = value;
      return;
    }
  attrs.emplace_back(key, value);
}

std::unique_ptr<Node> Parse(const std::string& content, std::string& why) {
  std::string_view body(content);
  // A byte order mark may start a well-formed UTF-8 document.
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  // A NUL or bytes that are no UTF-8 make no store, and GMarkup goes on
  // parsing past some of them once it has reported them.
  const gchar* bad = nullptr;
  if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), &bad)) {
    why = "octet " + std::to_string(bad - body.data() + 1) +
          (*bad ? " : texte qui n'est pas de l'UTF-8" : " : caractère NUL");
    return nullptr;
  }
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

std::string Serialize(const Node& root) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  WriteLaidOut(root, 0, out);
  return out;
}

std::unique_ptr<Node> EmptyStore() {
  auto root = std::make_unique<Node>();
  root->name = kRootElement;
  root->layout = true;
  return root;
}

Node* FindKey(Node& root, const std::vector<std::string>& levels, bool create) {
  std::vector<std::string> all{kRootKey};
  all.insert(all.end(), levels.begin(), levels.end());
  Node* key = &root;
  for (const auto& level : all) {
    Node* next = FindNamed(*key, "Key", level);
    if (!next) {
      if (!create) return nullptr;
      auto node = std::make_unique<Node>();
      node->name = "Key";
      node->layout = key->layout;
      node->attrs = {{"Name", level}};
      key->children.push_back(std::move(node));
      next = key->children.back().get();
    }
    key = next;
  }
  return key;
}

Node* FindValue(Node& key, const std::string& name) {
  if (!key.values) {
    key.values = std::make_unique<std::unordered_map<std::string, Node*>>();
    for (auto& c : key.children) {
      if (c->raw || c->name != "Value") continue;
      // emplace keeps the first of two equal names.
      if (const std::string* n = c->Attr("Name")) key.values->emplace(Lower(*n), c.get());
    }
  }
  const auto found = key.values->find(Lower(name));
  return found == key.values->end() ? nullptr : found->second;
}

std::optional<int32_t> ReadInteger(Node& key, const std::string& name) {
  const auto text = TypedText(key, name, kTypeInteger);
  if (!text) return std::nullopt;
  return ParseInteger(*text);
}

std::optional<std::string> ReadString(Node& key, const std::string& name) {
  return TypedText(key, name, kTypeString);
}

bool WriteInteger(Node& key, const std::string& name, int32_t v) {
  return WriteValue(key, name, kTypeInteger, std::to_string(static_cast<uint32_t>(v)));
}

bool WriteString(Node& key, const std::string& name, const std::string& v) {
  return WriteValue(key, name, kTypeString, v);
}

}  // namespace regxml
}  // namespace platform
