// The shared test helpers are part of every test's verdict: a fixture they
// cannot write must fail the test that asked for it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/commun/fichiers.h"

namespace {

TEST(Ecrire, WritesTheWholeFileAndItsFolder) {
  commun::DossierTemporaire d;
  const std::string chemin = d.Chemin() + "/a/b/f.txt";
  commun::Ecrire(chemin, std::string("x\r\ny\0z", 6));
  EXPECT_EQ(commun::Contenu(chemin), std::string("x\r\ny\0z", 6));
}

// Places that cannot be written, whoever runs the test (root included).
TEST(Ecrire, AFileThatCannotBeWrittenFailsTheTest) {
  commun::DossierTemporaire d;
  std::filesystem::create_directory(d.Chemin() + "/dossier");
  for (const std::string& chemin : {d.Chemin() + "/dossier", std::string("/proc/carrelune/f.txt")}) {
    SCOPED_TRACE(chemin);
    EXPECT_NONFATAL_FAILURE(commun::Ecrire(chemin, "texte"), "could not be written");
  }
}

}  // namespace
