#include "ui/ChartAxes.h"

#include "text/NumberText.h"

#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QValueAxis>

#include <cmath>

namespace {
// The small allowance keeps a bound that is already a multiple of the step (up
// to the rounding of the division) from growing, or losing, a whole step.
constexpr double Allowance = 1e-9;

// The readable step (1, 2, 2.5 or 5 times a power of ten) at or above raw > 0.
double ReadableStep(double raw) {
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * magnitude >= raw) {
            return factor * magnitude;
        }
    }
    return 10.0 * magnitude;
}

AxisTicks TicksOf(double min, double max, double step) {
    AxisTicks ticks;
    // Beyond this many steps from zero a tick's k no longer fits, nor would
    // its label be readable: no ticks then.
    constexpr double farthest = 1e15;
    if (!(std::fabs(min / step) < farthest && std::fabs(max / step) < farthest)) {
        return ticks;
    }
    ticks.step = step;
    ticks.first = static_cast<long long>(std::ceil(min / step - Allowance));
    ticks.last = static_cast<long long>(std::floor(max / step + Allowance));
    return ticks;
}

// The step FitAxis chose for the range it set, kept on the axis so that the
// ticks fall on the fitted range's ends.
constexpr const char* FittedStep = "vorsenFittedStep";

void LabelTicks(QCategoryAxis& axis, char decimalSeparator, int intervals) {
    AxisTicks ticks = ReadableTicks(axis.min(), axis.max(), intervals);
    bool known = false;
    const double fitted = axis.property(FittedStep).toDouble(&known);
    const double count = (axis.max() - axis.min()) / fitted;
    if (known && fitted > 0.0 && count >= 0.5 * intervals && count <= 2.0 * intervals) {
        ticks = TicksOf(axis.min(), axis.max(), ReadableStep(fitted));
    }
    for (const QString& label : axis.categoriesLabels()) {
        axis.remove(label);
    }
    axis.setStartValue(static_cast<double>(ticks.first - 1) * ticks.step);
    for (long long k = ticks.first; k <= ticks.last; ++k) {
        const double value = static_cast<double>(k) * ticks.step;
        axis.append(QString::fromStdString(FormatTickLabel(value, ticks.step, decimalSeparator)),
                    value);
    }
}
// Keeps the right button's press and release from the chart view, which
// zooms out on them when a rubber band is set; the context menu still opens.
class RightButtonFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
            type == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

AxisTicks ReadableTicks(double min, double max, int intervals) {
    if (!std::isfinite(min) || !std::isfinite(max) || !(min < max)) {
        return {};
    }
    return TicksOf(min, max, ReadableStep((max - min) / (intervals > 0 ? intervals : 1)));
}

QValueAxis* NewLinearAxis(char decimalSeparator, int intervals) {
    auto* axis = new QCategoryAxis();
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    QObject::connect(axis, &QValueAxis::rangeChanged, axis, [axis, decimalSeparator, intervals] {
        LabelTicks(*axis, decimalSeparator, intervals);
    });
    axis->setRange(0.0, 1.0);
    LabelTicks(*axis, decimalSeparator, intervals);
    return axis;
}

void FitAxis(QValueAxis& axis, double low, double high, int intervals) {
    if (!std::isfinite(low) || !std::isfinite(high)) {
        return;
    }
    if (!(low < high)) {
        const double pad = low == 0.0 ? 1.0 : std::fabs(low) * 0.1;
        low -= pad;
        high += pad;
    }
    const double step = ReadableStep((high - low) / (intervals > 0 ? intervals : 1));
    const double first = std::floor(low / step + Allowance) * step;
    const double last = std::ceil(high / step - Allowance) * step;
    if (qobject_cast<QCategoryAxis*>(&axis) == nullptr) {
        axis.setTickType(QValueAxis::TicksDynamic);
        axis.setTickAnchor(0.0);
        axis.setTickInterval(step);
    } else {
        axis.setProperty(FittedStep, step);
    }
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

QAction* EnableZoom(QChartView& view) {
    view.setRubberBand(QChartView::RectangleRubberBand);
    view.viewport()->installEventFilter(new RightButtonFilter(&view));
    auto* reset = new QAction(QStringLiteral("Reset Zoom"), &view);
    reset->setObjectName(QStringLiteral("actResetZoom"));
    view.addAction(reset);
    view.setContextMenuPolicy(Qt::ActionsContextMenu);
    QObject::connect(reset, &QAction::triggered, &view, [&view] { view.chart()->zoomReset(); });
    return reset;
}
