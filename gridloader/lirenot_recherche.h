// The one loop that walks a page: it looks at 64 positions at a time for
// candidates (positions where two chosen bytes of a marker are in place) and
// for the NUL that ends every search, and hands each candidate to the caller
// to be checked in full. Every search of the scanners goes through it, so a
// page is read about once per marker looked for, at the width the processor
// offers (AVX-512, AVX2, else SSE2).
// Internal to liblirenot; the unit tests include it to try every width.
#ifndef CARRELUNE_LIRENOT_RECHERCHE_H
#define CARRELUNE_LIRENOT_RECHERCHE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define LIRENOT_X86 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace lirenot {

constexpr std::size_t PAS_TROUVE = static_cast<std::size_t>(-1);

// A position j is a candidate when byte j + d1 is c1 and byte j + d2, with
// only the bits of m2 kept, is c2 (m2 lets one pair stand for several bytes).
struct Paire {
  unsigned char c1;
  std::size_t d1;
  unsigned char c2;
  std::size_t d2;
  unsigned char m2;
};

// A filter: N pairs, read as filtre[k]; a position is a candidate when any of
// them holds. A filter made of constants lets the compiler share the loads
// and operations its pairs have in common.
// One marker by its first and last bytes.
struct BoutsDuMarqueur {
  static constexpr std::size_t N = 1;
  unsigned char premier;
  unsigned char dernier;
  std::size_t k;
  constexpr Paire operator[](std::size_t) const { return Paire{premier, 0, dernier, k - 1, 0xFF}; }
};

// The widest search the processor and the system both support.
enum Largeur : int { LARGEUR_BASE = 0, LARGEUR_AVX2 = 1, LARGEUR_AVX512 = 2 };

inline int largeurDuProcesseur() {
#if defined(LIRENOT_X86)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & (1u << 27)) == 0) return LARGEUR_BASE;  // no XGETBV
  unsigned xcr0 = 0, xcr0haut = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0haut) : "c"(0));
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return LARGEUR_BASE;
  const bool avx2 = (b & (1u << 5)) != 0 && (xcr0 & 0x6) == 0x6;
  const bool avx512 = avx2 && (b & (1u << 16)) != 0 && (b & (1u << 30)) != 0 && (xcr0 & 0xE6) == 0xE6;
  return avx512 ? LARGEUR_AVX512 : avx2 ? LARGEUR_AVX2 : LARGEUR_BASE;
#else
  return LARGEUR_BASE;
#endif
}

// Read from the processor once: it is the machine's, not a call's. The tests
// lower it to try the narrower loops on a machine that has the wider ones.
inline std::atomic<int>& largeurRetenue() {
  static std::atomic<int> largeur{-1};
  return largeur;
}

inline int largeur() {
  int l = largeurRetenue().load(std::memory_order_relaxed);
  if (l < 0) {
    l = largeurDuProcesseur();
    largeurRetenue().store(l, std::memory_order_relaxed);
  }
  return l;
}

namespace detail {

// blocXxx(h, i, dernier, filtre, m): the first block of 64 positions from i
// on, starting at most at `dernier`, that holds a candidate or a NUL, with
// one bit a position in m; a start past `dernier` when there is none. The
// caller makes sure that every byte read lies in the page. The loops call
// nothing: a call would have the vector registers saved and reloaded around
// it, block after block.

#if defined(LIRENOT_X86)
// Macros, not lambdas: a lambda would not take its function's target.
#define LIRENOT_CHARGER128(p) _mm_loadu_si128(reinterpret_cast<const __m128i*>(p))
#define LIRENOT_CHARGER256(p) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))

template <class F>
std::size_t blocSse2(const char* h, std::size_t i, std::size_t dernier, const F& f, uint64_t& m) {
  __m128i c1[F::N], c2[F::N], m2[F::N];
  for (std::size_t k = 0; k < F::N; ++k) {
    c1[k] = _mm_set1_epi8(static_cast<char>(f[k].c1));
    c2[k] = _mm_set1_epi8(static_cast<char>(f[k].c2));
    m2[k] = _mm_set1_epi8(static_cast<char>(f[k].m2));
  }
  const __m128i zero = _mm_setzero_si128();
  for (; i <= dernier; i += 64) {
    uint64_t masque = 0;
    for (int quart = 0; quart < 4; ++quart) {
      const char* p = h + i + 16 * quart;
      __m128i acc = _mm_cmpeq_epi8(LIRENOT_CHARGER128(p), zero);
      for (std::size_t k = 0; k < F::N; ++k) {
        const __m128i a = _mm_cmpeq_epi8(LIRENOT_CHARGER128(p + f[k].d1), c1[k]);
        const __m128i b = _mm_cmpeq_epi8(_mm_and_si128(LIRENOT_CHARGER128(p + f[k].d2), m2[k]), c2[k]);
        acc = _mm_or_si128(acc, _mm_and_si128(a, b));
      }
      masque |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(acc))) << (16 * quart);
    }
    if (masque != 0) {
      m = masque;
      return i;
    }
  }
  return i;
}

template <class F>
__attribute__((target("avx2"))) std::size_t blocAvx2(const char* h, std::size_t i, std::size_t dernier, const F& f,
                                                      uint64_t& m) {
  __m256i c1[F::N], c2[F::N], m2[F::N];
  for (std::size_t k = 0; k < F::N; ++k) {
    c1[k] = _mm256_set1_epi8(static_cast<char>(f[k].c1));
    c2[k] = _mm256_set1_epi8(static_cast<char>(f[k].c2));
    m2[k] = _mm256_set1_epi8(static_cast<char>(f[k].m2));
  }
  const __m256i zero = _mm256_setzero_si256();
  for (; i <= dernier; i += 64) {
    uint64_t masque = 0;
    for (int moitie = 0; moitie < 2; ++moitie) {
      const char* p = h + i + 32 * moitie;
      __m256i acc = _mm256_cmpeq_epi8(LIRENOT_CHARGER256(p), zero);
      for (std::size_t k = 0; k < F::N; ++k) {
        const __m256i a = _mm256_cmpeq_epi8(LIRENOT_CHARGER256(p + f[k].d1), c1[k]);
        const __m256i b = _mm256_cmpeq_epi8(_mm256_and_si256(LIRENOT_CHARGER256(p + f[k].d2), m2[k]), c2[k]);
        acc = _mm256_or_si256(acc, _mm256_and_si256(a, b));
      }
      masque |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(acc))) << (32 * moitie);
    }
    if (masque != 0) {
      m = masque;
      return i;
    }
  }
  return i;
}

// Here without compares, whose masks come from one execution port only: a
// byte is 0 where a pair holds, ((y & m2) ^ c2) | (x ^ c1) in two ternary
// operations, and the smallest of these and of the byte itself is 0 at a
// candidate or a NUL.
template <class F>
__attribute__((target("avx512f,avx512bw"))) inline __m512i zerosAvx512(const char* p, const F& f, const __m512i* c1,
                                                                       const __m512i* c2, const __m512i* m2) {
  __m512i plusPetit = _mm512_loadu_si512(p);
  for (std::size_t k = 0; k < F::N; ++k) {
    // 0x6A: (A & B) ^ C; 0xBE: (A ^ B) | C.
    const __m512i b = _mm512_ternarylogic_epi32(_mm512_loadu_si512(p + f[k].d2), m2[k], c2[k], 0x6A);
    const __m512i ab = _mm512_ternarylogic_epi32(_mm512_loadu_si512(p + f[k].d1), c1[k], b, 0xBE);
    plusPetit = _mm512_min_epu8(plusPetit, ab);
  }
  return plusPetit;
}

// Two blocks a turn, tested together.
template <class F>
__attribute__((target("avx512f,avx512bw"))) std::size_t blocAvx512(const char* h, std::size_t i, std::size_t dernier,
                                                                    const F& f, uint64_t& m) {
  __m512i c1[F::N], c2[F::N], m2[F::N];
  for (std::size_t k = 0; k < F::N; ++k) {
    c1[k] = _mm512_set1_epi8(static_cast<char>(f[k].c1));
    c2[k] = _mm512_set1_epi8(static_cast<char>(f[k].c2));
    m2[k] = _mm512_set1_epi8(static_cast<char>(f[k].m2));
  }
  for (; i + 64 <= dernier; i += 128) {
    const __m512i a = zerosAvx512(h + i, f, c1, c2, m2);
    const __m512i b = zerosAvx512(h + i + 64, f, c1, c2, m2);
    const __m512i ab = _mm512_min_epu8(a, b);
    if (_mm512_testn_epi8_mask(ab, ab) != 0) {
      const __mmask64 masque = _mm512_testn_epi8_mask(a, a);
      if (masque != 0) {
        m = masque;
        return i;
      }
      m = _mm512_testn_epi8_mask(b, b);
      return i + 64;
    }
  }
  for (; i <= dernier; i += 64) {
    const __m512i a = zerosAvx512(h + i, f, c1, c2, m2);
    const __mmask64 masque = _mm512_testn_epi8_mask(a, a);
    if (masque != 0) {
      m = masque;
      return i;
    }
  }
  return i;
}

#undef LIRENOT_CHARGER128
#undef LIRENOT_CHARGER256
#endif

template <class F>
std::size_t blocOctets(const char* h, std::size_t i, std::size_t dernier, const F& f, uint64_t& m) {
  for (; i <= dernier; i += 64) {
    uint64_t masque = 0;
    for (std::size_t j = 0; j < 64; ++j) {
      const char* p = h + i + j;
      bool c = *p == '\0';
      for (std::size_t k = 0; k < F::N; ++k) {
        c = c || (static_cast<unsigned char>(p[f[k].d1]) == f[k].c1 &&
                  (static_cast<unsigned char>(p[f[k].d2]) & f[k].m2) == f[k].c2);
      }
      if (c) masque |= uint64_t{1} << j;
    }
    if (masque != 0) {
      m = masque;
      return i;
    }
  }
  return i;
}

template <class F>
inline std::size_t blocSuivant(int l, const char* h, std::size_t i, std::size_t dernier, const F& f, uint64_t& m) {
#if defined(LIRENOT_X86)
  if (l == LARGEUR_AVX512) return blocAvx512(h, i, dernier, f, m);
  if (l == LARGEUR_AVX2) return blocAvx2(h, i, dernier, f, m);
  return blocSse2(h, i, dernier, f, m);
#else
  (void)l;
  return blocOctets(h, i, dernier, f, m);
#endif
}

}  // namespace detail

// Walks h[0, n) up to its first NUL and returns the first candidate of the
// filter that `verifier` accepts, or PAS_TROUVE. `verifier(j)` must check
// that what it looks at from j lies below n; every candidate before the NUL
// is offered, and the last positions are offered whether they are
// candidates or not.
template <class F, class Verifier>
inline std::size_t balayer(const char* h, std::size_t n, const F& filtre, Verifier&& verifier) {
  std::size_t dmax = 0;
  for (std::size_t k = 0; k < F::N; ++k) {
    if (filtre[k].d1 > dmax) dmax = filtre[k].d1;
    if (filtre[k].d2 > dmax) dmax = filtre[k].d2;
  }
  std::size_t i = 0;
  if (n >= dmax + 64) {
    const int l = largeur();
    const std::size_t dernier = n - dmax - 64;
    std::size_t trouve = PAS_TROUVE;
    // Offers the candidates of the block at `debut` that lie at or after
    // `deja`; true when the walk is over.
    auto offrir = [&](std::size_t debut, uint64_t m, std::size_t deja) {
      if (debut < deja) m &= ~uint64_t{0} << (deja - debut);
      for (; m != 0; m &= m - 1) {
        const std::size_t j = debut + static_cast<std::size_t>(__builtin_ctzll(m));
        if (h[j] == '\0') return true;
        if (verifier(j)) {
          trouve = j;
          return true;
        }
      }
      return false;
    };
    uint64_t m = 0;
    if (detail::blocSuivant(l, h, 0, 0, filtre, m) == 0 && offrir(0, m, 0)) return trouve;
    // The following blocks start on 64-byte boundaries, so that the loads
    // at each block's own positions never straddle two cache lines; what the
    // first block offered is not offered again.
    i = 64 - (reinterpret_cast<std::uintptr_t>(h) & 63);
    for (;;) {
      i = detail::blocSuivant(l, h, i, dernier, filtre, m);
      if (i > dernier) break;
      if (offrir(i, m, 64)) return trouve;
      i += 64;
    }
    if (i < 64) i = 64;
  }
  for (; i < n; ++i) {
    if (h[i] == '\0') return PAS_TROUVE;
    if (verifier(i)) return i;
  }
  return PAS_TROUVE;
}

// Whether the k bytes at a and b are the same. Markers are a few bytes long
// and most candidates differ early: a loop here costs less than a call.
inline bool memesOctets(const char* a, const char* b, std::size_t k) {
  for (std::size_t i = 0; i < k; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// First occurrence of the k bytes a in h[0, n) that lies wholly before the
// first NUL of h[0, n); PAS_TROUVE when there is none. A marker holding a NUL
// is never found.
inline std::size_t chercherAvantNul(const char* h, std::size_t n, const char* a, std::size_t k) {
  if (k == 0 || k > n) return PAS_TROUVE;
  for (std::size_t i = 0; i < k; ++i) {
    if (a[i] == '\0') return PAS_TROUVE;
  }
  const BoutsDuMarqueur filtre{static_cast<unsigned char>(a[0]), static_cast<unsigned char>(a[k - 1]), k};
  return balayer(h, n, filtre, [&](std::size_t j) { return j + k <= n && memesOctets(h + j, a, k); });
}

}  // namespace lirenot

#endif
