/*
 * Draws Fourier amplitude curves on two log axes. AddCurve appends series in order, and ShowCurves
 * fills them by that position from one shared frequency vector. ClearCurves empties the curves and
 * restores the default ranges, which ShowCurves keeps when nothing positive is drawn.
 */
#include "ui/FourierChart.h"

#include <QChart>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {

// At most this many points of a curve are drawn.
constexpr std::size_t MaxDrawnPoints = 4000;

} // namespace

FourierChart::FourierChart(const QString& title, const char* objectName, QWidget* parent)
    : QChartView(new QChart, parent) {
    setObjectName(QString::fromLatin1(objectName));
    setRenderHint(QPainter::Antialiasing);
    QChart* fourier = chart();
    fourier->setTitle(title);
    fourier->legend()->setAlignment(Qt::AlignBottom);
    fourier->setMargins(QMargins(2, 2, 2, 2));
    Frequency = new QLogValueAxis(fourier);
    Frequency->setTitleText(QStringLiteral("Frequency (Hz)"));
    Frequency->setLabelFormat(QStringLiteral("%.6g"));
    Frequency->setMinorTickCount(8);
    Amplitude = new QLogValueAxis(fourier);
    Amplitude->setTitleText(QStringLiteral("cm/sec"));
    Amplitude->setLabelFormat(QStringLiteral("%.6g"));
    fourier->addAxis(Frequency, Qt::AlignBottom);
    fourier->addAxis(Amplitude, Qt::AlignLeft);
    // Curves is still empty here, so this call only sets the starting ranges.
    ClearCurves();
}

QLineSeries* FourierChart::AddCurve(const QString& name, const QPen& pen) {
    auto* series = new QLineSeries(chart());
    series->setName(name);
    series->setPen(pen);
    chart()->addSeries(series);
    series->attachAxis(Frequency);
    series->attachAxis(Amplitude);
    // The position in Curves is the index of the values entry that ShowCurves draws on this curve.
    Curves.push_back(series);
    return series;
}

void FourierChart::ShowCurves(const DOUBLEVECTOR& frequencies,
                              const std::vector<const DOUBLEVECTOR*>& values) {
    ClearCurves();
    const std::size_t bins = frequencies.size();
    if (bins == 0) {
        return;
    }
    // The step is the bin count divided by 4000, rounded up. For example, 10000 bins give a step
    // of 3 and 3334 points, and the last bin is drawn only when the step lands on it.
    const std::size_t stride =
        std::max<std::size_t>(1, (bins + MaxDrawnPoints - 1) / MaxDrawnPoints);
    double low = 0;
    double high = 0;
    for (std::size_t c = 0; c < Curves.size() && c < values.size(); ++c) {
        if (values[c] == nullptr) {
            continue;
        }
        const DOUBLEVECTOR& curve = *values[c];
        QList<QPointF> points;
        for (std::size_t k = 0; k < bins; k += stride) {
            const double value = k < curve.size() ? curve[k] : 0.0;
            if (value > 0) {
                points.append(QPointF(frequencies[k], value));
                // low stays 0 until the first positive value. Both bounds cover every curve drawn.
                low = low > 0 ? std::min(low, value) : value;
                high = std::max(high, value);
            }
        }
        Curves[c]->replace(points);
    }
    // Ranges widen to whole decades, taking the first and last frequency as the lowest and
    // highest. For example, 0.05 .. 50 Hz becomes 0.01 .. 100, and amplitudes 0.003 .. 42 become
    // 0.001 .. 100.
    if (high > 0 && frequencies.front() > 0) {
        Frequency->setRange(std::pow(10, std::floor(std::log10(frequencies.front()))),
                            std::pow(10, std::ceil(std::log10(frequencies.back()))));
        Amplitude->setRange(std::pow(10, std::floor(std::log10(low))),
                            std::pow(10, std::ceil(std::log10(high))));
    }
}

void FourierChart::ClearCurves() {
    for (QLineSeries* series : Curves) {
        series->clear();
    }
    Frequency->setRange(0.1, 100);
    Amplitude->setRange(0.01, 100);
}
