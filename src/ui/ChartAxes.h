#pragma once

class QAbstractAxis;
class QAction;
class QChart;
class QChartView;
class QLogValueAxis;
class QValueAxis;

// Axis helpers shared by the time-history plots and the spectra chart.

// A linear axis whose tick labels the program writes: a QCategoryAxis with its
// labels on the values, ticks at whole multiples k x step of a readable step
// (1, 2, 2.5 or 5 times a power of ten, for about `intervals` intervals over
// the range shown), each written from k x step with decimalSeparator. Qt's
// own ticks add the step up from the first one, so a tick at zero can read
// "-2.77556e-17" and the last tick can go missing; these cannot. The ticks
// follow every change of range (a fit, a zoom).
QValueAxis* NewLinearAxis(char decimalSeparator, int intervals);

// The ticks NewLinearAxis shows for min .. max: k x step for every whole k
// with the tick inside the range (bounds included, up to rounding), each
// labelled by FormatTickLabel.
struct AxisTicks {
    double step = 1.0;
    long long first = 0; // k of the first tick
    long long last = -1; // k of the last tick (last < first: none)
};
AxisTicks ReadableTicks(double min, double max, int intervals);

// Scales the axis to low .. high widened to whole multiples of a readable tick
// step (1, 2, 2.5 or 5 times a power of ten, chosen for about `intervals`
// intervals), with ticks at the multiples of that step (0 among them). A
// single value gets a span around it; a non-finite bound leaves the axis as it is.
void FitAxis(QValueAxis& axis, double low, double high, int intervals);

// Scales a logarithmic axis to low .. high widened to whole decades (at least
// one), so that the axis shows a label at every power of ten. Needs 0 < low;
// otherwise, or with a non-finite bound, the axis is left as it is.
void FitLogAxis(QLogValueAxis& axis, double low, double high);

// The current range of a value axis, linear or logarithmic; 0 .. 0 for any
// other kind of axis.
struct AxisBounds {
    double min = 0.0;
    double max = 0.0;
};
AxisBounds Bounds(const QAbstractAxis& axis);

// Axis labels with the given decimal separator and no thousands separator: the
// system locale when its decimal point is that character, else the C locale.
// The axes need a label format with a precision ("%.6g"): localized labels
// written with a bare "%g" come out empty.
void UseDecimalSeparator(QChart& chart, char decimalSeparator);

// Zoom by dragging a rectangle over the chart, and "Reset Zoom" among the
// view's actions (its context menu), which gives back the ranges of before
// the first zoom. The right button only opens that menu (a chart view would
// otherwise zoom out on it). Whoever redraws the chart with new data calls
// its zoomReset() first, so that a reset never returns to an old record's
// ranges. Returns the action.
QAction* EnableZoom(QChartView& view);
