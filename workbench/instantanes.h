// Snapshots of a problem: files beside its problem file, named after it with
// "_", one number 1 to 9 and ".sdqi". The one rule by which a file counts as
// a snapshot lives here, for every command and dialog that counts or lists.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Whether a file name found in the problem's folder is one of its snapshots:
// extension exactly ".sdqi", the name without its last seven characters
// exactly the problem name, compared byte for byte, and the one character
// before ".sdqi" a decimal digit.
bool EstInstantane(const std::string& nom, const std::string& nomProbleme);

// The number of snapshots of the problem among the entries of `dossier` that
// match `motif` (folders skipped). Like Instantanes, it first removes the
// stale temporaries of its folder.
int32_t CompterInstantanes(const std::string& dossier, const std::string& nomProbleme,
                           const std::string& motif);

// The names of the problem's snapshots as they are in `dossier` (its folder,
// ending with "/"), a gap in their numbers included. The temporary files
// that writes into the folder left when they were cut short, and that are a
// few minutes old, are removed (DeleteStaleTemporaries).
std::vector<std::string> Instantanes(const std::string& dossier, const std::string& nomProbleme);

// The path of snapshot n of the problem whose folder (ending with "/") is given.
std::string NomInstantane(const std::string& dossier, const std::string& nomProbleme, int32_t n);
