#pragma once

// The trigonometry of the simulation, computed the same way to the last bit on every machine.
//
// The C library's sinf, cosf, atan2f and acosf are not pinned down: their last bit differs
// between library versions and between processors, and a recorded session replays exactly only
// if every build computes the same floats. These functions use nothing but IEEE additions,
// subtractions, multiplications, divisions and square roots, whose results are exact to the
// last bit, on floats and doubles (never long double), plus integer arithmetic; they must be
// compiled without fused multiply-add (-ffp-contract=off, as every target of the project is).
//
// Each result is within 1 ulp of the true value for every finite float argument (tables of
// points against the C library in tests/framework/PortableMathTests.cpp). Infinities and NaN
// give what the C library gives.
//
// The simulation (game/model and what the replay tool steps) calls these instead of <cmath>'s
// transcendental functions; a build check rejects a simulation source that calls those (see
// cmake/CheckSimulationMath.cmake). The exactly rounded operations of <cmath> (sqrt, fabs, floor,
// ceil, trunc, fmod) give the same result everywhere and may stay.
namespace PortableMath {

float sin(float x);
float cos(float x);
// The angle of (x, y) from the positive x axis, in [-π, π], with the C library's signs of zero
// and its results for zeros and infinities.
float atan2(float y, float x);
// In [0, π] for x in [-1, 1]; NaN outside.
float acos(float x);

}  // namespace PortableMath
