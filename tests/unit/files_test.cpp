// Files the user owns are written whole, through links, and never behind
// the back of their permissions.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <ctime>

#include <algorithm>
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

// Makes a file look as if it was last written `secondes` ago.
void Vieillir(const fs::path& p, int secondes) {
  const timespec t[2] = {{time(nullptr) - secondes, 0}, {time(nullptr) - secondes, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, p.c_str(), t, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// A temporary file of ours, of the file `nom`, with the six characters given.
std::string Temporaire(const std::string& nom, const std::string& six) {
  return "." + nom + platform::MarqueTemporaire + six;
}

TEST_F(FichiersTest, OnlyTheProgramsOwnStaleTemporariesAreDeleted) {
  // Left by writes cut short, of this file and of others written into the
  // same folder (a Save as to q killed, the settings store): all go.
  const std::vector<std::string> perimes = {Temporaire("a.sdq", "Ab12Cd"), Temporaire("q.sdq", "x9Y8z7"),
                                            Temporaire("q_1.sdqi", "QQQQQQ"), Temporaire("reg.xml", "zzzzzz")};
  // The user's own files, named as hidden copies or backups are, and names
  // that are not quite ours.
  std::vector<std::string> gardes = {".reg.xml.backup", ".lundi.sdq.backup", ".lundi.sdq.2024ab", ".a.sdq.Ab12Cd",
                                     "a.sdq" + std::string(platform::MarqueTemporaire) + "Ab12Cd",
                                     Temporaire("a.sdq", "Ab12C"), Temporaire("a.sdq", "Ab12Cde"),
                                     Temporaire("a.sdq", "Ab-2Cd")};
  for (const auto& nom : perimes) Ecrire(dossier / nom, "reste\n");
  for (const auto& nom : gardes) Ecrire(dossier / nom, "a moi\n");
  // Named as ours, but no file: a folder, a link.
  gardes.push_back(Temporaire("a.sdq", "dossie"));
  fs::create_directory(dossier / gardes.back());
  gardes.push_back(Temporaire("a.sdq", "Lien00"));
  fs::create_symlink(dossier / "b.sdq", dossier / gardes.back());
  for (const auto& e : fs::directory_iterator(dossier)) Vieillir(e.path(), 3600);
  // One of a write that may still be under way, in another program.
  gardes.push_back(Temporaire("a.sdq", "Jeune0"));
  Ecrire(dossier / gardes.back(), "en cours\n");

  platform::WriteTextFile((dossier / "a.sdq").string(), "5i\n");

  gardes.push_back("a.sdq");
  std::sort(gardes.begin(), gardes.end());
  EXPECT_EQ(Fichiers(dossier), gardes);
  EXPECT_EQ(Contenu(dossier / "a.sdq"), "5i\n");
  for (const char* nom : {".reg.xml.backup", ".lundi.sdq.backup", ".lundi.sdq.2024ab"})
    EXPECT_EQ(Contenu(dossier / nom), "a moi\n") << nom;
}

TEST_F(FichiersTest, EveryNameTheFolderAllowsIsWrittenCopiedAndLeavesNoTemporary) {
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
      EXPECT_EQ(Contenu(chemin), "deux\n");
      const std::string nomCopie = "c" + base.substr(motif.size());
      const std::string copie = (dossier / nomCopie).string();
      EXPECT_TRUE(platform::CopyFile(chemin, copie, SIZE_MAX));
      EXPECT_EQ(Contenu(copie), "deux\n");
      // A temporary left behind is found by its shortened name, and is valid UTF-8.
      {
        platform::StagedFile abandonne(chemin, "trois\n");
        std::vector<std::string> caches;
        for (const std::string& n : Fichiers(dossier))
          if (n[0] == '.') caches.push_back(n);
        ASSERT_EQ(caches.size(), 1u);
        EXPECT_LE(caches[0].size(), 255u);
        EXPECT_TRUE(g_utf8_validate(caches[0].data(), gssize(caches[0].size()), nullptr)) << caches[0];
        fs::copy_file(dossier / caches[0], dossier / (caches[0].substr(0, caches[0].size() - 6) + "Oubli0"));
        Vieillir(dossier / (caches[0].substr(0, caches[0].size() - 6) + "Oubli0"), 3600);
      }
      platform::DeleteStaleTemporaries(dossier.string() + "/");
      std::vector<std::string> attendus = {base, nomCopie};
      std::sort(attendus.begin(), attendus.end());
      EXPECT_EQ(Fichiers(dossier), attendus);
      fs::remove(chemin);
      fs::remove(copie);
    }
}

TEST_F(FichiersTest, APreparedFileReplacesTheOldOneOnlyAtTheCommit) {
  const fs::path f = dossier / "p.sdq";
  Ecrire(f, "ancien\n");
  {
    platform::StagedFile nouveau(f.string(), "nouveau\n");
    EXPECT_EQ(Contenu(f), "ancien\n");
    EXPECT_EQ(Fichiers(dossier).size(), 2u);  // the hidden one beside it
    nouveau.Commit();
    EXPECT_EQ(Contenu(f), "nouveau\n");
  }
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"p.sdq"});
  { platform::StagedFile abandonne(f.string(), "jamais\n"); }
  EXPECT_EQ(Fichiers(dossier), std::vector<std::string>{"p.sdq"});
  EXPECT_EQ(Contenu(f), "nouveau\n");
}

TEST_F(FichiersTest, PreparedFilesArePutInPlaceInOrderUntilTheFirstFailure) {
  Ecrire(dossier / "b", "ancien b\n");
  std::vector<platform::StagedFile> f;
  for (const char* nom : {"a", "b", "c", "d"}) f.emplace_back((dossier / nom).string(), std::string(nom) + "\n");
  // Nothing is in place before the commit.
  EXPECT_EQ(Contenu(dossier / "b"), "ancien b\n");
  EXPECT_FALSE(fs::exists(dossier / "a"));
  // The hidden file of c is gone (another program, a disk error): its rename fails.
  std::vector<std::string> avant;
  for (const std::string& n : Fichiers(dossier))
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
  EXPECT_EQ(Contenu(dossier / "a"), "a\n");
  EXPECT_EQ(Contenu(dossier / "b"), "b\n");
  f.clear();  // d, never put in place, leaves nothing
  EXPECT_EQ(Fichiers(dossier), (std::vector<std::string>{"a", "b"}));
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
  const int r = CommeUtilisateur([&] { return platform::CopyFile(de, vers, SIZE_MAX) ? 1 : 0; });
  ASSERT_NE(r, 255) << "could not drop root privileges to run the permission case";
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Contenu(vers), "garde\n");
}

TEST_F(FichiersTest, AListingMatchesNamesByteByByteWhateverTheirEncoding) {
  // Old names in Latin-1 are no UTF-8: "?" is one byte, and a byte that
  // would start a long UTF-8 sequence at the very end of a name ends it.
  for (const char* nom : {"Pb_\xE9.sdqi", "Pb_1.sdqi", "Pb_\xF0", "Pb_\xE9\xE9.sdqi", "Autre.sdqi"})
    Ecrire(dossier / nom, "x");
  const std::pair<const char*, std::vector<std::string>> cas[] = {
      {"Pb_?.sdqi", {"Pb_1.sdqi", "Pb_\xE9.sdqi"}},
      {"Pb_*.*", {"Pb_1.sdqi", "Pb_\xE9.sdqi", "Pb_\xE9\xE9.sdqi"}},
      {"Pb_?", {"Pb_\xF0"}},
      {"*\xE9.sdqi", {"Pb_\xE9.sdqi", "Pb_\xE9\xE9.sdqi"}},
  };
  for (const auto& [motif, attendus] : cas) {
    std::vector<std::string> trouves;
    for (const platform::TSearchRec& e : platform::FindFiles(dossier.string(), motif)) trouves.push_back(e.Name);
    std::sort(trouves.begin(), trouves.end());
    std::vector<std::string> tries = attendus;
    std::sort(tries.begin(), tries.end());
    EXPECT_EQ(trouves, tries) << motif;
  }
}

}  // namespace

namespace {

// The peak memory of this process so far, in bytes.
size_t Pic() {
  struct rusage u;
  getrusage(RUSAGE_SELF, &u);
  return size_t(u.ru_maxrss) * 1024;
}

}  // namespace

TEST_F(FichiersTest, AReadIsBoundedWhateverTheFileAndRefusedBeforeItStarts) {
  constexpr size_t kLimite = 1 << 20;
  struct Cas {
    const char* nom;
    std::function<std::string()> faire;  // the path to read
    const char* raison;                  // nullptr: read whole
  };
  const auto creux = [&](const char* nom, off_t taille) {
    const std::string chemin = (dossier / nom).string();
    Ecrire(chemin, "5i\n");
    EXPECT_EQ(truncate(chemin.c_str(), taille), 0) << nom;
    return chemin;
  };
  const std::string plein(kLimite, '\n');
  const std::vector<Cas> cas = {
      {"exactly the limit", [&] { Ecrire(dossier / "juste.sdq", plein); return (dossier / "juste.sdq").string(); },
       nullptr},
      {"a byte more", [&] { Ecrire(dossier / "plus.sdq", plein + "x"); return (dossier / "plus.sdq").string(); },
       "il dépasse 1 Mio, la plus grande taille admise pour ce fichier"},
      {"sparse, 1 GiB", [&] { return creux("giga.sdq", off_t(1) << 30); },
       "il dépasse 1 Mio, la plus grande taille admise pour ce fichier"},
      {"sparse, 2 TiB", [&] { return creux("tera.sdq", off_t(2) << 40); },
       "il dépasse 1 Mio, la plus grande taille admise pour ce fichier"},
      {"a pipe", [&] { const std::string t = (dossier / "tube").string(); mkfifo(t.c_str(), 0600); return t; },
       platform::PasUnFichier},
      {"a device", [] { return std::string("/dev/zero"); }, platform::PasUnFichier},
  };
  const size_t avant = Pic();
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const std::string chemin = c.faire();
    if (!c.raison) {
      EXPECT_EQ(platform::ReadFileBytes(chemin, kLimite).size(), kLimite);
      EXPECT_EQ(platform::ReadTextLines(chemin, kLimite).size(), kLimite);
      continue;
    }
    for (int lignes = 0; lignes < 2; ++lignes) {
      try {
        if (lignes) platform::ReadTextLines(chemin, kLimite);
        else platform::ReadFileBytes(chemin, kLimite);
        ADD_FAILURE() << "read";
      } catch (const platform::EInOutError& e) {
        EXPECT_EQ(e.Reason(), c.raison);
        EXPECT_NE(std::string(e.what()).find("« " + chemin + " »"), std::string::npos) << e.what();
      }
    }
  }
  // The large files took no memory of their size.
  EXPECT_LT(Pic(), avant + 64 * kLimite);
}

TEST_F(FichiersTest, AFileOfUnknownSizeIsReadUpToTheLimitOnly) {
  // The system gives a size of 0 for its own files.
  const std::string etat = platform::ReadFileBytes("/proc/self/status", 1 << 20);
  EXPECT_NE(etat.find("Name:"), std::string::npos);
  EXPECT_THROW(platform::ReadFileBytes("/proc/self/status", 64), platform::EInOutError);
}

TEST(LignesDeTexte, EachEndOfLineEndsOneLine) {
  struct Cas {
    std::string texte;
    std::vector<std::string> lignes;
  };
  commun::DossierTemporaire t{"carrelune-lignes"};
  const std::string chemin = t.Chemin() + "/f.txt";
  for (const Cas& c : std::vector<Cas>{{"", {}},
                                       {"a", {"a"}},
                                       {"a\n", {"a"}},
                                       {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
                                       {"\r\r\n\n", {"", "", ""}},
                                       {std::string("x\0y\n", 4), {std::string("x\0y", 3)}}}) {
    Ecrire(chemin, c.texte);
    EXPECT_EQ(platform::ReadTextLines(chemin, 100), c.lignes);
  }
}

TEST(PeutNommerFichier, APathIsRefusedWhenNoFileCanHaveIt) {
  const std::string nom255(255, 'n');
  EXPECT_TRUE(platform::PeutNommerFichier("/tmp/" + nom255));
  EXPECT_FALSE(platform::PeutNommerFichier("/tmp/" + nom255 + "n"));
  EXPECT_FALSE(platform::PeutNommerFichier("/" + nom255 + "n/a.sdq"));
  std::string chemin = "/";
  while (chemin.size() + 201 < 4095) chemin += std::string(200, 'd') + "/";
  chemin += std::string(4095 - chemin.size(), 'x');
  EXPECT_TRUE(platform::PeutNommerFichier(chemin));
  EXPECT_FALSE(platform::PeutNommerFichier(chemin + "x"));
  EXPECT_FALSE(platform::PeutNommerFichier(""));
  EXPECT_FALSE(platform::PeutNommerFichier(std::string("/a\0b", 4)));
}
