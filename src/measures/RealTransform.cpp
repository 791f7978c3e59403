#include "measures/RealTransform.h"

#include <fftw3.h>

#include <map>
#include <mutex>
#include <new>

namespace {

// FFTW's planner is not reentrant: plans are made under this lock.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

// The two plans of one length, made once per process and kept: a plan holds
// its twiddle factors, so that making one per transform would cost more than
// the transform. Plans are made on buffers of FFTW's own alignment and run on
// others of the same alignment (fftw_execute_dft_r2c / _c2r), which FFTW
// allows and which is safe from several threads at once.
struct LengthPlans {
    fftw_plan Forward = nullptr;
    fftw_plan Inverse = nullptr;

    void Destroy() {
        if (Forward != nullptr) {
            fftw_destroy_plan(Forward);
        }
        if (Inverse != nullptr) {
            fftw_destroy_plan(Inverse);
        }
        Forward = nullptr;
        Inverse = nullptr;
    }
};

// The plans of every length used, destroyed when the process ends (with
// FFTW's own tables), so that nothing of them outlives it unreleased.
struct PlanCache {
    std::map<std::size_t, LengthPlans> Plans;

    PlanCache() = default;
    PlanCache(const PlanCache&) = delete;
    PlanCache& operator=(const PlanCache&) = delete;
    ~PlanCache() {
        for (auto& [length, plans] : Plans) {
            plans.Destroy();
        }
        fftw_cleanup();
    }
};

LengthPlans& PlansFor(std::size_t length) {
    static PlanCache cache;
    const std::lock_guard<std::mutex> guard(PlannerLock());
    LengthPlans& entry = cache.Plans[length];
    if (entry.Forward == nullptr) {
        auto* data = static_cast<double*>(fftw_malloc(sizeof(double) * length));
        auto* spectrum =
            static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * (length / 2 + 1)));
        if (data != nullptr && spectrum != nullptr) {
            const int n = static_cast<int>(length);
            // FFTW_ESTIMATE leaves the arrays alone while planning.
            entry.Forward =
                fftw_plan_dft_r2c_1d(n, data, spectrum, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
            entry.Inverse =
                fftw_plan_dft_c2r_1d(n, spectrum, data, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        }
        fftw_free(data);
        fftw_free(spectrum);
        if (entry.Forward == nullptr || entry.Inverse == nullptr) {
            entry.Destroy();
            throw std::bad_alloc();
        }
    }
    return entry;
}

} // namespace

RealTransform::RealTransform(std::size_t length)
    : length(length), data(static_cast<double*>(fftw_malloc(sizeof(double) * length))),
      spectrum(static_cast<std::complex<double>*>(
          fftw_malloc(sizeof(fftw_complex) * (length / 2 + 1)))) {
    if (data == nullptr || spectrum == nullptr) {
        fftw_free(data);
        fftw_free(spectrum);
        throw std::bad_alloc();
    }
    for (std::size_t i = 0; i < length; ++i) {
        data[i] = 0;
    }
}

RealTransform::~RealTransform() {
    fftw_free(data);
    fftw_free(spectrum);
}

void RealTransform::Forward() {
    fftw_execute_dft_r2c(PlansFor(length).Forward, data, reinterpret_cast<fftw_complex*>(spectrum));
}

void RealTransform::Inverse() {
    fftw_execute_dft_c2r(PlansFor(length).Inverse, reinterpret_cast<fftw_complex*>(spectrum), data);
}

std::size_t NextPowerOfTwo(std::size_t n) {
    std::size_t power = 1;
    while (power < n) {
        power *= 2;
    }
    return power;
}
