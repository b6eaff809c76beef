// One cell of the grid: its contents, its editing operations, and its
// drawing on its own image.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls.h"

// Colour codes: one per shown digit, each selecting a colour setting.
constexpr char ColorStandard = '0';
constexpr char ColorSurbrillance = '1';
constexpr char ColorTuple1 = '2';
constexpr char ColorNonTuple = '3';
constexpr char ColorTuple2 = '4';
constexpr char ColorTuple3 = '5';
constexpr char ColorTuple4 = '6';
constexpr char ColorHorsjeu = '7';

// A cell's image is named this, followed by the cell's number.
inline constexpr char PrefixeImageCase[] = "MyImage_";

constexpr bool TCaseOn = true;
constexpr bool TCaseOff = false;

// Where the last cursor bar drawn or wiped by any cell stands.
extern int32_t cX, CY, cHauteur;

class TCase {
public:
  TCase(platform::TPanel& TheOwner, int32_t X, int32_t Y, int32_t NumCase);
  virtual ~TCase();
  TCase(const TCase&) = delete;
  TCase& operator=(const TCase&) = delete;

  platform::TImage& Img() { return *Img_; }
  int32_t NumeroDeCase() const { return fnCase; }
  int32_t CoordX() const { return CoordX_; }
  int32_t CoordY() const { return CoordY_; }

  const std::string& GetAfficher() const { return Afficher; }
  const std::string& GetIgnorer() const { return Ignorer; }
  const std::string& ChiffresAIgnorer() const { return Ignorer; }
  const std::string& GetCouleurs() const { return Couleur; }
  bool GetFixe() const { return Fixe; }

  void SetAfficher(const std::string& st);
  void ModifAfficheEtCouleur(const std::string& Af, const std::string& Cf);
  void SetIgnorer(const std::string& st) { Changer(Ignorer, st); }
  void SetCouleurs(const std::string& AValue) { Changer(Couleur, AValue); }
  void SetFixe(bool fx) {
    if (fx != Fixe) Dessinee = false;
    Fixe = fx;
  }
  void Set_Coordonnees(int32_t X, int32_t Y) {
    CoordX_ = X;
    CoordY_ = Y;
  }

  void AddChar(uint16_t Key);
  void DelChar(char ch);
  void InvaliderChiffre(uint16_t key);
  void RevaliderChiffre(uint16_t key, const std::string& NonVus);
  void mettreEnSurbrillance(uint16_t Key);
  void mettreEnSurbrillance(const std::string& Chiffres, bool DoiventSeuls);
  void Barrer();
  static bool Dans(const std::string& inTablo, char chiffre);

  void fonctionAfficher();
  // The display settings changed: the next fonctionAfficher draws the cell
  // again under them.
  void ReglagesAffichageChanges() { Dessinee = false; }
  void Set_Cursor(bool OnOff);
  void GestCurseur(uint16_t Key);
  void GestEffacement(uint16_t key);
  static int32_t GetIndiceCurseurX(int32_t Curseur);
  static int32_t GetIndiceCurseurY(int32_t Curseur);

private:
  // Inserts ch in ascending order with the code "0" at its place.
  void InsererChiffre(char ch);
  void DessinerCandidats(platform::TPicture& cv);
  // Sets a field; the picture no longer shows the contents when it changed.
  void Changer(std::string& champ, const std::string& valeur) {
    if (champ == valeur) return;
    champ = valeur;
    Dessinee = false;
  }
  std::unique_ptr<platform::TImage> Img_;
  int32_t fnCase = 0;
  int32_t CoordX_ = 0;
  int32_t CoordY_ = 0;
  std::string Afficher;
  std::string Ignorer;
  std::string Couleur;
  bool Fixe = false;
  // The picture shows exactly what fonctionAfficher draws from the present
  // contents under the present display settings: nothing was drawn over it
  // since (cursor bar, stroke). A redraw is then skipped. A new cell has
  // drawn nothing yet, so the settings read at start need no mark.
  bool Dessinee = false;
};
