#include "processing/ButterworthFilter.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

// The bilinear transform of one analog section of the normalised prototype,
// 1 / (u² + q u + 1) for the low-pass or u² / (u² + q u + 1) for the
// high-pass, with u = (z - 1) / (K (z + 1)) and K = tan(pi corner dt).
Biquad SecondOrderSection(FilterBand band, double q, double k) {
    const double k2 = k * k;
    const double a0 = 1.0 + q * k + k2;
    Biquad section;
    section.A1 = 2.0 * (k2 - 1.0) / a0;
    section.A2 = (1.0 - q * k + k2) / a0;
    if (band == FilterBand::LowPass) {
        section.B0 = k2 / a0;
        section.B1 = 2.0 * k2 / a0;
        section.B2 = k2 / a0;
    } else {
        section.B0 = 1.0 / a0;
        section.B1 = -2.0 / a0;
        section.B2 = 1.0 / a0;
    }
    return section;
}

// The real pole of an odd order: 1 / (u + 1) or u / (u + 1).
Biquad FirstOrderSection(FilterBand band, double k) {
    const double a0 = 1.0 + k;
    Biquad section;
    section.A1 = (k - 1.0) / a0;
    if (band == FilterBand::LowPass) {
        section.B0 = k / a0;
        section.B1 = k / a0;
    } else {
        section.B0 = 1.0 / a0;
        section.B1 = -1.0 / a0;
    }
    return section;
}

// Sections applied sample by sample through a cascade of at most `Width`
// sections; longer cascades run in several passes.
constexpr std::size_t Width = 8;

template <int Step>
void RunCascade(const Biquad* sections, std::size_t sectionCount, double* series,
                std::size_t count) {
    double s1[Width] = {};
    double s2[Width] = {};
    for (std::size_t i = 0; i < count; ++i) {
        double* x = Step > 0 ? series + i : series + (count - 1 - i);
        double value = *x;
        for (std::size_t j = 0; j < sectionCount; ++j) {
            const Biquad& s = sections[j];
            const double y = s.B0 * value + s1[j];
            s1[j] = s.B1 * value - s.A1 * y + s2[j];
            s2[j] = s.B2 * value - s.A2 * y;
            value = y;
        }
        *x = value;
    }
}

template <int Step>
void RunAll(const std::vector<Biquad>& sections, double* series, std::size_t count) {
    for (std::size_t first = 0; first < sections.size(); first += Width) {
        const std::size_t n = sections.size() - first < Width ? sections.size() - first : Width;
        RunCascade<Step>(sections.data() + first, n, series, count);
    }
}

} // namespace

std::vector<Biquad> DesignButterworth(FilterBand band, int order, double corner, double dt) {
    const double k = std::tan(std::numbers::pi * corner * dt);
    std::vector<Biquad> sections;
    for (int pair = 0; pair < order / 2; ++pair) {
        // Poles of the prototype at angle pi/2 + pi (2 pair + 1) / (2 order):
        // the section's s-coefficient is -2 cos of it.
        const double q = 2.0 * std::sin(std::numbers::pi * (2.0 * pair + 1.0) / (2.0 * order));
        sections.push_back(SecondOrderSection(band, q, k));
    }
    if (order % 2 == 1) {
        sections.push_back(FirstOrderSection(band, k));
    }
    return sections;
}

double ButterworthPowerGain(FilterBand band, int order, double corner, double dt, double f) {
    const double ratio =
        std::tan(std::numbers::pi * f * dt) / std::tan(std::numbers::pi * corner * dt);
    if (ratio == 0.0) {
        return band == FilterBand::LowPass ? 1.0 : 0.0;
    }
    const double r = band == FilterBand::LowPass ? ratio : 1.0 / ratio;
    return 1.0 / (1.0 + std::pow(r, 2.0 * order));
}

void RunSections(const std::vector<Biquad>& sections, double* series, std::size_t count) {
    RunAll<1>(sections, series, count);
}

void RunSections(const std::vector<Biquad>& sections, std::vector<double>& series) {
    RunSections(sections, series.data(), series.size());
}

void RunSectionsBackward(const std::vector<Biquad>& sections, double* series, std::size_t count) {
    RunAll<-1>(sections, series, count);
}
