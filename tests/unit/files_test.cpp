// Files the user owns are written whole, through links, and never behind
// the back of their permissions.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/errors.h"
#include "tests/commun/fichiers.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

using commun::Contenu;
using commun::Ecrire;
using commun::Fichiers;

class FichiersTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Open to all: some tests write in it as another user.
    fs::permissions(dossier, fs::perms::all);
  }
  commun::DossierTemporaire temporaire{"carrelune-fichiers"};
  fs::path dossier = temporaire.Chemin();
};

// Runs `corps` in a child process as the unprivileged user nobody when we
// are root (as the CI is), so that file permissions apply; its exit code is
// the result. 255 means the privileges could not be dropped.
int CommeUtilisateur(const std::function<int()>& corps) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      _exit(255);
    _exit(corps());
  }
  int statut = 0;
  waitpid(pid, &statut, 0);
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : 254;
}

TEST_F(FichiersTest, AWriteProtectedFileIsRefusedAndStaysIntact) {
  const fs::path probleme = dossier / "a.sdq";
  Ecrire(probleme, "5i\n");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(probleme.c_str(), kNobody, kNobody), 0);
  }
  fs::permissions(probleme, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const int r = CommeUtilisateur([&] {
    try {
      platform::WriteTextFile(probleme, "7i\n");
      return 1;  // replaced behind the permission
    } catch (const platform::EInOutError& e) {
      return std::string(e.what()).find(probleme.string()) == std::string::npos ? 2 : 0;
    }
  });
  ASSERT_NE(r, 255) << "could not drop root privileges to run the permission case";
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Contenu(probleme), "5i\n");
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"a.sdq"});
  EXPECT_EQ(fs::status(probleme).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(FichiersTest, AReplacedFileKeepsItsPermissionsAndOwner) {
  const fs::path probleme = dossier / "a.sdq";
  Ecrire(probleme, "ancien\n");
  ASSERT_EQ(chmod(probleme.c_str(), 0640), 0);
  struct stat avant;
  ASSERT_EQ(stat(probleme.c_str(), &avant), 0);
  // As root, the file of another user stays that user's.
  const bool autreProprietaire = geteuid() == 0;
  if (autreProprietaire) {
    ASSERT_EQ(chown(probleme.c_str(), kNobody, kNobody), 0);
  }

  platform::WriteTextFile(probleme, "nouveau\n");

  struct stat apres;
  ASSERT_EQ(stat(probleme.c_str(), &apres), 0);
  EXPECT_EQ(Contenu(probleme), "nouveau\n");
  EXPECT_EQ(apres.st_mode & 07777, 0640u);
  EXPECT_EQ(apres.st_uid, autreProprietaire ? kNobody : avant.st_uid);
  EXPECT_EQ(apres.st_gid, autreProprietaire ? kNobody : avant.st_gid);
}

TEST_F(FichiersTest, ALinkIsWrittenThroughAndStaysALink) {
  struct Cas {
    const char* nom;
    bool cibleExiste;
    bool cibleRelative;
  };
  for (const Cas& c : {Cas{"lien vers un fichier", true, false}, Cas{"lien pendant", false, false},
                       Cas{"lien relatif pendant", false, true}}) {
    SCOPED_TRACE(c.nom);
    fs::remove_all(dossier / "vrai");
    fs::remove(dossier / "a.sdq");
    fs::create_directory(dossier / "vrai");
    const fs::path cible = dossier / "vrai" / "a.sdq";
    if (c.cibleExiste) Ecrire(cible, "ancien\n");
    fs::create_symlink(c.cibleRelative ? fs::path("vrai/a.sdq") : cible, dossier / "a.sdq");

    platform::WriteTextFile((dossier / "a.sdq").string(), "nouveau\n");

    EXPECT_TRUE(fs::is_symlink(dossier / "a.sdq"));
    EXPECT_EQ(Contenu(cible), "nouveau\n");
    EXPECT_EQ(Fichiers(dossier / "vrai"), std::vector<std::string>{"a.sdq"});
  }
}

TEST_F(FichiersTest, ALinkLoopIsAnError) {
  fs::create_symlink(dossier / "b", dossier / "a");
  fs::create_symlink(dossier / "a", dossier / "b");
  EXPECT_THROW(platform::WriteTextFile((dossier / "a").string(), "x"), platform::EInOutError);
  EXPECT_TRUE(fs::is_symlink(dossier / "a"));
  EXPECT_TRUE(fs::is_symlink(dossier / "b"));
}

TEST_F(FichiersTest, TemporariesLeftOfTheSameFileAreDeleted) {
  // Left by writes cut short: of a.sdq (to remove), and names to leave alone.
  for (const char* nom : {".a.sdq.Ab12Cd", ".a.sdq.zzzzzz", ".b.sdq.Ab12Cd", ".a.sdq.Ab12C",
                          ".a.sdq.Ab12Cde", "a.sdq.Ab12Cd", ".a.sdq.Ab-2Cd"})
    Ecrire(dossier / nom, "reste\n");
  fs::create_directory(dossier / ".a.sdq.dossie");

  platform::WriteTextFile((dossier / "a.sdq").string(), "5i\n");

  EXPECT_EQ(Fichiers(dossier),
            (std::vector<std::string>{".a.sdq.Ab-2Cd", ".a.sdq.Ab12C", ".a.sdq.Ab12Cde",
                                      ".a.sdq.dossie", ".b.sdq.Ab12Cd", "a.sdq", "a.sdq.Ab12Cd"}));
  EXPECT_EQ(Contenu(dossier / "a.sdq"), "5i\n");
}

TEST_F(FichiersTest, ACopyOntoAWriteProtectedFileFailsWithoutTouchingIt) {
  const fs::path de = dossier / "a.sdq", vers = dossier / "b.sdq";
  Ecrire(de, "copie\n");
  Ecrire(vers, "garde\n");
  if (geteuid() == 0) {
    ASSERT_EQ(chown(de.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(chown(vers.c_str(), kNobody, kNobody), 0);
  }
  ASSERT_EQ(chmod(vers.c_str(), 0444), 0);
  const int r = CommeUtilisateur([&] { return platform::CopyFile(de, vers) ? 1 : 0; });
  ASSERT_NE(r, 255) << "could not drop root privileges to run the permission case";
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Contenu(vers), "garde\n");
}

}  // namespace
