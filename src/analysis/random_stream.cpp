// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/random_stream.h"

namespace velmora::amova {

namespace {

// Returns x rotated left by k bits.
inline uint64_t rotateLeft(uint64_t x, int k) noexcept { return (x << k) | (x >> (64 - k)); }

}  // namespace

uint64_t splitMix64(uint64_t& state) noexcept {
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

RandomStream::RandomStream(uint64_t seed, uint64_t test, uint64_t index) noexcept {
  // Each input passes through the mixer before the next is folded in, so that
  // neighbouring seeds, tests and indices give unrelated streams.
  uint64_t mix = seed;
  uint64_t key = splitMix64(mix);
  mix = key ^ (test * 0xD1B54A32D192ED03ull);
  key = splitMix64(mix);
  mix = key ^ (index * 0xABC98388FB8FAC03ull);
  splitMix64(mix);
  for (uint64_t& word : m_state) word = splitMix64(mix);
}

uint64_t RandomStream::next() noexcept {
  const uint64_t result = rotateLeft(m_state[1] * 5, 7) * 9;
  const uint64_t t = m_state[1] << 17;
  m_state[2] ^= m_state[0];
  m_state[3] ^= m_state[1];
  m_state[1] ^= m_state[2];
  m_state[0] ^= m_state[3];
  m_state[2] ^= t;
  m_state[3] = rotateLeft(m_state[3], 45);
  return result;
}

uint32_t RandomStream::below(uint32_t bound) noexcept {
  uint64_t product = (next() >> 32) * bound;
  uint32_t low = static_cast<uint32_t>(product);
  if (low < bound) {
    const uint32_t threshold = static_cast<uint32_t>(-bound) % bound;
    while (low < threshold) {
      product = (next() >> 32) * bound;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<uint32_t>(product >> 32);
}

}  // namespace velmora::amova
