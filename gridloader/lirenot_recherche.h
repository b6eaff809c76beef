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

// A position j is a candidate when byte j + d1 is c1 and byte j + d2 is c2.
struct Paire {
  unsigned char c1;
  std::size_t d1;
  unsigned char c2;
  std::size_t d2;
};

// A filter is N pairs, a position being a candidate when any pair holds,
// read as filtre[k]. One made of constants lets the compiler share the
// loads and comparisons its pairs have in common.
struct UnePaire {
  static constexpr std::size_t N = 1;
  Paire p;
  constexpr Paire operator[](std::size_t) const { return p; }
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

// The candidates of positions i to i + 63 and its NULs, one bit a position.
// The caller makes sure that every byte read lies in the page.
template <class F>
inline uint64_t masqueBase(const char* p, const F& paires) {
#if defined(LIRENOT_X86)
  uint64_t m = 0;
  const __m128i zero = _mm_setzero_si128();
  for (int quart = 0; quart < 4; ++quart) {
    const char* q = p + 16 * quart;
    __m128i acc = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), zero);
    for (std::size_t k = 0; k < F::N; ++k) {
      const Paire x = paires[k];
      const __m128i a = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + x.d1)),
                                       _mm_set1_epi8(static_cast<char>(x.c1)));
      const __m128i b = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q + x.d2)),
                                       _mm_set1_epi8(static_cast<char>(x.c2)));
      acc = _mm_or_si128(acc, _mm_and_si128(a, b));
    }
    m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(acc))) << (16 * quart);
  }
  return m;
#else
  uint64_t m = 0;
  for (int j = 0; j < 64; ++j) {
    bool c = p[j] == '\0';
    for (std::size_t k = 0; k < F::N; ++k) {
      const Paire x = paires[k];
      c = c || (static_cast<unsigned char>(p[j + x.d1]) == x.c1 && static_cast<unsigned char>(p[j + x.d2]) == x.c2);
    }
    if (c) m |= uint64_t{1} << j;
  }
  return m;
#endif
}

#if defined(LIRENOT_X86)
template <class F>
__attribute__((target("avx2"))) inline uint64_t masqueAvx2(const char* p, const F& paires) {
  uint64_t m = 0;
  const __m256i zero = _mm256_setzero_si256();
  for (int moitie = 0; moitie < 2; ++moitie) {
    const char* q = p + 32 * moitie;
    __m256i acc = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), zero);
    for (std::size_t k = 0; k < F::N; ++k) {
      const Paire x = paires[k];
      const __m256i a = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + x.d1)),
                                          _mm256_set1_epi8(static_cast<char>(x.c1)));
      const __m256i b = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + x.d2)),
                                          _mm256_set1_epi8(static_cast<char>(x.c2)));
      acc = _mm256_or_si256(acc, _mm256_and_si256(a, b));
    }
    m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(acc))) << (32 * moitie);
  }
  return m;
}

// Here without the compares, whose masks come from one execution port only:
// a byte is 0 where a pair matches, (x ^ c1) | (y ^ c2) in two operations,
// and the smallest of these and of the byte itself is 0 at a candidate or a
// NUL.
template <class F>
__attribute__((target("avx512f,avx512bw"))) inline uint64_t masqueAvx512(const char* p, const F& paires) {
  const __m512i b0 = _mm512_loadu_si512(p);
  __m512i plusPetit = b0;
  for (std::size_t k = 0; k < F::N; ++k) {
      const Paire x = paires[k];
    const __m512i a = _mm512_xor_si512(_mm512_loadu_si512(p + x.d1), _mm512_set1_epi8(static_cast<char>(x.c1)));
    // 0xBE: (A ^ B) | C.
    const __m512i ab = _mm512_ternarylogic_epi32(_mm512_loadu_si512(p + x.d2),
                                                 _mm512_set1_epi8(static_cast<char>(x.c2)), a, 0xBE);
    plusPetit = _mm512_min_epu8(plusPetit, ab);
  }
  return _mm512_testn_epi8_mask(plusPetit, plusPetit);
}
#endif

// Hands the candidates of a block to `verifier` in order and stops at the
// first NUL; tells whether the walk is over, with `trouve` set when
// `verifier` accepted a position.
template <class Verifier>
inline bool traiterBloc(const char* h, std::size_t i, uint64_t m, Verifier& verifier, std::size_t& trouve) {
  while (m != 0) {
    const std::size_t j = i + static_cast<std::size_t>(__builtin_ctzll(m));
    if (h[j] == '\0') return true;
    if (verifier(j)) {
      trouve = j;
      return true;
    }
    m &= m - 1;
  }
  return false;
}

// The last positions, one at a time: every position is a candidate there.
template <class Verifier>
inline std::size_t finir(const char* h, std::size_t i, std::size_t n, Verifier& verifier) {
  for (; i < n; ++i) {
    if (h[i] == '\0') return PAS_TROUVE;
    if (verifier(i)) return i;
  }
  return PAS_TROUVE;
}

// The first block from i on, its start at most `dernier`, that holds a
// candidate or a NUL, with its mask in m; a start past `dernier` when there is
// none. The loops call nothing: a call would have the vector registers saved
// and reloaded around it, every block.
#define LIRENOT_BLOCS(MASQUE)              \
  for (; i <= dernier; i += 64) {          \
    const uint64_t masque = MASQUE(h + i, paires); \
    if (masque != 0) {                     \
      m = masque;                          \
      return i;                            \
    }                                      \
  }                                        \
  return i;

template <class F>
inline std::size_t blocBase(const char* h, std::size_t i, std::size_t dernier, const F& paires, uint64_t& m) {
  LIRENOT_BLOCS(masqueBase)
}

#if defined(LIRENOT_X86)
template <class F>
__attribute__((target("avx2"))) std::size_t blocAvx2(const char* h, std::size_t i, std::size_t dernier,
                                                      const F& paires, uint64_t& m) {
  LIRENOT_BLOCS(masqueAvx2)
}

template <class F>
__attribute__((target("avx512f,avx512bw"))) std::size_t blocAvx512(const char* h, std::size_t i, std::size_t dernier,
                                                                    const F& paires, uint64_t& m) {
  LIRENOT_BLOCS(masqueAvx512)
}
#endif

#undef LIRENOT_BLOCS

template <class F>
inline std::size_t blocSuivant(int l, const char* h, std::size_t i, std::size_t dernier, const F& paires,
                               uint64_t& m) {
#if defined(LIRENOT_X86)
  if (l == LARGEUR_AVX512) return blocAvx512(h, i, dernier, paires, m);
  if (l == LARGEUR_AVX2) return blocAvx2(h, i, dernier, paires, m);
#else
  (void)l;
#endif
  return blocBase(h, i, dernier, paires, m);
}

}  // namespace detail

// Walks h[0, n) up to its first NUL and returns the first candidate of the
// filter `paires` that
// `verifier` accepts, or PAS_TROUVE. `verifier(j)` must check that what it
// looks at from j lies below n; every candidate before the NUL is offered,
// and positions near the end are offered whether they are candidates or not.
template <class F, class Verifier>
inline std::size_t balayer(const char* h, std::size_t n, const F& paires, Verifier&& verifier) {
  std::size_t dmax = 0;
  for (std::size_t k = 0; k < F::N; ++k) {
      const Paire x = paires[k];
    if (x.d1 > dmax) dmax = x.d1;
    if (x.d2 > dmax) dmax = x.d2;
  }
  std::size_t i = 0;
  if (n >= dmax + 64) {
    const int l = largeur();
    const std::size_t dernier = n - dmax - 64;
    for (;;) {
      uint64_t m = 0;
      i = detail::blocSuivant(l, h, i, dernier, paires, m);
      if (i > dernier) break;
      std::size_t trouve = PAS_TROUVE;
      if (detail::traiterBloc(h, i, m, verifier, trouve)) return trouve;
      i += 64;
    }
  }
  return detail::finir(h, i, n, verifier);
}

// First occurrence of the k bytes a in h[0, n) that lies wholly before the
// first NUL of h[0, n); PAS_TROUVE when there is none. A marker holding a NUL
// is never found.
inline std::size_t chercherAvantNul(const char* h, std::size_t n, const char* a, std::size_t k) {
  if (k == 0 || k > n || std::memchr(a, '\0', k) != nullptr) return PAS_TROUVE;
  const UnePaire paires{{static_cast<unsigned char>(a[0]), 0, static_cast<unsigned char>(a[k - 1]), k - 1}};
  return balayer(h, n, paires, [&](std::size_t j) { return j + k <= n && std::memcmp(h + j, a, k) == 0; });
}

}  // namespace lirenot

#endif
