// SPDX-License-Identifier: GPL-3.0-or-later
// A small, fast random stream for the permutation tests (xoshiro256**).
//
// Every permutation draws from its own stream, derived with splitmix64 from the
// seed, the test and the permutation's index, so that a permutation is the same
// whichever thread computes it and however many threads there are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace velmora::amova {

class RandomStream {
 public:
  // Returns the stream of permutation `index` of test `test` under `seed`.
  RandomStream(uint64_t seed, uint64_t test, uint64_t index) noexcept;

  // Returns the next 64 random bits.
  uint64_t next() noexcept;
  // Returns a uniform number in [0, bound); bound >= 1 (Lemire's method, unbiased).
  uint32_t below(uint32_t bound) noexcept;

 private:
  uint64_t m_state[4];
};

// Returns the splitmix64 successor of `state` and advances it.
uint64_t splitMix64(uint64_t& state) noexcept;

// Shuffles values[0..count) uniformly (Fisher-Yates from the last place down:
// place i - 1 swaps with place below(i), for i = count, ..., 2); count < 2^32.
template <class T>
void shuffle(RandomStream& random, T* values, std::size_t count) noexcept {
  for (std::size_t i = count; i > 1; --i) {
    const std::size_t j = random.below(static_cast<uint32_t>(i));
    std::swap(values[i - 1], values[j]);
  }
}

// Draws `count` of values[0..size) uniformly into values[0..count), the rest
// after them (the first `count` steps of Fisher-Yates from the first place
// up: place i swaps with place i + below(size - i)); count <= size < 2^32.
template <class T>
void partialShuffle(RandomStream& random, T* values, std::size_t size, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t j = i + random.below(static_cast<uint32_t>(size - i));
    std::swap(values[i], values[j]);
  }
}

}  // namespace velmora::amova
