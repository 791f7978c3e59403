/*
 * Shows a time-history record as three stacked charts (acceleration, velocity and displacement),
 * each with an uncorrected line, a corrected line and three marks. PlotRecord turns each of the
 * record's series into full-resolution point lists kept in the chart's Plot, places the marks,
 * resets the zoom, fits the axes and then draws the lines. DrawLines thins those stored points to
 * at most four per pixel column of the current time range. It runs again whenever the plot area or
 * the time axis changes, so zooming brings back detail. Each value-axis change realigns the left
 * edges of the three plot areas through their margins.
 */
#include "ui/TimeHistoryPlots.h"

#include "record/Timeserie.h"
#include "ui/ChartAxes.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QScatterSeries>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <array>
#include <cmath>

namespace {
const QColor UncorrectedColor(255, 127, 255);
const QColor CorrectedColor(128, 128, 128);
// The marks' colours in the order PlaceMarks sets them: first sample, maximum, minimum.
const QColor FirstMarkColor(255, 0, 0);
const QColor MaxMarkColor(0, 255, 0);
const QColor MinMarkColor(255, 255, 0);
constexpr qreal MarkSize = 9.0;       // px
// With 2048 columns, a line is only thinned when it has more than 8192 samples.
constexpr int FallbackColumns = 2048; // px, while the plot area has no size yet
constexpr int LeftMargin = 2;         // px, of the chart whose labels are widest
constexpr int TimeIntervals = 10;     // about this many tick steps along the time axis
constexpr int ValueIntervals = 4;     // the charts are short: few steps up the value axis

// Titles and labels small enough for a chart a third of the area high.
void UseCompactFonts(QValueAxis& axis) {
    QFont title = axis.titleFont();
    title.setPointSizeF(7.5);
    axis.setTitleFont(title);
    QFont labels = axis.labelsFont();
    labels.setPointSizeF(7.0);
    axis.setLabelsFont(labels);
}

// The points (i * dt, values[i]); x as a product so that long records do not
// drift as a running sum would.
QList<QPointF> Points(const DOUBLEVECTOR& values, double dt) {
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        points.append(QPointF(static_cast<double>(i) * dt, values[i]));
    }
    return points;
}

// First sample, first maximum, first minimum of the line.
void PlaceMarks(QScatterSeries& marks, const QList<QPointF>& line) {
    // An empty line leaves the marks as they were.
    if (line.isEmpty()) {
        return;
    }
    qsizetype maxIndex = 0;
    qsizetype minIndex = 0;
    // The strict comparisons keep the first of equal extremes: for the y values 1, 3, 3 the
    // maximum is index 1.
    for (qsizetype i = 1; i < line.size(); ++i) {
        if (line[i].y() > line[maxIndex].y()) {
            maxIndex = i;
        }
        if (line[i].y() < line[minIndex].y()) {
            minIndex = i;
        }
    }
    // Point configurations 0..2 follow this order. A one-point line gives three marks on the same
    // point.
    marks.replace(QList<QPointF>{line.front(), line[maxIndex], line[minIndex]});
    const QColor colors[3] = {FirstMarkColor, MaxMarkColor, MinMarkColor};
    for (int i = 0; i < 3; ++i) {
        marks.setPointConfiguration(i, QXYSeries::PointConfiguration::Color, colors[i]);
    }
}

// The samples of each pixel column reduced to its first, smallest, largest and
// last one, in sample order; all points when there are at most four per column.
// x ascends, so the samples of one column are consecutive.
QList<QPointF> Thin(const QList<QPointF>& points, double xLow, double xHigh, int columns) {
    // For example, with 500 columns a line of 2000 points or fewer is returned unchanged. The
    // negated test also returns everything for an empty or inverted range and for NaN bounds.
    if (points.size() <= 4 * static_cast<qsizetype>(columns) || !(xLow < xHigh)) {
        return points;
    }
    // Columns per unit of x: for the range 0..20 s and 500 columns that is 25, so a point at 0.13
    // s falls in column floor(3.25) = 3. Points outside the range get columns below 0 or at or
    // above `columns`, and are grouped the same way rather than dropped.
    const double scale = columns / (xHigh - xLow);
    const auto column = [&](qsizetype i) { return std::floor((points[i].x() - xLow) * scale); };
    QList<QPointF> thinned;
    thinned.reserve(4 * static_cast<qsizetype>(columns) + 8);
    qsizetype start = 0;
    while (start < points.size()) {
        const double current = column(start);
        qsizetype low = start;
        qsizetype high = start;
        qsizetype end = start + 1;
        // Extends the group while the samples share a column, which holds only because x ascends.
        for (; end < points.size() && column(end) == current; ++end) {
            if (points[end].y() < points[low].y()) {
                low = end;
            }
            if (points[end].y() > points[high].y()) {
                high = end;
            }
        }
        // Sorting puts the kept samples back in sample order so the line never runs backwards.
        // Skipping equal neighbours removes repeats: for samples 10..14 with the maximum at 10 and
        // the minimum at 12, {10, 12, 10, 14} becomes 10, 12, 14. A column with one sample yields
        // one point.
        std::array<qsizetype, 4> kept{start, low, high, end - 1};
        std::sort(kept.begin(), kept.end());
        for (std::size_t k = 0; k < kept.size(); ++k) {
            if (k == 0 || kept[k] != kept[k - 1]) {
                thinned.append(points[kept[k]]);
            }
        }
        start = end;
    }
    return thinned;
}

} // namespace

TimeHistoryPlots::TimeHistoryPlots(char decimalSeparator, QWidget* parent)
    : QWidget(parent), separator(decimalSeparator) {
    // The last argument is the grey level the background fades to at the bottom.
    plots[AccelerationChart] = CreatePlot(QStringLiteral("Acceleration[g]"), QStringLiteral("Acc"),
                                          QStringLiteral("UncorrectedAcc"), 226);
    plots[VelocityChart] = CreatePlot(QStringLiteral("Velocity [cm/sec]"), QStringLiteral("Vel"),
                                      QStringLiteral("UncorrectedVel"), 230);
    plots[DisplacementChart] =
        CreatePlot(QStringLiteral("Displacement [cm]"), QStringLiteral("Vel"),
                   QStringLiteral("UncorrectedVel"), 230);
    plots[AccelerationChart].view->setObjectName(QStringLiteral("AccelerationChart"));
    plots[VelocityChart].view->setObjectName(QStringLiteral("VelocityChart"));
    plots[DisplacementChart].view->setObjectName(QStringLiteral("DisplacementChart"));

    // The acceleration chart sits alone in the outer splitter, and the inner splitter holds
    // velocity above displacement. PlaceSplitters sizes the two levels separately.
    inner = new QSplitter(Qt::Vertical);
    inner->addWidget(plots[VelocityChart].view);
    inner->addWidget(plots[DisplacementChart].view);
    outer = new QSplitter(Qt::Vertical);
    outer->addWidget(plots[AccelerationChart].view);
    outer->addWidget(inner);
    // Together with each view's minimum height of 60, this means no chart can be dragged down to
    // nothing.
    for (QSplitter* splitter : {outer, inner}) {
        splitter->setChildrenCollapsible(false);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer);

    // The plot area's width sets the thinning's column count, so a resize redraws the lines.
    // `chart` is captured by value for each connection.
    for (std::size_t chart = 0; chart < plots.size(); ++chart) {
        connect(plots[chart].view->chart(), &QChart::plotAreaChanged, this,
                [this, chart] { DrawLines(plots[chart]); });
        // After the axis has labelled its new ticks (connected before this).
        connect(plots[chart].value, &QValueAxis::rangeChanged, this, [this] { AlignPlotAreas(); });
        // A zoom thins the samples again for the narrower time range.
        connect(plots[chart].time, &QValueAxis::rangeChanged, this,
                [this, chart] { DrawLines(plots[chart]); });
    }
}

TimeHistoryPlots::Plot TimeHistoryPlots::CreatePlot(const QString& valueTitle,
                                                    const QString& lineTitle,
                                                    const QString& correctedTitle,
                                                    int backgroundEnd) {
    Plot plot;
    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    // LeftMargin is the base that AlignPlotAreas adds each chart's extra left margin to.
    chart->setMargins(QMargins(LeftMargin, 2, 8, 0));
    chart->layout()->setContentsMargins(0, 0, 0,
                                        0); // the charts are short: every pixel to the plot
    // In ObjectBoundingMode, 0..1 spans the chart itself, so it fades from white at the top to the
    // given grey at the bottom whatever the chart's size.
    QLinearGradient background(0.0, 0.0, 0.0, 1.0);
    background.setCoordinateMode(QGradient::ObjectBoundingMode);
    background.setColorAt(0.0, Qt::white);
    background.setColorAt(1.0, QColor(backgroundEnd, backgroundEnd, backgroundEnd));
    chart->setBackgroundBrush(background);
    chart->setBackgroundPen(QPen(QColor(128, 128, 128)));
    UseDecimalSeparator(*chart, separator);

    auto* uncorrected = new QLineSeries();
    uncorrected->setName(lineTitle);
    uncorrected->setPen(QPen(UncorrectedColor, 1.0));
    auto* corrected = new QLineSeries();
    corrected->setName(correctedTitle);
    corrected->setPen(QPen(CorrectedColor, 1.0));
    auto* marks = new QScatterSeries();
    marks->setName(QStringLiteral("Mark"));
    marks->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    marks->setMarkerSize(MarkSize);
    marks->setPen(QPen(Qt::black, 1.0));

    chart->addSeries(uncorrected);
    chart->addSeries(corrected);
    chart->addSeries(marks);

    QValueAxis* time = NewLinearAxis(separator, TimeIntervals);
    time->setTitleText(QStringLiteral("Time [sec]"));
    QValueAxis* value = NewLinearAxis(separator, ValueIntervals);
    value->setTitleText(valueTitle);
    UseCompactFonts(*time);
    UseCompactFonts(*value);
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(value, Qt::AlignLeft);
    // All three series share both axes, so the marks and lines map and zoom together.
    for (QAbstractSeries* series :
         {static_cast<QAbstractSeries*>(uncorrected), static_cast<QAbstractSeries*>(corrected),
          static_cast<QAbstractSeries*>(marks)}) {
        series->attachAxis(time);
        series->attachAxis(value);
    }

    plot.view = new QChartView(chart);
    EnableZoom(*plot.view);
    plot.view->setMinimumHeight(60);
    plot.view->setFrameShape(QFrame::NoFrame);
    plot.uncorrected = uncorrected;
    plot.corrected = corrected;
    plot.marks = marks;
    plot.time = time;
    plot.value = value;
    return plot;
}

void TimeHistoryPlots::ClearTimeHistoryPlots() {
    for (Plot& plot : plots) {
        plot.view->chart()->zoomReset();
        plot.uncorrectedPoints.clear();
        plot.correctedPoints.clear();
        plot.uncorrected->clear();
        plot.corrected->clear();
        // The colours are tied to point indices 0..2, so they are removed along with the points.
        plot.marks->clearPointsConfiguration();
        plot.marks->clear();
        // An emptied chart shows no trace of the record: the axes as at the start.
        plot.time->setRange(0.0, 1.0);
        plot.value->setRange(0.0, 1.0);
    }
}

void TimeHistoryPlots::PlotRecord(const TimeHistory& record) {
    const double dt = record.GetDt();
    const DOUBLEVECTOR* uncorrected[3] = {&record.GetAcceleration(), &record.GetVelocity(),
                                          &record.GetDisplacement()};
    const DOUBLEVECTOR* corrected[3] = {&record.GetCorrectedAcceleration(),
                                        &record.GetCorrectedVelocity(),
                                        &record.GetCorrectedDisplacement()};
    for (int chart = 0; chart < 3; ++chart) {
        Plot& plot = plots[static_cast<std::size_t>(chart)];
        plot.uncorrectedPoints = Points(*uncorrected[chart], dt);
        // An uncorrected record leaves no corrected line from a previous record.
        plot.correctedPoints.clear();
        if (record.IsCorrected()) {
            plot.correctedPoints = Points(*corrected[chart], dt);
        }
        // The marks are placed on the uncorrected samples only.
        PlaceMarks(*plot.marks, plot.uncorrectedPoints);
        // Resetting before fitting keeps an earlier zoom's undo from replacing the new ranges.
        plot.view->chart()->zoomReset();
        // Axes before lines: every change of either redraws the lines.
        FitAxes(plot);
        // Also needed when the fitted ranges equal the old ones and so trigger no redraw.
        DrawLines(plot);
    }
}

// The axes of a chart span the two lines it shows, rounded to readable ticks.
void TimeHistoryPlots::FitAxes(Plot& plot) {
    double xLow = 0.0;
    double xHigh = 0.0;
    double yLow = 0.0;
    double yHigh = 0.0;
    bool any = false;
    // An empty corrected list adds nothing, so the ranges then come from the uncorrected line
    // alone.
    for (const QList<QPointF>* points : {&plot.uncorrectedPoints, &plot.correctedPoints}) {
        for (const QPointF& point : *points) {
            if (!any) {
                xLow = xHigh = point.x();
                yLow = yHigh = point.y();
                any = true;
                continue;
            }
            xLow = std::min(xLow, point.x());
            xHigh = std::max(xHigh, point.x());
            yLow = std::min(yLow, point.y());
            yHigh = std::max(yHigh, point.y());
        }
    }
    // Without any point the axes keep their current ranges.
    if (!any) {
        return;
    }
    FitAxis(*plot.time, xLow, xHigh, TimeIntervals);
    FitAxis(*plot.value, yLow, yHigh, ValueIntervals);
}

void TimeHistoryPlots::DrawLines(Plot& plot) {
    const double width = plot.view->chart()->plotArea().width();
    // The width is rounded up, so 612.4 px gives 613 columns. Before the chart is laid out, the
    // width is below 1 and the fallback is used.
    const int columns = width >= 1.0 ? static_cast<int>(std::ceil(width)) : FallbackColumns;
    // The time axis's current range, zoomed or not, decides which samples share a column.
    const double xLow = plot.time->min();
    const double xHigh = plot.time->max();
    plot.uncorrected->replace(Thin(plot.uncorrectedPoints, xLow, xHigh, columns));
    plot.corrected->replace(Thin(plot.correctedPoints, xLow, xHigh, columns));
}

void TimeHistoryPlots::AlignPlotAreas() {
    // The width of each chart's widest value label: the chart with the widest
    // sets the plot areas' common left edge, the others get a wider margin.
    // (Measured from the labels, not from the plot areas, which the charts lay
    // out later.)
    std::array<double, 3> needs{};
    double widest = 0.0;
    for (std::size_t chart = 0; chart < plots.size(); ++chart) {
        // Nothing is changed unless every value axis is a QCategoryAxis, whose category labels are
        // the ones measured.
        auto* axis = qobject_cast<QCategoryAxis*>(plots[chart].value);
        if (axis == nullptr) {
            return;
        }
        const QFontMetricsF metrics(axis->labelsFont());
        for (const QString& label : axis->categoriesLabels()) {
            needs[chart] = std::max(needs[chart], metrics.horizontalAdvance(label));
        }
        widest = std::max(widest, needs[chart]);
    }
    for (std::size_t chart = 0; chart < plots.size(); ++chart) {
        QChart* plot = plots[chart].view->chart();
        QMargins margins = plot->margins();
        // If the widest labels need 30 px and this chart's need 18 px, its left margin is 2 + 12 =
        // 14.
        const int left = LeftMargin + static_cast<int>(std::lround(widest - needs[chart]));
        // Margins are set only on a change, since a new margin moves the plot area and that
        // redraws the lines.
        if (margins.left() != left) {
            margins.setLeft(left);
            plot->setMargins(margins);
        }
    }
}

// Uses the outer splitter's current height, so the proportions come out right only once the widget
// has been laid out. For a height of 600 and 5 px handles: the top chart gets 204, 391 is left
// below, and the inner splitter gets 196 and 190. The max(…, 0) keeps sizes from going negative on
// very small heights.
void TimeHistoryPlots::PlaceSplitters() {
    const int height = outer->height();
    const int outerHandle = outer->handleWidth();
    const int first = static_cast<int>(std::lround(0.34 * height));
    const int below = std::max(height - first - outerHandle, 0);
    outer->setSizes({first, below});
    const int innerHandle = inner->handleWidth();
    const int second = static_cast<int>(std::lround(0.5 * below));
    inner->setSizes({second, std::max(below - second - innerHandle, 0)});
}

QChartView* TimeHistoryPlots::ChartView(int chart) const {
    // A chart index outside 0..2 gives nullptr, as do the other accessors here.
    return chart >= 0 && chart < 3 ? plots[static_cast<std::size_t>(chart)].view : nullptr;
}

QChart* TimeHistoryPlots::Chart(int chart) const {
    QChartView* view = ChartView(chart);
    return view != nullptr ? view->chart() : nullptr;
}

QXYSeries* TimeHistoryPlots::Series(int chart, int index) const {
    if (chart < 0 || chart >= 3) {
        return nullptr;
    }
    const Plot& plot = plots[static_cast<std::size_t>(chart)];
    switch (index) {
    case UncorrectedLine:
        return plot.uncorrected;
    case CorrectedLine:
        return plot.corrected;
    case Marks:
        return plot.marks;
    default:
        return nullptr;
    }
}

const QList<QPointF>& TimeHistoryPlots::Samples(int chart, int index) const {
    // Invalid arguments get this static empty list, so the returned reference is always valid. A
    // reference to a chart's list shows whatever the next PlotRecord or ClearTimeHistoryPlots
    // stores in it.
    static const QList<QPointF> none;
    if (chart < 0 || chart >= 3) {
        return none;
    }
    const Plot& plot = plots[static_cast<std::size_t>(chart)];
    // These are the full, unthinned samples, not the points the series currently draw.
    return index == UncorrectedLine ? plot.uncorrectedPoints
           : index == CorrectedLine ? plot.correctedPoints
                                    : none;
}

QValueAxis* TimeHistoryPlots::TimeAxis(int chart) const {
    return chart >= 0 && chart < 3 ? plots[static_cast<std::size_t>(chart)].time : nullptr;
}

QValueAxis* TimeHistoryPlots::ValueAxis(int chart) const {
    return chart >= 0 && chart < 3 ? plots[static_cast<std::size_t>(chart)].value : nullptr;
}
