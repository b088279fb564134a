// SPDX-License-Identifier: GPL-3.0-or-later
#include "runfiles/distance_triangle.h"

namespace velmora::amova {

DistanceTriangle::DistanceTriangle(int32_t fingerprintCount)
    // Left unset on purpose: the reader's threads write every value, so the
    // pages are first touched by the threads that fill them.
    : m_fingerprintCount(fingerprintCount), m_values(new float[rowOffset(fingerprintCount) + 1]) {}

}  // namespace velmora::amova
