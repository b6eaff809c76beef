/*
 * Exercises TRegistry, a settings store that keeps registry-style keys and values in an XML file.
 * It covers how integers, strings and booleans are written and read back, lookup that ignores
 * letter case, keeping content the store does not own, where the file lives, and what happens with
 * links, damaged files and failed writes. Each test runs in a RegistryTest fixture that points
 * HOME and XDG_CONFIG_HOME into a fresh temporary folder and installs a Recorder as the dialog
 * responder. A test either lays a file by hand with Put and StoreWith, or writes through one
 * TRegistry and closes the key so the file is written. It then checks the raw text with Contenu
 * and reads the values back through a second TRegistry.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/dialogs.h"
#include "platform/registry_xml.h"
#include "tests/commun/fichiers.h"

namespace fs = std::filesystem;
using platform::TRegistry;

namespace {

// Key path under HKEY_CURRENT_USER, with backslashes between key names; StoreWith lays out exactly
// this path, so OpenKey(kSettings, false) finds the values it wraps.
const char kSettings[] = "Software\\CarreluneLaz";

// Records each dialog the store asks to show and answers mrOk at once, so no test blocks;
// recorder_.shown.empty() then proves the store showed nothing.
class Recorder : public platform::TDialogResponder {
public:
  std::vector<platform::ShownDialog> shown;
  int Answer(const platform::ShownDialog& s, std::string&) override {
    shown.push_back(s);
    return platform::mrOk;
  }
};

using commun::Contenu;
using commun::Ecrire;
using commun::Fichiers;

// A file holding `values` in the settings key.
std::string StoreWith(const std::string& values) {
  // The declaration and the HKEY_CURRENT_USER, Software and CarreluneLaz keys wrap the values
  // verbatim, so a test can lay unusual or malformed value elements inside an otherwise sound
  // store.
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<XMLReg><Key Name=\"HKEY_CURRENT_USER\">"
         "<Key Name=\"Software\"><Key Name=\"CarreluneLaz\">" +
         values + "</Key></Key></Key></XMLReg>\n";
}

// Counts occurrences that may overlap, since each search restarts one character after the last
// hit; used to prove a rewrite added no duplicate key or value.
size_t Count(const std::string& haystack, const std::string& needle) {
  size_t n = 0;
  for (size_t at = haystack.find(needle); at != std::string::npos;
       at = haystack.find(needle, at + 1))
    ++n;
  return n;
}

// reg.xml.illisible-YYYYMMDD-HHMMSS
bool IsSetAsideName(const std::string& name) {
  const std::string prefix = "reg.xml.illisible-";
  // After the prefix come exactly 15 characters: eight digits, a '-' at offset 8 from the prefix,
  // then six digits; any other name is refused.
  if (name.rfind(prefix, 0) != 0 || name.size() != prefix.size() + 15) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i)
    if (i == prefix.size() + 8 ? name[i] != '-' : !isdigit(static_cast<unsigned char>(name[i])))
      return false;
  return true;
}

class RegistryTest : public ::testing::Test {
protected:
  // Saves HOME and XDG_CONFIG_HOME so TearDown can restore or unset them, then points both into
  // the temporary root; Folder() assumes XDG_CONFIG_HOME is root_/config as set here.
  void SetUp() override {
    Keep("HOME", savedHome_);
    Keep("XDG_CONFIG_HOME", savedXdg_);
    fs::create_directories(root_ / "home");
    setenv("HOME", (root_ / "home").c_str(), 1);
    // Not created here: the store must create its folders itself.
    setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // The responder stays installed for the whole test; TearDown resets it to nullptr before
    // recorder_ is destroyed.
    platform::SetDialogResponder(&recorder_);
  }

  void TearDown() override {
    platform::SetDialogResponder(nullptr);
    Restore("HOME", savedHome_);
    Restore("XDG_CONFIG_HOME", savedXdg_);
  }

  fs::path Folder() const { return root_ / "config" / "carrelune"; }
  fs::path File() const { return Folder() / "reg.xml"; }

  void Put(const std::string& content) {
    fs::create_directories(Folder());
    Ecrire(File(), content);
  }

  // Lists everything in the store folder, so tests can assert that no temporary or set-aside file
  // was left beside reg.xml.
  std::vector<std::string> Entries() const { return Fichiers(Folder()); }

  // temporaire_ must stay declared before root_: members are initialised in declaration order, and
  // root_ reads temporaire_.Chemin().
  commun::DossierTemporaire temporaire_{"registry_test"};
  fs::path root_ = temporaire_.Chemin();
  Recorder recorder_;

private:
  // Leaves saved empty when the variable is unset, so Restore then unsets it instead of setting it
  // to an empty value.
  static void Keep(const char* name, std::optional<std::string>& saved) {
    if (const char* v = getenv(name)) saved = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& saved) {
    if (saved)
      setenv(name, saved->c_str(), 1);
    else
      unsetenv(name);
  }
  std::optional<std::string> savedHome_, savedXdg_;
};

// Each value is stored as the unsigned reading of its 32 bits: -1 becomes 4294967295, INT32_MIN
// becomes 2147483648, and -16711936 becomes 2^32 - 16711936 = 4278255360. ReadInteger must give
// back the signed value.
TEST_F(RegistryTest, IntegersAreStoredAsTheUnsignedDecimalOfTheir32Bits) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {52, "52"}, {INT32_MAX, "2147483647"}, {-1, "4294967295"},
               {INT32_MIN, "2147483648"}, {-16711936, "4278255360"}};
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    for (size_t i = 0; i < std::size(cases); ++i)
      reg.WriteInteger("I" + std::to_string(i), cases[i].value);
    reg.CloseKey();
  }
  const std::string file = Contenu(File());
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettings, false));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "I" + std::to_string(i);
    EXPECT_NE(file.find("<Value Name=\"" + name + "\" Type=\"1\">" + cases[i].text + "</Value>"),
              std::string::npos)
        << name;
    EXPECT_EQ(reg.ReadInteger(name), cases[i].value) << name;
  }
}

// Type 1 text is read as a 32-bit number in either signed or unsigned form, with surrounding
// whitespace allowed. 4294967296 and -2147483649 fit neither form and read as nothing, as do
// '12a', a lone '-' and an empty element. ReadBool reads Type 1 only, nonzero as true, and
// ReadString reads Type 2 only. A value with no Type or with Type 3 reads as nothing through every
// call, yet ValueExists still finds it.
TEST_F(RegistryTest, ReadsAcceptOnlyTheirTypeAndWellFormedNumbers) {
  struct Case {
    const char* element;
    std::optional<int32_t> integer;
    std::optional<bool> boolean;
    std::optional<std::string> string;
  };
  const Case cases[] = {
      {"<Value Name=\"v\" Type=\"1\">4294967295</Value>", -1, true, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\">0</Value>", 0, false, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\">5</Value>", 5, true, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\">-5</Value>", -5, true, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\">-2147483648</Value>", INT32_MIN, true, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\"> 7\n</Value>", 7, true, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\">4294967296</Value>", std::nullopt, std::nullopt, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\">-2147483649</Value>", std::nullopt, std::nullopt, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\">12a</Value>", std::nullopt, std::nullopt, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\">-</Value>", std::nullopt, std::nullopt, std::nullopt},
      {"<Value Name=\"v\" Type=\"1\"/>", std::nullopt, std::nullopt, std::nullopt},
      {"<Value Name=\"v\" Type=\"2\">5</Value>", std::nullopt, std::nullopt, std::string("5")},
      {"<Value Name=\"v\">5</Value>", std::nullopt, std::nullopt, std::nullopt},
      {"<Value Name=\"v\" Type=\"3\">5</Value>", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // Each case overwrites the file and opens a fresh TRegistry, so no case sees an earlier one.
    Put(StoreWith(c.element));
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    EXPECT_TRUE(reg.ValueExists("v"));
    EXPECT_EQ(reg.ReadInteger("v"), c.integer);
    EXPECT_EQ(reg.ReadBool("v"), c.boolean);
    EXPECT_EQ(reg.ReadString("v"), c.string);
    EXPECT_FALSE(reg.ValueExists("absent"));
    EXPECT_EQ(reg.ReadInteger("absent"), std::nullopt);
  }
  // An unreadable value is not damage: no dialog was asked for in any case.
  EXPECT_TRUE(recorder_.shown.empty());
}

// Markup characters, accented UTF-8, CR LF, a lone CR, tab, blank-only text and control bytes must
// come back unchanged. XML readers turn CR LF and a lone CR into LF, and trimming would lose the
// blanks, so these cases need the store to protect them.
TEST_F(RegistryTest, StringsComeBackAsWritten) {
  const std::string cases[] = {"",
                               "<&>\"'",
                               "Problème d'été à Noël — ü",
                               "/home/moi/Documents/Sudokus/Problemes/",
                               "a\r\nb\rc\td\n",
                               "  ",
                               "\x01\x1f\x7f\xc2\x80"};
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    for (size_t i = 0; i < std::size(cases); ++i) reg.WriteString("S" + std::to_string(i), cases[i]);
    reg.CloseKey();
  }
  // An empty string is a value element without text.
  EXPECT_NE(Contenu(File()).find("<Value Name=\"S0\" Type=\"2\"/>"), std::string::npos);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettings, false));
  for (size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(reg.ReadString("S" + std::to_string(i)), cases[i]) << i;
  EXPECT_TRUE(recorder_.shown.empty());
}

// A boolean is a Type 1 element holding 1 or 0, the same form ReadInteger reads.
TEST_F(RegistryTest, BooleansAreTheIntegersZeroAndOne) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    reg.WriteBool("Oui", true);
    reg.WriteBool("Non", false);
    reg.CloseKey();
  }
  const std::string file = Contenu(File());
  EXPECT_NE(file.find("<Value Name=\"Oui\" Type=\"1\">1</Value>"), std::string::npos);
  EXPECT_NE(file.find("<Value Name=\"Non\" Type=\"1\">0</Value>"), std::string::npos);
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettings, false));
  EXPECT_EQ(reg.ReadBool("Oui"), true);
  EXPECT_EQ(reg.ReadBool("Non"), false);
}

// Key and value names match whatever their letter case, also with a non-ASCII letter as in 'Clé'.
// A write to an existing value updates that element in place and keeps its stored spelling, and a
// new value goes after the existing ones. Three Key and three Value elements afterwards prove
// nothing was duplicated.
TEST_F(RegistryTest, NamesInOtherLetterCaseAreFoundAndUpdatedInPlace) {
  Put("<XMLReg><Key Name=\"hkey_current_user\"><Key Name=\"SOFTWARE\"><Key Name=\"carrelunelaz\">"
      "<Value Name=\"dimcase\" Type=\"1\">40</Value>"
      "<Value Name=\"Clé\" Type=\"2\">x</Value>"
      "</Key></Key></Key></XMLReg>");
  {
    TRegistry reg;
    EXPECT_TRUE(reg.KeyExists(kSettings));
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    EXPECT_EQ(reg.ReadInteger("DimCase"), 40);
    EXPECT_EQ(reg.ReadString("CLé"), "x");
    reg.WriteInteger("DIMCASE", 52);
    reg.WriteString("cLé", "y");
    reg.WriteInteger("Nouveau", 1);
    reg.CloseKey();
  }
  const std::string file = Contenu(File());
  EXPECT_EQ(Count(file, "<Key "), 3u) << file;
  EXPECT_EQ(Count(file, "<Value "), 3u) << file;
  EXPECT_NE(file.find("<Key Name=\"SOFTWARE\">"), std::string::npos) << file;
  const auto dim = file.find("<Value Name=\"dimcase\" Type=\"1\">52</Value>");
  const auto cle = file.find("<Value Name=\"Clé\" Type=\"2\">y</Value>");
  const auto nouveau = file.find("<Value Name=\"Nouveau\"");
  ASSERT_NE(dim, std::string::npos) << file;
  ASSERT_NE(cle, std::string::npos) << file;
  // Values keep the order in which they were first written.
  EXPECT_LT(dim, cle);
  EXPECT_LT(cle, nouveau);
}

// The first element in document order answers both the read and the write; the later dimcase keeps
// its 50.
TEST_F(RegistryTest, OfTwoValuesOfOneNameTheFirstIsReadAndWritten) {
  // A hand edit may leave two; the other one stays as it was.
  Put(StoreWith("<Value Name=\"DimCase\" Type=\"1\">40</Value><Value Name=\"dimcase\" Type=\"1\">50</Value>"));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    EXPECT_EQ(reg.ReadInteger("DIMCASE"), 40);
    reg.WriteInteger("dimCase", 60);
    reg.CloseKey();
  }
  const std::string file = Contenu(File());
  EXPECT_NE(file.find("<Value Name=\"DimCase\" Type=\"1\">60</Value>"), std::string::npos) << file;
  EXPECT_NE(file.find("<Value Name=\"dimcase\" Type=\"1\">50</Value>"), std::string::npos) << file;
}

// A rewrite must keep the root's attribute, a comment, another hive, an extra attribute with its
// entity, an unknown element and a Type 3 value. The rewritten file must begin with the store's
// own declaration, not the byte order mark.
TEST_F(RegistryTest, WhatOtherProgramsWroteSurvivesARewrite) {
  Put("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
      "<XMLReg Version=\"2\">\n"
      "  <!-- notes de l'utilisateur -->\n"
      "  <Key Name=\"HKEY_LOCAL_MACHINE\"><Value Name=\"z\" Type=\"1\">9</Value></Key>\n"
      "  <Key Name=\"HKEY_CURRENT_USER\" Extra=\"e&amp;e\">\n"
      "    <Key Name=\"Software\"><Key Name=\"CarreluneLaz\">\n"
      "      <Note lang=\"fr\">garde-moi</Note>\n"
      "      <Value Name=\"Bin\" Type=\"3\">00ff</Value>\n"
      "    </Key></Key>\n"
      "  </Key>\n"
      "</XMLReg>\n");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    reg.WriteInteger("DimCase", 52);
    reg.CloseKey();
  }
  const std::string file = Contenu(File());
  for (const char* kept :
       {"<XMLReg Version=\"2\">", "<!-- notes de l'utilisateur -->",
        "<Key Name=\"HKEY_LOCAL_MACHINE\">", "<Value Name=\"z\" Type=\"1\">9</Value>",
        "Extra=\"e&amp;e\"", "<Note lang=\"fr\">garde-moi</Note>",
        "<Value Name=\"Bin\" Type=\"3\">00ff</Value>",
        "<Value Name=\"DimCase\" Type=\"1\">52</Value>"})
    EXPECT_NE(file.find(kept), std::string::npos) << kept << "\n" << file;
  // rfind from position 0 can match only at the start, so this is a starts-with check.
  EXPECT_EQ(file.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", 0), 0u) << file;
  EXPECT_TRUE(recorder_.shown.empty());
}

// Three rewrites in a row must each leave the foreign value's inner elements, spacing and comment
// byte for byte, so no rewrite drifts from the one before.
TEST_F(RegistryTest, AValueHoldingElementsIsWrittenBackAsItCame) {
  const std::string foreign =
      "<Value Name=\"Liste\" Type=\"3\">\n  <Item>a</Item>\n  <Item> b <!-- c --> </Item>\n</Value>";
  Put(StoreWith(foreign + "<Value Name=\"DimCase\" Type=\"1\">40</Value>"));
  for (int32_t round = 0; round < 3; ++round) {
    {
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(kSettings, false));
      reg.WriteInteger("DimCase", 41 + round);
      reg.CloseKey();
    }
    const std::string file = Contenu(File());
    EXPECT_NE(file.find(foreign), std::string::npos) << "rewrite " << round << ":\n" << file;
    EXPECT_NE(file.find(">" + std::to_string(41 + round) + "<"), std::string::npos) << file;
  }
}

// Writes must go through the link to its target: the link and its relative text stay, the target
// keeps mode 0640, and the store folder holds nothing but reg.xml.
TEST_F(RegistryTest, AStoreKeptAsALinkIsWrittenThroughIt) {
  // A dotfiles folder holds the real file; reg.xml links to it.
  const fs::path dotfiles = root_ / "dotfiles";
  fs::create_directories(dotfiles);
  fs::create_directories(Folder());
  Ecrire(dotfiles / "reg.xml", StoreWith("<Value Name=\"DimCase\" Type=\"1\">40</Value>"));
  fs::permissions(dotfiles / "reg.xml", fs::perms(0640));
  // From root_/config/carrelune, two levels up is root_, so the link reaches
  // root_/dotfiles/reg.xml.
  const fs::path lien = fs::path("..") / ".." / "dotfiles" / "reg.xml";
  fs::create_symlink(lien, File());
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    EXPECT_EQ(reg.ReadInteger("DimCase"), 40);
    reg.WriteInteger("DimCase", 52);
    reg.CloseKey();
  }
  ASSERT_TRUE(fs::is_symlink(File()));
  EXPECT_EQ(fs::read_symlink(File()), lien);
  EXPECT_NE(Contenu(dotfiles / "reg.xml").find(">52</Value>"), std::string::npos);
  EXPECT_EQ(fs::status(dotfiles / "reg.xml").permissions(), fs::perms(0640));
  EXPECT_EQ(Entries(), std::vector<std::string>{"reg.xml"});
  EXPECT_TRUE(recorder_.shown.empty());

  // A link laid before its file exists (a fresh dotfiles checkout): the
  // first store is written at the link's target, private.
  fs::remove(dotfiles / "reg.xml");
  {
    TRegistry reg;
    // A dangling link counts as no store: nothing is found until the first write creates the
    // target with mode 0600.
    EXPECT_FALSE(reg.KeyExists(kSettings));
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    reg.WriteInteger("DimCase", 60);
    reg.CloseKey();
  }
  ASSERT_TRUE(fs::is_symlink(File()));
  EXPECT_NE(Contenu(dotfiles / "reg.xml").find(">60</Value>"), std::string::npos);
  EXPECT_EQ(fs::status(dotfiles / "reg.xml").permissions(), fs::perms(0600));
  EXPECT_TRUE(recorder_.shown.empty());
}

// Under mask 022 alone, a file created with the usual 0666 would be 0644, but the store's file
// must still be 0600. umask returns the previous mask, so the second call restores the test's mask
// and shows that the store left 022 in place.
TEST_F(RegistryTest, ANewStoreIsPrivate) {
  const mode_t masque = umask(022);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    reg.WriteString("MRU0", "/home/u/Problèmes/a.sdq");
    reg.CloseKey();
  }
  const mode_t apres = umask(masque);
  EXPECT_EQ(apres, mode_t(022)) << "the process's own mask is given back";
  EXPECT_EQ(fs::status(File()).permissions(), fs::perms(0600));
}

TEST_F(RegistryTest, LineEndsAndTabsInNamesSurviveRewrites) {
  // The LF, tab and CR character references in attributes must stay references on rewrite, because
  // XML readers turn literal ones in attribute values into spaces. Only then does the name still
  // match on the second round.
  Put(StoreWith("<Value Name=\"deux&#10;lignes&#9;et&#13;\" Type=\"2\" Note=\"x&#10;y\">a</Value>"));
  for (int32_t round = 0; round < 2; ++round) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    EXPECT_EQ(reg.ReadString("deux\nlignes\tet\r"), "a") << "rewrite " << round;
    reg.WriteInteger("DimCase", 40 + round);
    reg.CloseKey();
  }
  EXPECT_NE(Contenu(File()).find("Note=\"x&#10;y\""), std::string::npos) << Contenu(File());
}

// Opening a missing store without creating it fails and leaves no file. Writing the same value
// back, even under a name of another case, leaves the hand-laid bytes unchanged, extra blanks
// included.
TEST_F(RegistryTest, NothingIsWrittenWithoutAChange) {
  // No file: reading and closing create none.
  {
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey(kSettings, false));
    reg.CloseKey();
  }
  EXPECT_FALSE(fs::exists(File()));
  // A hand-laid file: rewriting a value with the same content leaves its bytes.
  const std::string original = StoreWith("<Value   Name=\"a\" Type=\"1\">7</Value>");
  Put(original);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    reg.WriteInteger("A", 7);
    reg.CloseKey();
  }
  EXPECT_EQ(Contenu(File()), original);
}

// An absolute XDG_CONFIG_HOME is used as given; when it is unset, empty or relative, the store
// falls back to $HOME/.config. The folder already exists right after the TRegistry is constructed,
// before any key is opened.
TEST_F(RegistryTest, FileLivesUnderXdgConfigHomeElseHomeConfig) {
  const struct {
    const char* xdg;  // nullptr: unset
    fs::path folder;
  } cases[] = {
      {"config", root_ / "config" / "carrelune"},
      {nullptr, root_ / "home" / ".config" / "carrelune"},
      {"", root_ / "home" / ".config" / "carrelune"},
      {"relatif/config", root_ / "home" / ".config" / "carrelune"},
  };
  // A relative XDG_CONFIG_HOME would be taken from the current folder.
  const fs::path cwd = fs::current_path();
  // The temporary root is the current folder during the loop, so a relative XDG_CONFIG_HOME taken
  // as is would create root_/relatif, which the last check rules out.
  fs::current_path(root_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
    fs::remove_all(root_ / "config");
    fs::remove_all(root_ / "home" / ".config");
    if (!c.xdg)
      unsetenv("XDG_CONFIG_HOME");
    else if (std::string(c.xdg) == "config")
      setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    else
      setenv("XDG_CONFIG_HOME", c.xdg, 1);
    EXPECT_EQ(platform::RegistryFilePath(), (c.folder / "reg.xml").string());
    TRegistry reg;
    EXPECT_TRUE(fs::is_directory(c.folder));
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    reg.WriteInteger("DimCase", 52);
    reg.CloseKey();
    EXPECT_TRUE(fs::is_regular_file(c.folder / "reg.xml"));
  }
  fs::current_path(cwd);
  EXPECT_FALSE(fs::exists(root_ / "relatif"));
}

// Without a file, reads give nullopt and a write with no open key throws ERegistryException,
// creating nothing. OpenKey with create true makes every missing key on the path, Touches
// included, and later lookups of these keys ignore letter case.
TEST_F(RegistryTest, MissingKeyIsOnlyCreatedWhenAsked) {
  {
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(kSettings));
    EXPECT_FALSE(reg.OpenKey(kSettings, false));
    EXPECT_EQ(reg.ReadInteger("DimCase"), std::nullopt);
    EXPECT_THROW(reg.WriteInteger("DimCase", 52), platform::ERegistryException);
  }
  EXPECT_FALSE(fs::exists(File()));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\CarreluneLaz\\Touches", true));
    reg.WriteInteger("Touche0", 48);
    reg.CloseKey();
    EXPECT_TRUE(reg.KeyExists(kSettings));
    // A failed open leaves no key open: the writes must not land in the last one.
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    EXPECT_FALSE(reg.OpenKey("Software\\Autre", false));
    EXPECT_THROW(reg.WriteInteger("Perdu", 1), platform::ERegistryException);
  }
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists("Software"));
  EXPECT_FALSE(reg.KeyExists("Software\\Autre"));
  ASSERT_TRUE(reg.OpenKey("SOFTWARE\\carrelunelaz\\touches", false));
  EXPECT_EQ(reg.ReadInteger("Touche0"), 48);
  ASSERT_TRUE(reg.OpenKey(kSettings, false));
  EXPECT_FALSE(reg.ValueExists("Perdu"));
}

// Invalid UTF-8 in a value, a NUL byte in a value and invalid UTF-8 in a name are each refused by
// the write call. The store stays usable: DimCase, written before them, is read back, and
// CheminDefaut does not exist.
TEST_F(RegistryTest, TextThatCannotGoIntoTheFileIsRefusedAndTheStoreStaysReadable) {
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, true));
    reg.WriteInteger("DimCase", 52);
    EXPECT_THROW(reg.WriteString("CheminDefaut", "/home/\xe9t\xe9/"), platform::ERegistryException);
    EXPECT_THROW(reg.WriteString("CheminDefaut", std::string("a\0b", 3)),
                 platform::ERegistryException);
    EXPECT_THROW(reg.WriteInteger("Mauvais\xff", 1), platform::ERegistryException);
    reg.CloseKey();
  }
  TRegistry reg;
  EXPECT_TRUE(recorder_.shown.empty());
  ASSERT_TRUE(reg.OpenKey(kSettings, false));
  EXPECT_EQ(reg.ReadInteger("DimCase"), 52);
  EXPECT_FALSE(reg.ValueExists("CheminDefaut"));
}

// A store whose settings key lies `depth` elements deep, the root counted.
std::string Nested(size_t depth) {
  std::string open, close;
  // StoreWith already nests four elements, the root and three keys, so extra keys start at 4:
  // depth 6 adds two, and a depth of 4 or less adds none.
  for (size_t i = 4; i < depth; ++i) {
    open += "<Key Name=\"k\">";
    close += "</Key>";
  }
  return StoreWith(open + close);
}

// A well-formed store of `size` bytes, a comment making up the size.
std::string OfSize(size_t size) {
  // The empty comment is padded with 'x' so the whole text is exactly size bytes and stays
  // well-formed; size must not be below the length of this base store.
  const std::string store = StoreWith("<Value Name=\"DimCase\" Type=\"1\">40</Value><!---->");
  std::string padded = store;
  padded.insert(store.find("<!--") + 4, std::string(size - store.size(), 'x'));
  return padded;
}

// A store exactly ProfondeurMaxi deep and one of exactly 1 << 20 = 1048576 bytes are both read,
// left in place and reported to no one.
TEST_F(RegistryTest, DeepOrLargeButSoundStoresAreRead) {
  for (const std::string& content : {Nested(platform::regxml::ProfondeurMaxi), OfSize(1 << 20)}) {
    Put(content);
    TRegistry reg;
    EXPECT_TRUE(reg.OpenKey(kSettings, false));
  }
  EXPECT_TRUE(recorder_.shown.empty());
  EXPECT_EQ(Entries(), std::vector<std::string>{"reg.xml"});
}

// Each case lies one step past a limit or is malformed, an empty file included. Opening the store
// moves the file to a set-aside name and reports it through Damage(), and the store then behaves
// as empty.
TEST_F(RegistryTest, DamagedFileIsSetAsideOnceAndTheStoreStartsEmpty) {
  const std::string cases[] = {
      Nested(platform::regxml::ProfondeurMaxi + 1),  // deeper than any store of ours
      OfSize((1 << 20) + 1),                          // larger than any store of ours
      "<XMLReg><Key Name=\"HKEY_CURRENT_USER\">",    // cut short
      "<Settings><Key Name=\"HKEY_CURRENT_USER\"/></Settings>",  // another root
      "<XMLReg/><XMLReg/>",
      "<XMLReg><Value Name=\"a\" Type=\"2\">\xe9t\xe9</Value></XMLReg>",  // not UTF-8
      "",
  };
  for (const std::string& damaged : cases) {
    SCOPED_TRACE(damaged);
    fs::remove_all(Folder());
    recorder_.shown.clear();
    Put(damaged);
    std::optional<platform::TRegistryDamage> damage;
    {
      TRegistry reg;
      damage = reg.Damage();
      EXPECT_FALSE(reg.KeyExists("Software"));
      EXPECT_FALSE(reg.OpenKey(kSettings, false));
    }
    const std::vector<std::string> entries = Entries();
    // A single entry shows the damaged file was moved, not copied, and its bytes are kept
    // unchanged under the set-aside name.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(IsSetAsideName(entries[0])) << entries[0];
    EXPECT_EQ(Contenu(Folder() / entries[0]), damaged);
    // The store tells what it found; telling the user is its caller's.
    EXPECT_TRUE(recorder_.shown.empty());
    ASSERT_TRUE(damage.has_value());
    EXPECT_EQ(damage->path, File().string());
    EXPECT_EQ(damage->setAside, entries[0]);
    EXPECT_FALSE(damage->reason.empty());

    // The store now works from empty, and finds nothing more to tell.
    {
      // The next two TRegistry objects report no damage: one starts with no file and writes a
      // fresh one, and the other reads it back.
      TRegistry reg;
      EXPECT_FALSE(reg.Damage().has_value());
      ASSERT_TRUE(reg.OpenKey(kSettings, true));
      reg.WriteInteger("DimCase", 52);
      reg.CloseKey();
    }
    TRegistry reg;
    EXPECT_FALSE(reg.Damage().has_value());
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    EXPECT_EQ(reg.ReadInteger("DimCase"), 52);
  }
}

// Two damaged files set aside one after the other, possibly within one second, must both survive
// under distinct names. The names are matched against the Damage() reports, not against the
// timestamp pattern.
TEST_F(RegistryTest, ASecondDamagedFileDoesNotReplaceTheFirstSetAside) {
  std::vector<std::string> setAside;
  for (const char* damaged : {"<premier", "<second"}) {
    Put(damaged);
    TRegistry reg;
    ASSERT_TRUE(reg.Damage().has_value());
    setAside.push_back(reg.Damage()->setAside);
  }
  const std::vector<std::string> entries = Entries();
  ASSERT_EQ(entries.size(), 2u);
  std::vector<std::string> contents{Contenu(Folder() / entries[0]),
                                    Contenu(Folder() / entries[1])};
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"<premier", "<second"}));
  std::sort(setAside.begin(), setAside.end());
  EXPECT_EQ(setAside, entries);
}

// CloseKey's write is made to fail in two ways: a 4096-byte file size limit that the
// 20000-character value exceeds while the original is below it, and a non-empty folder in place of
// reg.xml. Each way must raise EInOutError, leave the old file or folder as it was and leave no
// other file in the store folder.
TEST_F(RegistryTest, FailedWriteLeavesTheOldFileAndIsReported) {
  const std::string original = StoreWith("<Value Name=\"DimCase\" Type=\"1\">40</Value>");
  Put(original);

  const struct Way {
    const char* name;
    std::function<void()> arm, disarm;
    std::function<bool()> intact;
    std::function<void()> cleanup;
  } ways[] = {
      {"fichier trop grand",
       [] {
         // The new file outgrows the size limit while the old one is within it.
         signal(SIGXFSZ, SIG_IGN);
         // With SIGXFSZ ignored, writing past the limit returns an error instead of ending the
         // process. Only the soft limit is lowered, so disarm can raise it back to the hard limit.
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = 4096;
         setrlimit(RLIMIT_FSIZE, &limit);
       },
       [] {
         rlimit limit{};
         getrlimit(RLIMIT_FSIZE, &limit);
         limit.rlim_cur = limit.rlim_max;
         setrlimit(RLIMIT_FSIZE, &limit);
         signal(SIGXFSZ, SIG_DFL);
       },
       [&] { return Contenu(File()) == original; }, [] {}},
      {"nom pris par un dossier",
       [this] {
         // The store's new file cannot take a name already held by a folder with content.
         fs::remove(File());
         fs::create_directory(File());
         Ecrire(File() / "dedans", "x");
       },
       [] {}, [this] { return Contenu(File() / "dedans") == "x"; },
       [&] {
         fs::remove_all(File());
         Ecrire(File(), original);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    std::optional<platform::EInOutError> failure;
    // A unique_ptr lets the destructor run at a chosen point, after the exception is caught and
    // before the failure is disarmed.
    auto reg = std::make_unique<TRegistry>();
    ASSERT_TRUE(reg->OpenKey(kSettings, false));
    reg->WriteInteger("DimCase", 52);
    reg->WriteString("Long", std::string(20000, 'x'));
    way.arm();
    try {
      reg->CloseKey();
    } catch (const platform::EInOutError& e) {
      failure = e;
    }
    reg.reset();  // the destructor tries again and must swallow the failure
    // Disarming only after reset makes the destructor's retry meet the same failure.
    way.disarm();
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(std::string(failure->what()).find(File().string()), std::string::npos)
        << failure->what();
    // The store's own words, then the reason alone that the file write gave.
    const std::string words = "Impossible d'enregistrer les réglages dans « " + File().string() + " » : ";
    EXPECT_EQ(std::string(failure->what()), words + failure->Reason());
    // Reason() must not carry the store's own quoting, so the message is not wrapped twice.
    EXPECT_EQ(failure->Reason().find("« "), std::string::npos) << failure->what();
    EXPECT_TRUE(way.intact());
    EXPECT_EQ(Entries(), std::vector<std::string>{"reg.xml"});
    way.cleanup();
  }

  // A write that succeeds replaces the file and leaves nothing beside it.
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kSettings, false));
    EXPECT_EQ(reg.ReadInteger("DimCase"), 40);
    reg.WriteInteger("DimCase", 52);
    reg.CloseKey();
  }
  EXPECT_EQ(Entries(), std::vector<std::string>{"reg.xml"});
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kSettings, false));
  EXPECT_EQ(reg.ReadInteger("DimCase"), 52);
}

}  // namespace
