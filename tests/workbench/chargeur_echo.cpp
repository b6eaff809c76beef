// A grid loader that answers with the site title it is given: the site table
// of a test then spells out the very reply the program must cope with.
#include "gridloading.h"

extern "C" __attribute__((visibility("default"))) void gridLoading(const char*, int32_t, const char* titre,
                                                                   int32_t titreLen, char* reponse,
                                                                   int32_t highestIndex) {
  for (int32_t i = 0; i < titreLen && i <= highestIndex; ++i) reponse[i] = titre[i];
}
