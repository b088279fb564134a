// SPDX-License-Identifier: GPL-3.0-or-later
// A small, fast random stream for the permutation tests (xoshiro256**).
//
// Every permutation draws from its own stream, derived with splitmix64 from the
// seed, the test and the permutation's index, so that a permutation is the same
// whichever thread computes it and however many threads there are.
#pragma once

#include <cstdint>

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

}  // namespace velmora::amova
