// The 36 command keys once: each key setting with its default, its name in
// the key of key codes, its prompt in the keyboard learning and the internal
// key code it stands for; and the key translation table built from them.
// Nothing here needs the main window.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "workbench/parametrage.h"

namespace parametrage {

// One key setting. `invite` and `rang` place it in the other two orders:
// the learning asks the prompts by `invite`, and the translation table is
// filled by `rang` before it is sorted; with equal user codes that order
// decides which pair the binary search meets first. The spare value has
// neither: it is only stored.
struct TToucheDeCommande {
  uint16_t* reglage;
  uint16_t defaut;
  const char* nom;
  const char* invite;
  uint16_t interne;
  int rangInvite;
  int rangTable;
};

constexpr int SansRang = -1;

// In the order the first run writes them into the key of key codes.
inline constexpr TToucheDeCommande TouchesDeCommande[] = {
    {&touchebksp, dfttouchebksp, "Touchebksp", "Veuillez taper la touche RetourArrière(BackSpace)", IntToucheBksp,
     11, 0},
    {&touchetab, dfttouchetab, "Touchetab", "Veuillez taper la touche Tabulation(tab)", IntToucheTab, 12, 1},
    {&toucheflgch, dfttoucheflgch, "Toucheflgch", "Veuillez taper la touche Flèche gauche (clavier normal)",
     Inttoucheflgch, 13, 2},
    {&toucheflht, dfttoucheflht, "Toucheflht", "Veuillez taper la touche Flèche vers le haut (clavier normal)",
     Inttoucheflht, 14, 3},
    {&touchefldr, dfttouchefldr, "Touchefldr", "Veuillez taper la touche Flèche à droite (clavier normal)",
     Inttouchefldr, 15, 4},
    {&toucheflbas, dfttoucheflbas, "Toucheflbas", "Veuillez taper la touche Flèche vers le bas (clavier normal)",
     Inttoucheflbas, 16, 5},
    {&touchesuppr, dfttouchesuppr, "Touchesuppr", "Veuillez taper la touche Suppr (clavier normal)", IntToucheSuppr,
     17, 6},
    {&touche0, dfttouche0, "Touche0", "Veuillez taper la touche 0 (clavier normal)", IntTouche0, 9, 7},
    {&touche1, dfttouche1, "Touche1", "Veuillez taper la touche 1 (clavier normal)", IntTouche1, 0, 8},
    {&touche2, dfttouche2, "Touche2", "Veuillez taper la touche 2 (clavier normal)", IntTouche2, 1, 9},
    {&touche3, dfttouche3, "Touche3", "Veuillez taper la touche 3 (clavier normal)", IntTouche3, 2, 10},
    {&touche5, dfttouche5, "Touche5", "Veuillez taper la touche 5 (clavier normal)", IntTouche5, 4, 12},
    {&touche7, dfttouche7, "Touche7", "Veuillez taper la touche 7 (clavier normal)", IntTouche7, 6, 14},
    {&touche8, dfttouche8, "Touche8", "Veuillez taper la touche 8 (clavier normal)", IntTouche8, 7, 15},
    {&touche9, dfttouche9, "Touche9", "Veuillez taper la touche 9 (clavier normal)", IntTouche9, 8, 16},
    {&touchepad0, dfttouchepad0, "Touchepad0", "Veuillez taper la touche 0 (pavé numérique)", IntTouche0, 22, 17},
    {&touchepad1, dfttouchepad1, "Touchepad1", "Veuillez taper la touche 1 (pavé numérique)", IntTouche1, 23, 18},
    {&touchepad2, dfttouchepad2, "Touchepad2", "Veuillez taper la touche 2 (pavé numérique)", IntTouche2, 24, 19},
    {&touchepad3, dfttouchepad3, "Touchepad3", "Veuillez taper la touche 3 (pavé numérique)", IntTouche3, 25, 20},
    {&touchepad4, dfttouchepad4, "Touchepad4", "Veuillez taper la touche 4 (pavé numérique)", IntTouche4, 26, 21},
    {&touchepad5, dfttouchepad5, "Touchepad5", "Veuillez taper la touche 5 (pavé numérique)", IntTouche5, 27, 22},
    {&touchepad6, dfttouchepad6, "Touchepad6", "Veuillez taper la touche 6 (pavé numérique)", IntTouche6, 28, 23},
    {&touchepad7, dfttouchepad7, "Touchepad7", "Veuillez taper la touche 7 (pavé numérique)", IntTouche7, 29, 24},
    {&touchepad8, dfttouchepad8, "Touchepad8", "Veuillez taper la touche 8 (pavé numérique)", IntTouche8, 30, 25},
    {&touchepad9, dfttouchepad9, "Touchepad9", "Veuillez taper la touche 9 (pavé numérique)", IntTouche9, 31, 26},
    {&TouchePlusPad, dfttouchepluspad, "Touchepluspad", "Veuillez taper la touche + (pavé numérique)", IntTouchePlus,
     32, 28},
    {&ToucheMoinsPad, dfttouchemoinspad, "Touchemoinspad", "Veuillez taper la touche - (pavé numérique)",
     IntToucheMoins, 33, 30},
    {&ToucheSlashPad, dfttoucheslashpad, "Toucheslashpad", "Veuillez taper la touche slash(/) (pavé numérique)",
     IntToucheSlash, 34, 31},
    {&TouchePlus, dfttoucheplus, "Toucheplus", "Veuillez taper la touche + (clavier normal)", IntTouchePlus, 10, 27},
    {&ToucheSlash, dftToucheSlash, "ToucheSlash", "Veuillez taper la touche slash(/) (clavier normal)",
     IntToucheSlash, 18, 32},
    {&touche4, dfttouche4, "Touche4", "Veuillez taper la touche 4 (clavier normal)", IntTouche4, 3, 11},
    {&touche6, dfttouche6, "Touche6", "Veuillez taper la touche 6 (clavier normal)", IntTouche6, 5, 13},
    {&ToucheN_Tuples, dftToucheN_Tuples, "ToucheN_Tuples", "Veuillez taper la touche N_Tuples(./;) (clavier normal)",
     IntToucheN_Tuples, 20, 34},
    {&ToucheSurbrillance, dftToucheSurbrillance, "ToucheSurbrillance",
     "Veuillez taper la touche Surbrillance($/!) (clavier normal)", IntToucheSurbrillance, 21, 33},
    {&toucheBidon, dfttoucheBidon, "ToucheBidon", nullptr, 0, SansRang, SansRang},
    {&ToucheSupprPad, dftToucheSupprPad, "ToucheSupprPad", "Veuillez taper le touche Suppr (pavé numérique)",
     IntToucheSuppr, 35, 29},
    {&toucheX, dftToucheX, "ToucheX", "Veuillez taper la touche X(=touche moins de secours) (clavier normal)",
     IntToucheMoins, 19, 35},
};

namespace detail {
// The command keys in the order that `rang` gives, as indexes of the table.
constexpr std::array<std::size_t, MAX_TOUCHES> Ordre(int TToucheDeCommande::*rang) {
  std::array<std::size_t, MAX_TOUCHES> ordre{};
  std::array<bool, MAX_TOUCHES> pris{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < std::size(TouchesDeCommande); ++i) {
    const int r = TouchesDeCommande[i].*rang;
    if (r == SansRang) continue;
    // Each place once: a hole or a place taken twice fails the build.
    if (r < 0 || r >= MAX_TOUCHES || pris[std::size_t(r)]) throw "a place given twice or out of range";
    pris[std::size_t(r)] = true;
    ordre[std::size_t(r)] = i;
    ++n;
  }
  if (n != MAX_TOUCHES) throw "a command key without its place";
  return ordre;
}
}  // namespace detail

// The command keys in prompt order, and in the order of the translation
// table before its sort.
inline constexpr std::array<std::size_t, MAX_TOUCHES> OrdreDesInvites = detail::Ordre(&TToucheDeCommande::rangInvite);
inline constexpr std::array<std::size_t, MAX_TOUCHES> OrdreDeLaTable = detail::Ordre(&TToucheDeCommande::rangTable);

}  // namespace parametrage

using TTableTouches = std::array<uint16_t, parametrage::MAX_TOUCHES>;

// The key translation table (CreerTabloTouches): the user's codes, sorted,
// and beside each the internal code of the key it stands for.
extern TTableTouches TableLocaleTouches;
extern TTableTouches TableInternTouches;

// Puts the first nb codes learnt, in prompt order, into their key settings.
void PrendreTouchesApprises(const TTableTouches& codes, int32_t nb);

namespace touches {
// Fills the translation table from the key settings, then sorts it.
void CreerTabloTouches();
// Sorts entries l to r of TableauOriginal ascending, applying each swap to
// TableauInterne too.
void quicksort(TTableTouches& TableauOriginal, TTableTouches& TableauInterne, int32_t l, int32_t r);
// The index at which the sorted tablo holds achercher; -1 when it does not.
int32_t dichotoWord(const TTableTouches& tablo, uint16_t achercher);
}  // namespace touches
