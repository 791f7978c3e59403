#include "ui/ChartAxes.h"

#include <QChart>
#include <QLocale>
#include <QLogValueAxis>
#include <QValueAxis>

#include <cmath>

void FitAxis(QValueAxis& axis, double low, double high, int intervals) {
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return;
    }
    if (!(low < high)) {
        const double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.1;
        low -= pad;
        high += pad;
    }
    const double raw = (high - low) / (intervals > 0 ? intervals : 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10.0 * magnitude;
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * magnitude >= raw) {
            step = factor * magnitude;
            break;
        }
    }
    // The small allowance keeps a bound that is already a multiple (up to
    // rounding of the division) from growing by a whole step.
    constexpr double allowance = 1e-9;
    const double first = std::floor(low / step + allowance) * step;
    const double last = std::ceil(high / step - allowance) * step;
    axis.setTickType(QValueAxis::TicksDynamic);
    axis.setTickAnchor(0.0);
    axis.setTickInterval(step);
    axis.setRange(first, last);
}

void FitLogAxis(QLogValueAxis& axis, double low, double high) {
    if (!std::isfinite(low) || !std::isfinite(high) || !(low > 0.0) || high < low) {
        return;
    }
    // The allowance keeps a bound that is a power of ten (up to the rounding of
    // log10) from growing by a whole decade.
    constexpr double allowance = 1e-9;
    const double first = std::floor(std::log10(low) + allowance);
    double last = std::ceil(std::log10(high) - allowance);
    if (last <= first) {
        last = first + 1.0;
    }
    // The axis draws no label at a lower end that lies exactly on its first
    // decade (its tick falls a rounding outside), so the range starts a hair
    // below it.
    constexpr double belowFirstDecade = 1.0 - 1e-7;
    axis.setRange(std::pow(10.0, first) * belowFirstDecade, std::pow(10.0, last));
}

AxisBounds Bounds(const QAbstractAxis& axis) {
    if (const auto* linear = qobject_cast<const QValueAxis*>(&axis)) {
        return {linear->min(), linear->max()};
    }
    if (const auto* logarithmic = qobject_cast<const QLogValueAxis*>(&axis)) {
        return {logarithmic->min(), logarithmic->max()};
    }
    return {};
}

void UseDecimalSeparator(QChart& chart, char decimalSeparator) {
    QLocale locale = QLocale::system();
    if (locale.decimalPoint() != QString(QChar::fromLatin1(decimalSeparator))) {
        locale = QLocale::c();
    }
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    chart.setLocale(locale);
    chart.setLocalizeNumbers(true);
}
