// The XML of the settings store, apart from its file: the tree of reg.xml,
// read with GMarkup and written back, and the typed values of a key. No file
// and no window here, so that every byte sequence can be tried on it.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {
namespace regxml {

// Deeper nesting than this is no store of ours (its own layout is six levels
// deep): the file is taken as damaged, and no tree grows deep enough for the
// recursive writer and destructor to run out of stack.
constexpr size_t ProfondeurMaxi = 64;

// One element of the file, or a comment kept verbatim. Everything the file
// holds inside the root is kept, so that what other programs sharing the file
// wrote there survives our rewrite.
struct Node {
  bool raw = false;     // a comment or processing instruction, `name` holds it
  bool layout = false;  // the root or a key: its blanks are indentation, laid out anew
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  std::string text;  // before the first child
  std::string tail;  // after this node, up to its next sibling
  std::vector<std::unique_ptr<Node>> children;
  // A key's values by lower-case name, made at the first look-up and kept up
  // to date by the writes, so that a key of many values is not walked once
  // for each value read; null for every other element.
  std::unique_ptr<std::unordered_map<std::string, Node*>> values;

  const std::string* Attr(const char* key) const;
  void SetAttr(const char* key, const std::string& value);
};

// The tree of a well-formed store, or nullptr with the reason in `why`.
std::unique_ptr<Node> Parse(const std::string& content, std::string& why);
// The whole file for the tree, declaration included.
std::string Serialize(const Node& root);
// A store with nothing in it.
std::unique_ptr<Node> EmptyStore();

// The key at `levels` below HKEY_CURRENT_USER; null when it does not exist.
// `create` makes the missing levels.
Node* FindKey(Node& root, const std::vector<std::string>& levels, bool create = false);
// The value of that name in the key (names compare without regard to case;
// of two values of one name, a hand edit's doing, the first).
Node* FindValue(Node& key, const std::string& name);

// Typed reads: nullopt when the value is missing or of another type, or an
// integer value does not hold a 32-bit number.
std::optional<int32_t> ReadInteger(Node& key, const std::string& name);
std::optional<std::string> ReadString(Node& key, const std::string& name);
// Sets the value; true when the tree changed.
bool WriteInteger(Node& key, const std::string& name, int32_t v);
bool WriteString(Node& key, const std::string& name, const std::string& v);

}  // namespace regxml
}  // namespace platform
