// A print server that fails at a chosen point of a print, through the relay
// of relais.h in front of the real cupsd that cupsd_test.sh started. Each
// failure must end in the error box within the deadline, with the main loop
// running all along (the window drawing, the user's keys refused), every
// connection of the program shut, no unfinished job left on the server
// unless the box says one may be, and the program taking keys afterwards.
#include <cups/cups.h>
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/printer.h"
#include "tests/commun/reseau.h"
#include "tests/print/imprimante.h"
#include "tests/print/relais.h"
#include "tests/workbench/harness.h"
#include "workbench/tableau.h"

using namespace harness;
using namespace imprimante;
using Horloge = std::chrono::steady_clock;

namespace {

// The jobs of the queue as the real server has them, asked past the relay.
std::vector<cups_job_t> JobsDuServeur(const std::string& cupsd, const std::string& queue) {
  const size_t deux = cupsd.rfind(':');
  http_t* http = httpConnect2(cupsd.substr(0, deux).c_str(), std::stoi(cupsd.substr(deux + 1)), nullptr,
                              AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  std::vector<cups_job_t> r;
  if (!http) return r;
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  for (int i = 0; i < n; ++i) r.push_back(jobs[i]);
  // The strings are not kept: only the ids and states are read.
  for (cups_job_t& j : r) j.dest = j.title = j.user = j.format = nullptr;
  cupsFreeJobs(n, jobs);
  httpClose(http);
  return r;
}

// The server's own default queue, set past the relay.
void DefautDuServeur(const std::string& cupsd, const std::string& queue) {
  const size_t deux = cupsd.rfind(':');
  http_t* http = httpConnect2(cupsd.substr(0, deux).c_str(), std::stoi(cupsd.substr(deux + 1)), nullptr,
                              AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
  ASSERT_TRUE(http);
  ipp_t* requete = ippNewRequest(IPP_OP_CUPS_SET_DEFAULT);
  ippAddString(requete, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               ("ipp://localhost/printers/" + queue).c_str());
  ippDelete(cupsDoRequest(http, requete, "/admin/"));
  EXPECT_LE(cupsLastError(), IPP_STATUS_OK_EVENTS_COMPLETE) << cupsLastErrorString();
  httpClose(http);
}

// What the main loop did while a command ran: the longest it stood still,
// and whether it drew the window and refused a key sent to it meanwhile.
struct Boucle {
  Horloge::time_point derniere = Horloge::now(), debut = derniere;
  double ecartMax = 0;
  int dessins = 0;
  bool toucheEnvoyee = false;
  TForm1* form = nullptr;
  static gboolean Tic(gpointer data) {
    auto* b = static_cast<Boucle*>(data);
    const auto t = Horloge::now();
    b->ecartMax = std::max(b->ecartMax, std::chrono::duration<double>(t - b->derniere).count());
    b->derniere = t;
    // A moment into the wait: a digit typed, and the window to be redrawn.
    if (!b->toucheEnvoyee && t - b->debut > std::chrono::milliseconds(200)) {
      b->toucheEnvoyee = true;
      Touche(*b->form, GDK_KEY_7);
    }
    gdk_window_invalidate_rect(gtk_widget_get_window(b->form->ClientArea().Handle()), nullptr, TRUE);
    return TRUE;
  }
  static gboolean Dessin(GtkWidget*, GdkEvent*, gpointer data) {
    ++static_cast<Boucle*>(data)->dessins;
    return FALSE;
  }
};

class Pannes : public SurLaFileDeTest {
protected:
  void SetUp() override {
    SurLaFileDeTest::SetUp();
    if (HasFatalFailure()) return;
    cupsd_ = Env("CUPS_SERVER");
    LoadGivens(std::string(81, '.'));
    // The cell the keys go to.
    tabCase[size_t(CaseActive)]->Set_Cursor(TCaseOff);
    CaseActive = 10;
    tabCase[10]->Set_Cursor(TCaseOn);
  }
  void TearDown() override {
    cupsSetServer(nullptr);
    imprimante.pendantLeDialogue = nullptr;
    SurLaFileDeTest::TearDown();
  }

  // Prints a blank grid through the relay as the user does, from the menu;
  // returns the seconds it took, the main loop watched meanwhile.
  double Imprimer(Relais& relais, Boucle& boucle) { return Imprimer(relais.Nom(), boucle); }
  double Imprimer(const std::string& serveur, Boucle& boucle) {
    cupsSetServer(serveur.c_str());
    imprimante.shown.clear();
    boucle.form = form;
    GtkWidget* client = form->ClientArea().Handle();
    const gulong dessin = g_signal_connect(client, "expose-event", G_CALLBACK(Boucle::Dessin), &boucle);
    const guint tic = g_timeout_add(20, Boucle::Tic, &boucle);
    boucle.debut = boucle.derniere = Horloge::now();
    gtk_menu_item_activate(GTK_MENU_ITEM(form->Menu("MenuImpressionVierge").Handle()));
    const auto fin = Horloge::now();
    const double secondes = std::chrono::duration<double>(fin - boucle.debut).count();
    // The stretch after the last turn of the loop counts too.
    boucle.ecartMax = std::max(boucle.ecartMax, std::chrono::duration<double>(fin - boucle.derniere).count());
    g_source_remove(tic);
    g_signal_handler_disconnect(client, dessin);
    cupsSetServer(nullptr);
    Pump(10);
    return secondes;
  }

  // The box the command ended in; "" when none.
  std::string Boite() const {
    for (const auto& s : imprimante.shown)
      if (s.kind == platform::ShownDialog::Error) return s.text;
    return "";
  }

  std::string cupsd_;
};

// One fault: where the relay acts, and what the box must say.
struct Cas {
  std::string nom;
  std::vector<Panne> pannes;
  std::string debut;  // how the box begins
  std::string cause;  // what it says of the cause
  int jobs;           // the jobs the server created
  bool laisse;        // the box says an unfinished job may be left
};

void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

class PannesAuPoint : public Pannes, public ::testing::WithParamInterface<Cas> {};

const std::string kExpire = "n'a pas répondu à temps (" + std::string(g_strerror(ETIMEDOUT)) + ", après ";
const std::string kReset = g_strerror(ECONNRESET);
const std::string kFerme = "le serveur a fermé la connexion";
const std::string kImpossible = "Impression impossible sur « carrelune-test »";
const std::string kInjoignable = "Imprimante « carrelune-test » injoignable";

TEST_P(PannesAuPoint, EndsInTheBoxInTimeWithTheLoopRunningAndNoJobLeftUntold) {
  const Cas& c = GetParam();
  const std::vector<cups_job_t> avant = JobsDuServeur(cupsd_, queue_);
  Relais relais(cupsd_, c.pannes);
  Boucle boucle;
  const double secondes = Imprimer(relais, boucle);
  const std::string texte = Boite();
  std::cout << "[ fault    ] " << c.nom << ": " << secondes << " s busy, the loop still " << boucle.ecartMax
            << " s at most: " << texte << "\n";

  // The box, in time, with the true cause.
  ASSERT_FALSE(texte.empty()) << "the failure was reported as nothing";
  EXPECT_EQ(texte.rfind(c.debut, 0), 0u) << texte;
  EXPECT_NE(texte.find("serveur d'impression « " + relais.Nom() + " »"), std::string::npos) << texte;
  EXPECT_NE(texte.find(c.cause), std::string::npos) << texte;
  for (const char* jamais : {"Succès", "Success", "erreur inconnue", "Invalid argument", "Host is down"})
    EXPECT_EQ(texte.find(jamais), std::string::npos) << texte;
  const std::string laisse = "Un travail inachevé peut rester dans la file « " + queue_ + " »";
  EXPECT_EQ(texte.find(laisse) != std::string::npos, c.laisse) << texte;
  EXPECT_LT(secondes, platform::kDelaiImpression + 0.5);
  EXPECT_FALSE(platform::Printer().Printing());

  // The main loop ran all along: the window was drawn, the key typed
  // meanwhile was refused.
  EXPECT_LT(boucle.ecartMax, 0.5) << "the main loop stood still";
  if (boucle.toucheEnvoyee) {
    EXPECT_GT(boucle.dessins, 0) << "the window was not drawn";
    EXPECT_EQ(tabCase[10]->GetAfficher(), "") << "a key was taken in the middle of the print";
  }

  // Every connection of the program is shut.
  for (int i = 0; i < 100 && relais.Ouvertes() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(relais.Ouvertes(), 0) << "a connection stays open after the box";

  // The jobs the server created, once none is still printing: none waits
  // unfinished unless the box says it may.
  std::vector<cups_job_t> nouveaux;
  for (int essai = 0; essai < 100; ++essai) {
    nouveaux.clear();
    for (const cups_job_t& j : JobsDuServeur(cupsd_, queue_))
      if (std::none_of(avant.begin(), avant.end(), [&](const cups_job_t& a) { return a.id == j.id; }))
        nouveaux.push_back(j);
    if (std::none_of(nouveaux.begin(), nouveaux.end(),
                     [](const cups_job_t& j) { return j.state == IPP_JSTATE_PROCESSING; }))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(int(nouveaux.size()), c.jobs);
  std::cout << "[ jobs     ] " << c.nom << ":";
  for (const cups_job_t& j : nouveaux) std::cout << " " << ippEnumString("job-state", j.state);
  std::cout << "\n";
  for (const cups_job_t& j : nouveaux) {
    const bool fini = j.state >= IPP_JSTATE_CANCELED;
    if (!c.laisse) {
      EXPECT_TRUE(fini) << "job " << j.id << " left in state " << j.state;
    }
    // A job the box told of is the user's to cancel; here the test does.
    if (!fini) cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), j.id, 0);
  }

  // The program takes the next key.
  Touche(*form, GDK_KEY_5);
  Pump(20);
  EXPECT_EQ(tabCase[10]->GetAfficher(), "5");
}

std::vector<Cas> CasDesPoints() {
  std::vector<Cas> cas;
  for (int ms : {30, 90, 2500}) {
    const std::string r = "_" + std::to_string(ms) + "ms";
    const Panne goutte = {kToutes, Sens::Reponse, Geste::Goutte, ms};
    auto a = [&](int op, Sens s) {
      Panne p = goutte;
      p.operation = op;
      p.sens = s;
      return p;
    };
    const std::string liste = "Impossible de lire la liste des imprimantes";
    cas.push_back({"ListeDesFiles" + r, {a(kCupsGetPrinters, Sens::Reponse)}, liste, kExpire, 0, false});
    cas.push_back({"Attributs" + r, {a(kGetPrinterAttributes, Sens::Reponse)}, kInjoignable, kExpire, 0, false});
    cas.push_back({"CreationRequete" + r, {a(kCreateJob, Sens::Requete)}, kImpossible, kExpire, 0, false});
    cas.push_back({"CreationReponse" + r, {a(kCreateJob, Sens::Reponse)}, kImpossible, kExpire, 1, false});
    cas.push_back({"Envoi" + r, {a(kSendDocument, Sens::Requete)}, kImpossible, kExpire, 1, false});
    cas.push_back({"ReponseFinale" + r, {a(kSendDocument, Sens::Reponse)}, kImpossible, kExpire, 1, false});
    // The cancelling after a page reset midway: its answer trickles (the
    // server cancels, the program cannot know it), or its request does.
    const Panne coupe = {kSendDocument, Sens::Requete, Geste::CoupeApres3000};
    cas.push_back({"Annulation" + r, {coupe, a(kCancelJob, Sens::Reponse)}, kImpossible, kReset, 1, true});
    cas.push_back({"AnnulationRequete" + r, {coupe, a(kCancelJob, Sens::Requete)}, kImpossible, kReset, 1, true});
  }
  return cas;
}

std::vector<Cas> CasDesCoupures() {
  return {
      {"ResetAsTheJobIsCreated", {{kCreateJob, Sens::Requete, Geste::Coupe}}, kImpossible, kReset, 0, false},
      {"SilentOnceTheJobIsCreated", {{kSendDocument, Sens::Requete, Geste::Muet}}, kImpossible, kExpire, 1, false},
      {"ResetWhileThePageIsSent", {{kSendDocument, Sens::Requete, Geste::CoupeApres3000}}, kImpossible, kReset, 1,
       false},
      {"ClosedBeforeThePagesEnd", {{kSendDocument, Sens::Requete, Geste::FermeAvantLaFin}}, kImpossible, "", 1, false},
      {"QueueListClosedHalfway", {{kCupsGetPrinters, Sens::Reponse, Geste::FermeAuMilieu}},
       "Impossible de lire la liste des imprimantes", kFerme, 0, false},
      {"AttributesClosedHalfway", {{kGetPrinterAttributes, Sens::Reponse, Geste::FermeAuMilieu}}, kInjoignable,
       kFerme, 0, false},
      {"CreationAnswerClosedHalfway", {{kCreateJob, Sens::Reponse, Geste::FermeAuMilieu}}, kImpossible, kFerme, 1,
       false},
      {"CreationAnswerWithheld", {{kCreateJob, Sens::Reponse, Geste::Muet}}, kImpossible, kExpire, 1, false},
      // CUPS writes again on the connection the server has closed, whose
      // system then resets it: either cause is what happened on it.
      {"FinalAnswerClosedHalfway", {{kSendDocument, Sens::Reponse, Geste::FermeAuMilieu}}, kImpossible, "", 1,
       false},
      {"PageAndCancellingReset",
       {{kSendDocument, Sens::Requete, Geste::CoupeApres3000}, {kCancelJob, Sens::Requete, Geste::Coupe}},
       kImpossible, kReset, 1, true},
  };
}

INSTANTIATE_TEST_SUITE_P(Points, PannesAuPoint, ::testing::ValuesIn(CasDesPoints()),
                         [](const ::testing::TestParamInfo<Cas>& i) { return i.param.nom; });
INSTANTIATE_TEST_SUITE_P(Coupures, PannesAuPoint, ::testing::ValuesIn(CasDesCoupures()),
                         [](const ::testing::TestParamInfo<Cas>& i) { return i.param.nom; });

// A stand-in for a print server that answers every connection with bytes
// that never make an answer, one every 30 ms: faster than CUPS looks at
// its time-out, so only a shut connection stops it. It counts the
// connections the program keeps open.
class Bavard {
public:
  Bavard() {
    fil_ = std::thread([this] {
      std::vector<int> clients;
      while (!fin_) {
        std::vector<pollfd> p = {{ecoute_.Fd(), POLLIN, 0}};
        for (int c : clients) p.push_back({c, POLLIN, 0});
        poll(p.data(), p.size(), 30);
        if (p[0].revents & POLLIN) {
          const int c = accept4(ecoute_.Fd(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
          if (c >= 0) clients.push_back(c);
        }
        for (size_t i = clients.size(); i-- > 0;) {
          char tampon[4096];
          const ssize_t lu = recv(clients[i], tampon, sizeof tampon, 0);
          const bool ferme = lu == 0 || (lu < 0 && errno != EAGAIN) || send(clients[i], "H", 1, MSG_NOSIGNAL) < 0;
          if (ferme) {
            close(clients[i]);
            clients.erase(clients.begin() + long(i));
          }
        }
        ouvertes_ = int(clients.size());
      }
      for (int c : clients) close(c);
    });
  }
  ~Bavard() {
    fin_ = true;
    fil_.join();
  }
  std::string Nom() const { return ecoute_.Nom(); }
  int Ouvertes() const { return ouvertes_; }

private:
  commun::EcouteLocale ecoute_;
  std::atomic<bool> fin_{false};
  std::atomic<int> ouvertes_{0};
  std::thread fil_;
};

// CUPS opens a new connection on its own when the deadline shuts the one it
// waits on, at times on the same descriptor number: that one is shut too,
// and none is left talking with the server once the box is shown.
TEST_F(Pannes, AServerThatNeverEndsItsAnswerKeepsNoConnectionPastTheBox) {
  Bavard bavard;
  Boucle boucle;
  const double secondes = Imprimer(bavard.Nom(), boucle);
  const std::string texte = Boite();
  std::cout << "[ fault    ] endless answer: " << secondes << " s busy: " << texte << "\n";
  EXPECT_EQ(texte.rfind("Impossible de lire la liste des imprimantes", 0), 0u) << texte;
  EXPECT_NE(texte.find(kExpire), std::string::npos) << texte;
  EXPECT_LT(secondes, platform::kDelaiImpression + 0.5);
  EXPECT_LT(boucle.ecartMax, 0.5);
  for (int i = 0; i < 100 && bavard.Ouvertes() > 0; ++i) Pump(10);
  EXPECT_EQ(bavard.Ouvertes(), 0) << "a connection stays open after the box";
}

// The server stopped while the print dialog is open: the job's connection
// is refused, and the box says so.
TEST_F(Pannes, AServerStoppedDuringTheDialogIsToldRefused) {
  Relais relais(cupsd_, {});
  imprimante.pendantLeDialogue = [&] { relais.Refuser(); };
  Boucle boucle;
  const double secondes = Imprimer(relais, boucle);
  const std::string texte = Boite();
  std::cout << "[ fault    ] refused after the dialog: " << secondes << " s busy: " << texte << "\n";
  EXPECT_EQ(texte, "Le serveur d'impression « " + relais.Nom() + " » est injoignable : " + g_strerror(ECONNREFUSED));
}

// A queue list that comes late and a user slow to choose leave the job its
// whole deadline: the time before the dialog, and in it, is not the job's,
// however late the job's own answers then come within it.
TEST_F(Pannes, TheTimeBeforeAndInTheDialogIsNotTheJobs) {
  const size_t avant = JobsDuServeur(cupsd_, queue_).size();
  Relais relais(cupsd_, {{kCupsGetPrinters, Sens::Reponse, Geste::Retard, 2000},
                         {kCreateJob, Sens::Reponse, Geste::Retard, 300}});
  imprimante.pendantLeDialogue = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1500)); };
  Boucle boucle;
  const double secondes = Imprimer(relais, boucle);
  EXPECT_EQ(Boite(), "");
  EXPECT_GT(secondes, 3.5);
  EXPECT_EQ(JobsDuServeur(cupsd_, queue_).size(), avant + 1);
}

// A first connection that the server leaves silent is given up in time to
// ask on a second one: the dialog proposes the server's default, and the
// job, with its own deadline, prints.
TEST_F(Pannes, AFirstConnectionLeftSilentIsAskedAgainOnASecond) {
  DefautDuServeur(cupsd_, queue_);
  platform::Printer().SetPrinterName("");
  imprimante.queue.clear();  // the queue proposed
  const size_t avant = JobsDuServeur(cupsd_, queue_).size();
  Relais relais(cupsd_, {{kToutes, Sens::Reponse, Geste::Muet, 0, 0}});
  Boucle boucle;
  const double secondes = Imprimer(relais, boucle);
  std::cout << "[ silent   ] first connection silent: " << secondes << " s\n";
  EXPECT_EQ(Boite(), "");
  ASSERT_EQ(imprimante.PrintDialogs(), 1);
  EXPECT_EQ(imprimante.shown[0].fileName, queue_);
  EXPECT_EQ(imprimante.shown[0].text, "");
  EXPECT_LT(secondes, platform::kDelaiImpression + 0.5);
  EXPECT_LT(boucle.ecartMax, 0.5);
  EXPECT_EQ(JobsDuServeur(cupsd_, queue_).size(), avant + 1);
}

// The dialog proposes the server's default queue, asking again on a new
// connection when the answer was lost, and says when it could not learn it.
TEST_F(Pannes, TheDialogProposesTheServersDefaultOrSaysItIsUnknown) {
  DefautDuServeur(cupsd_, queue_);
  const std::string premiere = Env("CARRELUNE_TEST_QUEUE_600");
  ASSERT_LT(premiere, queue_) << "the server's default must not be the first queue";
  struct CasDefaut {
    const char* nom;
    std::vector<Panne> pannes;
    std::string propose, note;
  };
  const CasDefaut cas[] = {
      {"answered", {}, queue_, ""},
      {"reset on the first connection", {{kCupsGetDefault, Sens::Reponse, Geste::Coupe, 0, 0}}, queue_, ""},
      {"queue list reset on the first connection", {{kCupsGetPrinters, Sens::Reponse, Geste::Coupe, 0, 0}}, queue_, ""},
      {"reset on every connection", {{kCupsGetDefault, Sens::Reponse, Geste::Coupe}}, premiere, kReset},
  };
  imprimante.printAnswer = platform::mrCancel;
  for (const CasDefaut& c : cas) {
    SCOPED_TRACE(c.nom);
    // No queue chosen before in this process.
    platform::Printer().SetPrinterName("");
    Relais relais(cupsd_, c.pannes);
    Boucle boucle;
    Imprimer(relais, boucle);
    ASSERT_EQ(imprimante.PrintDialogs(), 1) << Boite();
    const platform::ShownDialog& d = imprimante.shown[0];
    EXPECT_EQ(d.fileName, c.propose);
    if (c.note.empty()) {
      EXPECT_EQ(d.text, "");
    } else {
      EXPECT_EQ(d.text.rfind("L'imprimante par défaut du serveur n'a pas pu être connue", 0), 0u) << d.text;
      EXPECT_NE(d.text.find("serveur d'impression « " + relais.Nom() + " »"), std::string::npos) << d.text;
      EXPECT_NE(d.text.find(c.note), std::string::npos) << d.text;
      std::cout << "[ default  ] " << c.nom << ": " << d.text << "\n";
    }
  }
}

// A print through the same relay with no fault goes through: the failures
// above are the relay's, not the relay itself.
TEST_F(Pannes, ThroughARelayWithoutFaultTheJobIsPrinted) {
  const size_t avant = JobsDuServeur(cupsd_, queue_).size();
  Relais relais(cupsd_, {});
  Boucle boucle;
  Imprimer(relais, boucle);
  EXPECT_EQ(imprimante.PrintDialogs(), 1);
  EXPECT_EQ(imprimante.shown.size(), 1u) << "no box";
  EXPECT_EQ(JobsDuServeur(cupsd_, queue_).size(), avant + 1);
}

}  // namespace
