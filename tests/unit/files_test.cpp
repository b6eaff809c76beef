// Files the user owns are written whole, through links, and never behind
// the back of their permissions.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/errors.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

std::string Lire(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Ecrire(const fs::path& p, const std::string& texte) {
  std::ofstream out(p, std::ios::binary);
  out << texte;
}

std::vector<std::string> Noms(const fs::path& dossier) {
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossier)) noms.push_back(e.path().filename());
  std::sort(noms.begin(), noms.end());
  return noms;
}

class FichiersTest : public ::testing::Test {
protected:
  void SetUp() override {
    char modele[] = "/tmp/carrelune-fichiers-XXXXXX";
    ASSERT_NE(mkdtemp(modele), nullptr);
    dossier = modele;
    // Open to all: some tests write in it as another user.
    fs::permissions(dossier, fs::perms::all);
  }
  void TearDown() override { fs::remove_all(dossier); }
  fs::path dossier;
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

TEST_F(FichiersTest, UnFichierProtegeEnEcritureEstRefuseEtResteIntact) {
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
  EXPECT_EQ(Lire(probleme), "5i\n");
  EXPECT_EQ(Noms(dossier), std::vector<std::string>{"a.sdq"});
  EXPECT_EQ(fs::status(probleme).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(FichiersTest, UnFichierRemplaceGardeSesDroitsEtSonProprietaire) {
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
  EXPECT_EQ(Lire(probleme), "nouveau\n");
  EXPECT_EQ(apres.st_mode & 07777, 0640u);
  EXPECT_EQ(apres.st_uid, autreProprietaire ? kNobody : avant.st_uid);
  EXPECT_EQ(apres.st_gid, autreProprietaire ? kNobody : avant.st_gid);
}

TEST_F(FichiersTest, UnLienEstEcritAuTraversEtResteUnLien) {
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
    EXPECT_EQ(Lire(cible), "nouveau\n");
    EXPECT_EQ(Noms(dossier / "vrai"), std::vector<std::string>{"a.sdq"});
  }
}

TEST_F(FichiersTest, UnLienSansFinEstUneErreur) {
  fs::create_symlink(dossier / "b", dossier / "a");
  fs::create_symlink(dossier / "a", dossier / "b");
  EXPECT_THROW(platform::WriteTextFile((dossier / "a").string(), "x"), platform::EInOutError);
  EXPECT_TRUE(fs::is_symlink(dossier / "a"));
  EXPECT_TRUE(fs::is_symlink(dossier / "b"));
}

// Makes a file look as if it was last written `secondes` ago.
void Vieillir(const fs::path& p, int secondes) {
  const timespec t[2] = {{time(nullptr) - secondes, 0}, {time(nullptr) - secondes, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << p;
}

TEST_F(FichiersTest, LesTemporairesOubliesDuMemeFichierSontSupprimes) {
  // Left by writes cut short: of a.sdq (to remove), and names to leave alone.
  for (const char* nom : {".a.sdq.Ab12Cd", ".a.sdq.zzzzzz", ".b.sdq.Ab12Cd", ".a.sdq.Ab12C",
                          ".a.sdq.Ab12Cde", "a.sdq.Ab12Cd", ".a.sdq.Ab-2Cd"})
    Ecrire(dossier / nom, "reste\n");
  fs::create_directory(dossier / ".a.sdq.dossie");
  fs::create_symlink(dossier / "b.sdq", dossier / ".a.sdq.Lien00");
  for (const auto& e : fs::directory_iterator(dossier)) Vieillir(e.path(), 3600);
  // One of a write that may still be under way, in another program.
  Ecrire(dossier / ".a.sdq.Jeune0", "en cours\n");

  platform::WriteTextFile((dossier / "a.sdq").string(), "5i\n");

  EXPECT_EQ(Noms(dossier), (std::vector<std::string>{".a.sdq.Ab-2Cd", ".a.sdq.Ab12C", ".a.sdq.Ab12Cde",
                                                     ".a.sdq.Jeune0", ".a.sdq.Lien00", ".a.sdq.dossie",
                                                     ".b.sdq.Ab12Cd", "a.sdq", "a.sdq.Ab12Cd"}));
  EXPECT_EQ(Lire(dossier / "a.sdq"), "5i\n");

  // Asked for by name, without a write: only the stale ones of the names given.
  Ecrire(dossier / ".c.sdq.Ab12Cd", "reste\n");
  Vieillir(dossier / ".c.sdq.Ab12Cd", 3600);
  platform::DeleteStaleTemporaries(dossier.string() + "/", {"b.sdq", "a.sdq"});
  EXPECT_EQ(Noms(dossier), (std::vector<std::string>{".a.sdq.Ab-2Cd", ".a.sdq.Ab12C", ".a.sdq.Ab12Cde",
                                                     ".a.sdq.Jeune0", ".a.sdq.Lien00", ".a.sdq.dossie",
                                                     ".c.sdq.Ab12Cd", "a.sdq", "a.sdq.Ab12Cd"}));
}

TEST_F(FichiersTest, ToutNomQueLeDossierPermetSEcritSeCopieEtSesTemporairesPartent) {
  // Up to the folder's longest name, ASCII and two-byte characters (a
  // temporary name shortened inside a character would be no UTF-8).
  for (size_t longueur = 240; longueur <= 255; ++longueur)
    for (const std::string motif : {"x", "\xC3\xA9"}) {
      std::string base;
      while (base.size() + motif.size() + 4 <= longueur) base += motif;
      base += std::string(longueur - 4 - base.size(), 'y') + ".sdq";
      ASSERT_EQ(base.size(), longueur);
      SCOPED_TRACE(longueur);
      const std::string chemin = (dossier / base).string();
      platform::WriteTextFile(chemin, "un\n");
      platform::WriteTextFile(chemin, "deux\n");
      EXPECT_EQ(Lire(chemin), "deux\n");
      const std::string nomCopie = "c" + base.substr(motif.size());
      const std::string copie = (dossier / nomCopie).string();
      EXPECT_TRUE(platform::CopyFile(chemin, copie));
      EXPECT_EQ(Lire(copie), "deux\n");
      // A temporary left behind is found by its shortened name, and is valid UTF-8.
      {
        platform::StagedFile abandonne(chemin, "trois\n");
        std::vector<std::string> caches;
        for (const std::string& n : Noms(dossier))
          if (n[0] == '.') caches.push_back(n);
        ASSERT_EQ(caches.size(), 1u);
        EXPECT_LE(caches[0].size(), 255u);
        EXPECT_TRUE(g_utf8_validate(caches[0].data(), gssize(caches[0].size()), nullptr)) << caches[0];
        fs::copy_file(dossier / caches[0], dossier / (caches[0].substr(0, caches[0].size() - 6) + "Oubli0"));
        Vieillir(dossier / (caches[0].substr(0, caches[0].size() - 6) + "Oubli0"), 3600);
      }
      platform::DeleteStaleTemporaries(dossier.string() + "/", {base});
      std::vector<std::string> attendus = {base, nomCopie};
      std::sort(attendus.begin(), attendus.end());
      EXPECT_EQ(Noms(dossier), attendus);
      fs::remove(chemin);
      fs::remove(copie);
    }
}

TEST_F(FichiersTest, UnFichierPrepareNeRemplaceLAncienQuAuCommit) {
  const fs::path f = dossier / "p.sdq";
  Ecrire(f, "ancien\n");
  {
    platform::StagedFile nouveau(f.string(), "nouveau\n");
    EXPECT_EQ(Lire(f), "ancien\n");
    EXPECT_EQ(Noms(dossier).size(), 2u);  // the hidden one beside it
    nouveau.Commit();
    EXPECT_EQ(Lire(f), "nouveau\n");
  }
  EXPECT_EQ(Noms(dossier), std::vector<std::string>{"p.sdq"});
  { platform::StagedFile abandonne(f.string(), "jamais\n"); }
  EXPECT_EQ(Noms(dossier), std::vector<std::string>{"p.sdq"});
  EXPECT_EQ(Lire(f), "nouveau\n");
}

TEST_F(FichiersTest, DesFichiersPreparesSontMisEnPlaceDansLOrdreJusquAuPremierEchec) {
  Ecrire(dossier / "b", "ancien b\n");
  std::vector<platform::StagedFile> f;
  for (const char* nom : {"a", "b", "c", "d"}) f.emplace_back((dossier / nom).string(), std::string(nom) + "\n");
  // Nothing is in place before the commit.
  EXPECT_EQ(Lire(dossier / "b"), "ancien b\n");
  EXPECT_FALSE(fs::exists(dossier / "a"));
  // The hidden file of c is gone (another program, a disk error): its rename fails.
  std::vector<std::string> avant;
  for (const std::string& n : Noms(dossier))
    if (n.rfind(".c.", 0) == 0) avant.push_back(n);
  ASSERT_EQ(avant.size(), 1u);
  fs::remove(dossier / avant[0]);

  std::vector<platform::StagedFile*> ordre;
  for (auto& x : f) ordre.push_back(&x);
  try {
    platform::CommitAll(ordre);
    ADD_FAILURE() << "no error";
  } catch (const platform::EInOutError& e) {
    EXPECT_NE(std::string(e.what()).find((dossier / "c").string()), std::string::npos) << e.what();
  }
  EXPECT_TRUE(f[0].Committed() && f[1].Committed());
  EXPECT_FALSE(f[2].Committed() || f[3].Committed());
  EXPECT_EQ(Lire(dossier / "a"), "a\n");
  EXPECT_EQ(Lire(dossier / "b"), "b\n");
  f.clear();  // d, never put in place, leaves nothing
  EXPECT_EQ(Noms(dossier), (std::vector<std::string>{"a", "b"}));
}

TEST_F(FichiersTest, UneCopieVersUnFichierProtegeEchoueSansLeToucher) {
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
  EXPECT_EQ(Lire(vers), "garde\n");
}

}  // namespace
