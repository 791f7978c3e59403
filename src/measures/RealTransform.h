#pragma once

#include <complex>
#include <cstddef>

// The discrete Fourier transform of real data (FFTW 3), for one length:
//     X_k = sum over n of x_n exp(-2 pi i k n / L),  k = 0 ... L/2.
// The buffers are FFTW's own aligned ones and the plans are estimated, never
// measured, so the same data gives the same bits on every run. The plans of a
// length are made on its first use and kept for the life of the process.
class RealTransform {
public:
    // length >= 1.
    explicit RealTransform(std::size_t length);
    ~RealTransform();
    RealTransform(const RealTransform&) = delete;
    RealTransform& operator=(const RealTransform&) = delete;

    std::size_t Length() const { return length; }

    // The L real values; the caller fills them before Forward.
    double* Data() { return data; }
    // The L/2 + 1 coefficients X_0 ... X_(L/2).
    std::complex<double>* Spectrum() { return spectrum; }

    // Data -> Spectrum (Data is kept).
    void Forward();
    // Spectrum -> Data, unnormalised (L times the data that gave the spectrum);
    // Spectrum is overwritten.
    void Inverse();

private:
    std::size_t length;
    double* data;
    std::complex<double>* spectrum;
};

// The smallest power of two >= n (1 for n <= 1).
std::size_t NextPowerOfTwo(std::size_t n);
