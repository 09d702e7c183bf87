// mathf.h -- the project's own transcendental functions.
//
// Two machines with different C libraries must compute the same battle, so
// the simulation never calls the C library's sin, cos, exp... These are
// written from plain IEEE operations (+ - * / and sqrt, no fused multiply-add)
// and give the same bits on every x86-64 machine and at every optimisation
// level. The float overloads round the double result once.
#pragma once
#include <cmath>

namespace hgm {

double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double exp(double x);
double log(double x);
double log10(double x);
double pow(double x, double y);

float sin(float x);
float cos(float x);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);
float exp(float x);
float log(float x);
float log10(float x);
float pow(float x, float y);

// Exact in IEEE arithmetic, so the compiler's versions are safe to use.
inline double sqrt(double x) { return std::sqrt(x); }
inline float sqrt(float x) { return std::sqrt(x); }
inline double fabs(double x) { return std::fabs(x); }
inline float fabs(float x) { return std::fabs(x); }
inline double floor(double x) { return std::floor(x); }
inline float floor(float x) { return std::floor(x); }
inline double ceil(double x) { return std::ceil(x); }
inline float ceil(float x) { return std::ceil(x); }
inline double fmod(double x, double y) { return std::fmod(x, y); }
inline float fmod(float x, float y) { return std::fmod(x, y); }

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr float kPiF = 3.14159265358979323846f;
inline constexpr float kTwoPiF = 2.0f * kPiF;
inline constexpr float kRadiansPerDegreeF = 0.017453292f;

}  // namespace hgm
