#include "spectra/BilinearOscillator.h"

#include "spectra/CircularFrequency.h"
#include "spectra/SdofSolver.h"

#include <cmath>
#include <cstddef>

namespace {

// Newton-Raphson iterations per sub-step. Two suffice for a spring that starts
// or stops yielding; the bound only matters where rounding puts an iterate on
// the kink itself, where both branches give the same force.
constexpr int MaxSpringIterations = 8;

// The effective stiffnesses of a sub-step's equilibrium a1 u + alpha k u + z(u)
// = load on the elastic and on the yielding branch, and the elastic - perfectly
// plastic part of the spring.
struct SpringSystem {
    double ElasticStiffness;     // a1 + k
    double YieldingStiffness;    // a1 + alpha k
    double PlasticPartStiffness; // (1 - alpha) k
    double PlasticPartYield;     // (1 - alpha) f_y, cm/s²
};

// Newton-Raphson on the sub-step's equilibrium from the committed state (u, z):
// sets the new displacement and plastic-part force and returns the branch the
// solution lies on (0 elastic, +1 / -1 yielding).
inline int SolveSpring(const SpringSystem& s, double load, double u, double z, double& uNew,
                       double& zNew) {
    int branch = 0;
    for (int iteration = 0; iteration < MaxSpringIterations; ++iteration) {
        if (branch == 0) {
            uNew = (load - z + s.PlasticPartStiffness * u) / s.ElasticStiffness;
        } else {
            uNew = (load - branch * s.PlasticPartYield) / s.YieldingStiffness;
        }
        const double zTrial = z + s.PlasticPartStiffness * (uNew - u);
        const int found = zTrial > s.PlasticPartYield ? 1 : (zTrial < -s.PlasticPartYield ? -1 : 0);
        zNew = found == 0 ? zTrial : found * s.PlasticPartYield;
        if (found == branch) {
            break;
        }
        branch = found;
    }
    return branch;
}

inline void UpdatePeaks(double u, double v, double aTotal, InelasticPeaks& peaks) {
    if (std::fabs(u) > peaks.Displacement) {
        peaks.Displacement = std::fabs(u);
    }
    if (std::fabs(v) > peaks.Velocity) {
        peaks.Velocity = std::fabs(v);
    }
    if (std::fabs(aTotal) > peaks.TotalAcceleration) {
        peaks.TotalAcceleration = std::fabs(aTotal);
    }
}

} // namespace

bool ComputeInelasticPeakResponse(const InelasticInput& input, double period,
                                  const BilinearSpring& bilinear, InelasticPeaks& peaks) {
    peaks = InelasticPeaks{};
    if (input.Series == nullptr || input.Series->empty()) {
        return false;
    }
    const DOUBLEVECTOR& x = *input.Series;
    const std::size_t N = x.size();
    const int n = SubStepCount(input.Dt, period, input.MaxDtOverT);
    if (n == 0) {
        return false;
    }
    const double g = input.Gravity;
    const double h = input.Dt / n; // s
    const double omega = CircularFrequency(period);
    const double k = omega * omega;                  // elastic stiffness, 1/s²
    const double c = 2 * input.DampingRatio * omega; // damping, 1/s
    const double alpha = bilinear.PostYieldRatio;
    // The spring as a linear part alpha k u plus an elastic - perfectly plastic
    // part z of stiffness (1 - alpha) k that yields at (1 - alpha) f_y.
    const double kLinear = alpha * k;
    const double kPlastic = (1 - alpha) * k;
    const double zYield = (1 - alpha) * bilinear.YieldForce; // cm/s²

    // Newmark's average acceleration (beta = 1/4, gamma = 1/2), unit mass:
    // the effective load of a sub-step is -a_g,end + a1 u + a2 v + a3 a.
    const double a1 = 4 / (h * h) + 2 * c / h;
    const double a2 = 4 / h + c;
    // a3 = 1/(2 beta) - 1 + h c (gamma/(2 beta) - 1) = 1.
    const SpringSystem spring{a1 + kLinear + kPlastic, a1 + kLinear, kPlastic, zYield};

    double u = 0;                                 // cm
    double v = 0;                                 // cm/s
    double a = NewmarkStartAcceleration(g, x[0]); // cm/s², at rest
    double z = 0;                                 // cm/s²
    for (std::size_t s = 1; s < N; ++s) {
        const double dag = g * (x[s] - x[s - 1]) / n; // cm/s² per sub-step
        for (int i = 1; i <= n; ++i) {
            const double ae = i * dag + g * x[s - 1];
            const double load = -ae + a1 * u + a2 * v + a;
            double uNew = u;
            double zNew = z;
            if (SolveSpring(spring, load, u, z, uNew, zNew) != 0) {
                peaks.Yielded = true;
            }
            const double du = uNew - u;
            const double vNew = 2 * du / h - v;
            const double aNew = 4 * du / (h * h) - 4 * v / h - a;
            u = uNew;
            v = vNew;
            a = aNew;
            z = zNew;
            UpdatePeaks(u, v, (a + ae) / g, peaks);
        }
    }
    return true;
}
