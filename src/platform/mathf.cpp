// mathf.cpp -- PLACEHOLDER forwarding to the C library until the project's own
// implementations land. Not deterministic across C libraries; must be replaced.
#include "platform/mathf.h"

namespace hgm {

double sin(double x) { return std::sin(x); }
double cos(double x) { return std::cos(x); }
double tan(double x) { return std::tan(x); }
double asin(double x) { return std::asin(x); }
double acos(double x) { return std::acos(x); }
double atan(double x) { return std::atan(x); }
double atan2(double y, double x) { return std::atan2(y, x); }
double exp(double x) { return std::exp(x); }
double log(double x) { return std::log(x); }
double log10(double x) { return std::log10(x); }
double pow(double x, double y) { return std::pow(x, y); }

float sin(float x) { return float(sin(double(x))); }
float cos(float x) { return float(cos(double(x))); }
float tan(float x) { return float(tan(double(x))); }
float asin(float x) { return float(asin(double(x))); }
float acos(float x) { return float(acos(double(x))); }
float atan(float x) { return float(atan(double(x))); }
float atan2(float y, float x) { return float(atan2(double(y), double(x))); }
float exp(float x) { return float(exp(double(x))); }
float log(float x) { return float(log(double(x))); }
float log10(float x) { return float(log10(double(x))); }
float pow(float x, float y) { return float(pow(double(x), double(y))); }

}  // namespace hgm
