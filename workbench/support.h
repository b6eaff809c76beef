// The support files the program reads but never writes: the site table and
// the about box's pictures are the user's own copy in ~/.carrelune/ when
// there is one, else the one installed with the running program; the manual
// is always the installed one.
#pragma once
#include <string>

// The folder installed with the running program, ending with "/": the
// prefix's share/carrelune/ found from the program's own folder, or the
// build tree's copy when the program runs from the build tree.
std::string DossierSupportInstalle();
// The user's support folder, ending with "/".
std::string DossierSupportUtilisateur();
// A support file by its name in the folder (for instance
// "Images/Carrelune.png"): the user's when it exists as a regular file, else
// the installed one, whether that exists or not.
std::string FichierSupport(const std::string& nom);
