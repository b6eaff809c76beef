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
template <std::size_t N>
inline uint64_t masqueBase(const char* p, const Paire (&paires)[N]) {
#if defined(LIRENOT_X86)
  uint64_t m = 0;
  const __m128i zero = _mm_setzero_si128();
  for (int quart = 0; quart < 4; ++quart) {
    const char* q = p + 16 * quart;
    __m128i acc = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(q)), zero);
    for (const Paire& x : paires) {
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
    for (const Paire& x : paires) {
      c = c || (static_cast<unsigned char>(p[j + x.d1]) == x.c1 && static_cast<unsigned char>(p[j + x.d2]) == x.c2);
    }
    if (c) m |= uint64_t{1} << j;
  }
  return m;
#endif
}

#if defined(LIRENOT_X86)
template <std::size_t N>
__attribute__((target("avx2"))) inline uint64_t masqueAvx2(const char* p, const Paire (&paires)[N]) {
  uint64_t m = 0;
  const __m256i zero = _mm256_setzero_si256();
  for (int moitie = 0; moitie < 2; ++moitie) {
    const char* q = p + 32 * moitie;
    __m256i acc = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q)), zero);
    for (const Paire& x : paires) {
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

template <std::size_t N>
__attribute__((target("avx512f,avx512bw"))) inline uint64_t masqueAvx512(const char* p, const Paire (&paires)[N]) {
  const __m512i b0 = _mm512_loadu_si512(p);
  __mmask64 m = _mm512_testn_epi8_mask(b0, b0);
  for (const Paire& x : paires) {
    const __mmask64 a = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + x.d1), _mm512_set1_epi8(static_cast<char>(x.c1)));
    m |= _mm512_mask_cmpeq_epi8_mask(a, _mm512_loadu_si512(p + x.d2), _mm512_set1_epi8(static_cast<char>(x.c2)));
  }
  return m;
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

#define LIRENOT_BOUCLE(MASQUE)                                     \
  std::size_t i = 0;                                               \
  if (n >= dmax + 64) {                                            \
    for (; i <= n - dmax - 64; i += 64) {                          \
      std::size_t trouve = PAS_TROUVE;                             \
      if (traiterBloc(h, i, MASQUE(h + i, paires), verifier, trouve)) return trouve; \
    }                                                              \
  }                                                                \
  return finir(h, i, n, verifier);

template <std::size_t N, class Verifier>
inline std::size_t balayerBase(const char* h, std::size_t n, const Paire (&paires)[N], std::size_t dmax,
                               Verifier& verifier) {
  LIRENOT_BOUCLE(masqueBase)
}

#if defined(LIRENOT_X86)
template <std::size_t N, class Verifier>
__attribute__((target("avx2"))) std::size_t balayerAvx2(const char* h, std::size_t n, const Paire (&paires)[N],
                                                         std::size_t dmax, Verifier& verifier) {
  LIRENOT_BOUCLE(masqueAvx2)
}

template <std::size_t N, class Verifier>
__attribute__((target("avx512f,avx512bw"))) std::size_t balayerAvx512(const char* h, std::size_t n,
                                                                       const Paire (&paires)[N], std::size_t dmax,
                                                                       Verifier& verifier) {
  LIRENOT_BOUCLE(masqueAvx512)
}
#endif

#undef LIRENOT_BOUCLE

}  // namespace detail

// Walks h[0, n) up to its first NUL and returns the first candidate that
// `verifier` accepts, or PAS_TROUVE. `verifier(j)` must check that what it
// looks at from j lies below n; every candidate before the NUL is offered,
// and positions near the end are offered whether they are candidates or not.
template <std::size_t N, class Verifier>
inline std::size_t balayer(const char* h, std::size_t n, const Paire (&paires)[N], Verifier&& verifier) {
  std::size_t dmax = 0;
  for (const Paire& x : paires) {
    if (x.d1 > dmax) dmax = x.d1;
    if (x.d2 > dmax) dmax = x.d2;
  }
#if defined(LIRENOT_X86)
  switch (largeur()) {
    case LARGEUR_AVX512:
      return detail::balayerAvx512(h, n, paires, dmax, verifier);
    case LARGEUR_AVX2:
      return detail::balayerAvx2(h, n, paires, dmax, verifier);
    default:
      break;
  }
#endif
  return detail::balayerBase(h, n, paires, dmax, verifier);
}

// First occurrence of the k bytes a in h[0, n) that lies wholly before the
// first NUL of h[0, n); PAS_TROUVE when there is none. A marker holding a NUL
// is never found.
inline std::size_t chercherAvantNul(const char* h, std::size_t n, const char* a, std::size_t k) {
  if (k == 0 || k > n || std::memchr(a, '\0', k) != nullptr) return PAS_TROUVE;
  const Paire paires[1] = {{static_cast<unsigned char>(a[0]), 0, static_cast<unsigned char>(a[k - 1]), k - 1}};
  return balayer(h, n, paires, [&](std::size_t j) { return j + k <= n && std::memcmp(h + j, a, k) == 0; });
}

}  // namespace lirenot

#endif
