#include "measures/RealTransform.h"

#include <fftw3.h>

#include <mutex>
#include <new>

namespace {

// FFTW's planner is not reentrant: plans are made and destroyed under this lock.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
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
    {
        const std::lock_guard<std::mutex> guard(PlannerLock());
        if (forwardPlan != nullptr) {
            fftw_destroy_plan(static_cast<fftw_plan>(forwardPlan));
        }
        if (inversePlan != nullptr) {
            fftw_destroy_plan(static_cast<fftw_plan>(inversePlan));
        }
    }
    fftw_free(data);
    fftw_free(spectrum);
}

void RealTransform::Forward() {
    if (forwardPlan == nullptr) {
        const std::lock_guard<std::mutex> guard(PlannerLock());
        // FFTW_ESTIMATE leaves the arrays alone while planning; the r2c
        // transform leaves its input intact.
        forwardPlan = fftw_plan_dft_r2c_1d(static_cast<int>(length), data,
                                           reinterpret_cast<fftw_complex*>(spectrum),
                                           FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
        if (forwardPlan == nullptr) {
            throw std::bad_alloc();
        }
    }
    fftw_execute(static_cast<fftw_plan>(forwardPlan));
}

void RealTransform::Inverse() {
    if (inversePlan == nullptr) {
        const std::lock_guard<std::mutex> guard(PlannerLock());
        inversePlan = fftw_plan_dft_c2r_1d(static_cast<int>(length),
                                           reinterpret_cast<fftw_complex*>(spectrum), data,
                                           FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
        if (inversePlan == nullptr) {
            throw std::bad_alloc();
        }
    }
    fftw_execute(static_cast<fftw_plan>(inversePlan));
}

std::size_t NextPowerOfTwo(std::size_t n) {
    std::size_t power = 1;
    while (power < n) {
        power *= 2;
    }
    return power;
}
