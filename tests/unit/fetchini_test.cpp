// The site table reader: its record grammar and its English messages, read
// from real files in a temporary folder.
#include "workbench/fetchini.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace {

// Each test gets a fresh folder made by mkdtemp and one table path inside it; TearDown removes
// only that file and the folder, so a test that writes any other file must unlink it itself, or
// rmdir fails on a folder that is not empty.
class TableDesSites : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the template must be a writable array; the ASSERT
    // stops the test before an unset path is used.
    char modele[] = "/tmp/fetchini-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    dossier = modele;
    chemin = dossier + "/carrelune.ini";
  }
  void TearDown() override {
    unlink(chemin.c_str());
    rmdir(dossier.c_str());
  }
  // The temporary stream is closed at the end of the statement, so the file is whole before a
  // reader opens it; binary mode keeps every CR and LF byte as written.
  void Ecrire(const std::string& texte) const { std::ofstream(chemin, std::ios::binary) << texte; }
  std::string dossier, chemin;
};

// The names given to the reader in most tests; the count passed beside them is 3, the size of this
// list.
const std::vector<std::string> Champs = {"signature", "titre", "lib"};

struct Enregistrement {
  std::string signature, titre, lib;
  // With operator<< below, this lets EXPECT_EQ compare whole vectors of records and print them
  // when they differ.
  bool operator==(const Enregistrement& o) const {
    return signature == o.signature && titre == o.titre && lib == o.lib;
  }
};

std::ostream& operator<<(std::ostream& os, const Enregistrement& e) {
  return os << "{" << e.signature << "|" << e.titre << "|" << e.lib << "}";
}

// Every record the reader gives, then the message of the error that stopped
// it ("" when it reached the end).
std::pair<std::vector<Enregistrement>, std::string> ToutLire(TIniFetching& t) {
  std::vector<Enregistrement> lus;
  // Records read before an exception are kept, so a case checks both how far the reader got and
  // the message that stopped it.
  try {
    while (t.FetchNext())
      lus.push_back({t.GetValueByName("signature"), t.GetValueByName("titre"), t.GetValueByName("lib")});
  } catch (const platform::Exception& e) {
    return {lus, e.what()};
  }
  return {lus, ""};
}

TEST_F(TableDesSites, ReadsTheGrammarAndStopsWithItsEnglishMessages) {
  const struct {
    const char* nom;
    const char* texte;
    std::vector<Enregistrement> attendus;
    const char* erreur;
  } cas[] = {
      {"empty file", "", {}, ""},
      {"names in any case, blanks around, any order, CR LF",
       "Signature = <meta e-sudoku>\r\nLIB=  /opt/lib/liblirenot.so \r\n titre\t=e-sudoku\r\n",
       {{"<meta e-sudoku>", "e-sudoku", "/opt/lib/liblirenot.so"}},
       ""},
      {"brackets skip the whole line, headers and values alike; lone CR ends lines",
       "[e-sudoku]\rsignature=a\rtitre=[x]\rtitre=t\rlib=l\r\r[obs]\rsignature=b\rtitre=u\rlib=m",
       {{"a", "t", "l"}, {"b", "u", "m"}},
       ""},
      {"a value keeps its further equals signs and its case",
       "signature=<a href=\"X\">\ntitre=Programmetv\nlib=lib=2.so\n",
       {{"<a href=\"X\">", "Programmetv", "lib=2.so"}},
       ""},
      {"control characters trimmed at both ends",
       "signature=\x01s\x1f\ntitre=t\nlib=\x7fl\n",
       {{"s", "t", "\x7fl"}},
       ""},
      {"an incomplete last record is not given", "signature=a\ntitre=t\nlib=l\nsignature=b\ntitre=u\n",
       {{"a", "t", "l"}}, ""},
      {"a line of blanks only", "signature=a\ntitre=t\nlib=l\n   \nsignature=b\n", {{"a", "t", "l"}},
       "= sign not found"},
      {"a comment-like line", "# sites\nsignature=a\n", {}, "= sign not found"},
      {"a field twice in one record", "signature=a\nSIGNATURE=b\ntitre=t\nlib=l\n", {}, "Field in double"},
      {"a field no one asked for", "signature=a\nurl=http\n", {}, "Unknown Field name"},
      {"an empty field name", "=a\n", {}, "Unknown Field name"},
      // What Windows editors write first; only there is it no text.
      {"a byte-order mark before the first name", "\xEF\xBB\xBFsignature=a\ntitre=\xEF\xBB\xBFt\nlib=l\n",
       {{"a", "\xEF\xBB\xBFt", "l"}}, ""},
      {"a byte-order mark alone", "\xEF\xBB\xBF", {}, ""},
      {"the first two bytes of a mark are a line", "\xEF\xBB\n", {}, "= sign not found"},
  };
  // The same file is rewritten and a new reader built for each case, so nothing carries over
  // between cases.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Ecrire(c.texte);
    TIniFetching t(chemin, 3, Champs);
    const auto r = ToutLire(t);
    EXPECT_EQ(r.first, c.attendus);
    EXPECT_EQ(r.second, c.erreur);
  }
}

TEST_F(TableDesSites, MissingFileIsReportedByTheFirstFetchOnly) {
  TIniFetching t(dossier + "/absent.ini", 3, Champs);
  try {
    t.FetchNext();
    // Reached only when the first fetch returns instead of throwing.
    FAIL() << "no error";
  } catch (const platform::Exception& e) {
    EXPECT_STREQ(e.what(), "File not found");
  }
  // A folder of that name is no table either.
  TIniFetching d(dossier, 3, Champs);
  EXPECT_THROW(d.FetchNext(), platform::Exception);
}

TEST_F(TableDesSites, ValuesAreThoseOfTheCurrentRecordOnly) {
  Ecrire("signature=a\ntitre=t\nlib=l\n");
  TIniFetching t(chemin, 3, {"Signature", "TITRE", "lib"});
  // Before any fetch there is no current record, so a declared name gives "".
  EXPECT_EQ(t.GetValueByName("signature"), "");
  ASSERT_TRUE(t.FetchNext());
  EXPECT_EQ(t.GetValueByName("SIGNATURE"), "a");
  EXPECT_EQ(t.GetValueByName("Titre"), "t");
  // A name that was never declared also gives "", not an error.
  EXPECT_EQ(t.GetValueByName("url"), "");
  // The end empties the values, and the call after it reads the file again.
  EXPECT_FALSE(t.FetchNext());
  EXPECT_EQ(t.GetValueByName("lib"), "");
  // The file read again from its start gives "l" once more.
  ASSERT_TRUE(t.FetchNext());
  EXPECT_EQ(t.GetValueByName("lib"), "l");
}

TEST_F(TableDesSites, AfterAnErrorTheNextFetchStartsAtTheFirstLine) {
  Ecrire("signature=a\ntitre=t\nlib=l\nbad line\n");
  TIniFetching t(chemin, 3, Champs);
  // The second pass proves the error sent the reader back to the first line: it gets "a" again,
  // then the same error.
  for (int tour = 0; tour < 2; ++tour) {
    SCOPED_TRACE(tour);
    ASSERT_TRUE(t.FetchNext());
    EXPECT_EQ(t.GetValueByName("signature"), "a");
    EXPECT_THROW(t.FetchNext(), platform::Exception);
  }
}

TEST_F(TableDesSites, AnIncompleteRecordAtTheEndGivesFalseTwiceThenTheReadingStartsAgain) {
  Ecrire("signature=a\ntitre=t\nlib=l\nsignature=b\n");
  TIniFetching t(chemin, 3, Champs);
  ASSERT_TRUE(t.FetchNext());
  // "signature=b" alone is no record: false, with the values emptied.
  EXPECT_FALSE(t.FetchNext());
  EXPECT_EQ(t.GetValueByName("signature"), "");
  // The second false, then the fetch after it begins the file again and finds "a".
  EXPECT_FALSE(t.FetchNext());
  ASSERT_TRUE(t.FetchNext());
  EXPECT_EQ(t.GetValueByName("signature"), "a");
}

TEST_F(TableDesSites, GivenANewFileTheReaderLeavesTheOldOne) {
  Ecrire("signature=a\ntitre=t\nlib=l\nsignature=a2\ntitre=t\nlib=l\n");
  const std::string autre = dossier + "/autre.ini";
  std::ofstream(autre, std::ios::binary) << "x=1\n";
  TIniFetching t(chemin, 3, Champs);
  ASSERT_TRUE(t.FetchNext());
  // Switching files mid-read drops the old file's values and field names: "signature" gives ""
  // afterwards.
  t.setFields(autre, 1, {"X"});
  ASSERT_TRUE(t.FetchNext());
  EXPECT_EQ(t.GetValueByName("x"), "1");
  EXPECT_EQ(t.GetValueByName("signature"), "");
  // Removed here because TearDown knows only the table path and the folder.
  unlink(autre.c_str());
}

}  // namespace
