/* The one door between carrelune and its grid loader liblirenot.
 *
 * The program loads the library at run time, looks up "gridLoading" and calls
 * it through PGrid; the library defines it with the same type. Both are built
 * from this header, so the calling convention and the argument order cannot
 * drift apart.
 *
 * Texts cross as a pointer with a byte count: a page may hold NUL characters,
 * and the library must see the whole page to cut its searches at them the way
 * it expects. A NULL pointer or a count below 1 is an empty text.
 *
 * reponse is the caller's buffer, indexes 0 to highestIndex; the caller fills
 * it with NUL first. The library writes one reply there and never touches an
 * index above highestIndex: 81 cell characters each followed by a comma, then
 * the proposed problem name (or a reason text), ended by a NUL. Any
 * highestIndex is safe: below 0 nothing is written, and a buffer too short for
 * the whole reply gets as much of it as fits before its ending NUL.
 */
#ifndef CARRELUNE_GRIDLOADING_H
#define CARRELUNE_GRIDLOADING_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*PGrid)(const char* codeSource, int32_t codeSourceLen,
                      const char* titre, int32_t titreLen,
                      char* reponse, int32_t highestIndex);

#if defined(LIRENOT_BUILDING)
#define LIRENOT_EXPORT __attribute__((visibility("default")))
#else
#define LIRENOT_EXPORT
#endif

LIRENOT_EXPORT void gridLoading(const char* codeSource, int32_t codeSourceLen,
                                const char* titre, int32_t titreLen,
                                char* reponse, int32_t highestIndex);

#ifdef __cplusplus
}
#endif

#endif
