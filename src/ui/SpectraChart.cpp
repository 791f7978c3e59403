/*
 * Draws response spectra on one Qt chart, either from a SpectraStore or from a compared suite of
 * records. Combo boxes choose the abscissa, the plotted quantity and a linear or logarithmic scale
 * for each axis. The constant tables XChoices, YChoices and ScaleChoices map each combo index to
 * titles, data sources and axis behaviour, so the list orders must match the table orders. Every
 * change goes through Redraw, which clears all series and calls DrawSpectraChart. That draws the
 * analysis curves with their RotD companions, or the records with their statistics, then the
 * optional target, and fits both axes to the Extent of the drawn points. In the tripartite view it
 * then redraws the diagonal grid lines and their labels. Changing a scale replaces the axis object
 * itself, so every series is reattached to the new one.
 */
#include "ui/SpectraChart.h"

#include "spectra/CircularFrequency.h"
#include "spectra/SpectraStore.h"
#include "spectra/SuiteSpectra.h"
#include "spectra/Tripartite.h"
#include "text/NumberText.h"
#include "ui/ChartAxes.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// The X axis choices of cbb5, in list order: item, bottom axis title, the first
// index drawn (the period 0 has no finite frequency, so "Frequency" starts at
// 1), where curve u takes its X values, and whether the RotD curves can be
// drawn against it (not against the elastic displacement of one component).
struct XChoice {
    const char* item;
    const char* title;
    std::size_t first;
    // Takes the curve index because the Displacement choice uses each damping ratio's own
    // displacement curve as abscissa, while Period and Frequency share one grid.
    const DOUBLEVECTOR& (*values)(const SpectraStore& store, std::size_t curve);
    bool rotd;
};
// The position in this table is cbb5's index, and other code tests cbb5 index 1 for frequency and
// 2 for displacement directly, so reordering breaks those tests.
const XChoice XChoices[] = {
    {"Period", "Period [sec]", 0,
     [](const SpectraStore& s, std::size_t) -> const DOUBLEVECTOR& { return s.CurvePeriods(); },
     true},
    {"Frequency", "Frequency [HZ]", 1,
     [](const SpectraStore& s, std::size_t) -> const DOUBLEVECTOR& { return s.CurveFrequencies(); },
     true},
    {"Displacement", "Displacement [cm]", 0,
     [](const SpectraStore& s, std::size_t u) -> const DOUBLEVECTOR& {
         return s.DisplacementCurves[u];
     },
     false},
};
constexpr int XChoiceCount = static_cast<int>(std::size(XChoices));

// The Y axis choices of cbb7, in list order: item, left axis title, the curves,
// and the RotD50 and RotD100 curves of the same quantity (none for SV, SA, PSV).
using RotDTable = std::vector<DOUBLEVECTOR> RotDCurves::*;
struct YChoice {
    const char* item;
    const char* title;
    SpectrumQuantity quantity;
    // Pointers to members of RotDCurves, applied to store.RotD in DrawAnalysis; null means the
    // quantity has no RotD curves and none are drawn.
    RotDTable rotd50;
    RotDTable rotd100;
};
// Positions must agree with DisplacementItem (0), PseudoVelocityItem (3) and
// PseudoAccelerationItem (4) declared below, which DrawTarget and SetTripartite use as cbb7
// indexes.
const YChoice YChoices[] = {
    {"Displacement", "Response Displacement [cm]", SpectrumQuantity::Displacement,
     &RotDCurves::RotD50SD, &RotDCurves::RotD100SD},
    {"Velocity", "Response Velocity [cm/sec]", SpectrumQuantity::Velocity, nullptr, nullptr},
    {"Acceleration", "Response Acceleration [g]", SpectrumQuantity::Acceleration, nullptr, nullptr},
    {"Pseudo-Velocity", "Pseudo-Velocity [cm/sec]", SpectrumQuantity::PseudoVelocity, nullptr,
     nullptr},
    {"Pseudo-Acceleration", "Pseudo-Acceleration [g]", SpectrumQuantity::PseudoAcceleration,
     &RotDCurves::RotD50PSA, &RotDCurves::RotD100PSA},
};
constexpr int YChoiceCount = static_cast<int>(std::size(YChoices));

// The axis scales, in the order of SpectraChart::Scale and of the scale lists:
// item, a new axis of that scale, which values it can show, how it fits a
// range of shown values, and its range when the chart is empty.
struct ScaleChoice {
    const char* item;
    // The logarithmic entry ignores the separator and labels with a fixed printf-style format.
    QAbstractAxis* (*make)(char decimalSeparator);
    bool (*shows)(double value);
    void (*fit)(QAbstractAxis& axis, double low, double high);
    void (*empty)(QAbstractAxis& axis);
};
// Order must match SpectraChart::Scale, since ScaleOf indexes this array by the enum value and the
// scale lists' indexes are cast straight to Scale.
const ScaleChoice ScaleChoices[] = {
    {"Linear",
     [](char decimalSeparator) -> QAbstractAxis* { return NewLinearAxis(decimalSeparator, 8); },
     [](double) { return true; },
     [](QAbstractAxis& axis, double low, double high) {
         // The downcast holds only because each axis is made by the same entry whose fit is
         // called: SetScale replaces the axis whenever xScale or yScale changes.
         FitAxis(static_cast<QValueAxis&>(axis), low, high, 8);
     },
     [](QAbstractAxis& axis) { FitAxis(static_cast<QValueAxis&>(axis), 0.0, 1.0, 5); }},
    {"Logarithmic",
     [](char) -> QAbstractAxis* {
         auto* axis = new QLogValueAxis();
         axis->setBase(10.0);
         // Labels at the decades (0.01, 0.1, 1, 10), grid lines at 2 .. 9 between.
         axis->setLabelFormat(QStringLiteral("%.6g"));
         axis->setMinorTickCount(8);
         axis->setRange(1.0, 10.0);
         return axis;
     },
     [](double value) { return value > 0.0 && std::isfinite(value); },
     [](QAbstractAxis& axis, double low, double high) {
         FitLogAxis(static_cast<QLogValueAxis&>(axis), low, high);
     },
     [](QAbstractAxis& axis) { FitLogAxis(static_cast<QLogValueAxis&>(axis), 1.0, 10.0); }},
};

// Indexes by the enum value; SetScale rejects out-of-range values before any is stored in xScale
// or yScale.
const ScaleChoice& ScaleOf(SpectraChart::Scale scale) {
    return ScaleChoices[static_cast<int>(scale)];
}

// Indexed by damping-ratio curve u; RotDPen uses the same entry, so a ratio's elastic, RotD50 and
// RotD100 curves share a colour.
const char* const SeriesColors[SpectraChart::SeriesCount] = {"#E007FE", "#FF1428", "#FF8C00",
                                                             "#FFFF00", "#00FF00", "#00FFFF",
                                                             "#00BFFF", "#0000FF", "#0A9BC8"};
constexpr qreal SeriesWidth = 2.0; // px

// The records of a comparison, in turn (ten, none of them the target's red).
const char* const ComparisonColors[] = {"#1F77B4", "#FF7F0E", "#2CA02C", "#E6AB02", "#9467BD",
                                        "#8C564B", "#E377C2", "#7F7F7F", "#BCBD22", "#17BECF"};
// Index of the Pseudo-Velocity entry in YChoices and cbb7, the quantity the tripartite view plots.
constexpr int PseudoVelocityItem = 3;
// A series whose legend marker stays hidden (the second line of mean ± σ,
// the diagonal lines): the legend shows a marker again whenever its series is shown.
constexpr const char* NotInLegend = "vorsenNotInLegend";
constexpr int PseudoAccelerationItem = 4;
constexpr int DisplacementItem = 0;

// A RotD curve: the colour of its damping ratio's elastic curve, RotD50 dashed
// and RotD100 dotted, so that the three curves of a ratio read as one family.
QPen RotDPen(std::size_t curve, SpectraChart::RotDLine which) {
    QPen pen(QColor(QString::fromLatin1(SeriesColors[curve])), SeriesWidth);
    pen.setStyle(which == SpectraChart::RotDLine::RotD50 ? Qt::DashLine : Qt::DotLine);
    return pen;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QComboBox* MakeList(const char* name, const QStringList& items) {
    auto* list = new QComboBox();
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    list->setCurrentIndex(0);
    return list;
}

// Whether value lies in min .. max, bounds included; the small allowance
// absorbs the rounding of a logarithmic axis's mapping at its ends.
bool Within(double value, const AxisBounds& bounds) {
    // Example: bounds 0.01 .. 100 give an allowance of 1e-10, so a mapped 100.0000000001 still
    // counts as inside.
    const double allowance = 1e-12 * std::max(std::fabs(bounds.min), std::fabs(bounds.max));
    return value >= bounds.min - allowance && value <= bounds.max + allowance;
}
} // namespace

// The bounds of the points drawn so far.
struct SpectraChart::Extent {
    bool any = false;
    double xLow = 0.0;
    double xHigh = 0.0;
    double yLow = 0.0;
    double yHigh = 0.0;

    // The first point sets all four bounds and later points only widen them; if nothing is drawn,
    // any stays false and DrawSpectraChart leaves the axes at their empty ranges.
    void Add(double x, double y) {
        if (!any) {
            xLow = xHigh = x;
            yLow = yHigh = y;
            any = true;
            return;
        }
        xLow = std::min(xLow, x);
        xHigh = std::max(xHigh, x);
        yLow = std::min(yLow, y);
        yHigh = std::max(yHigh, y);
    }
};

SpectraChart::SpectraChart(const SpectraStore& store, char decimalSeparator, QWidget* parent)
    : QWidget(parent), store(store), separator(decimalSeparator) {
    QStringList xItems;
    for (const XChoice& choice : XChoices) {
        xItems.append(QString::fromLatin1(choice.item));
    }
    QStringList yItems;
    for (const YChoice& choice : YChoices) {
        yItems.append(QString::fromLatin1(choice.item));
    }
    QStringList scaleItems;
    for (const ScaleChoice& choice : ScaleChoices) {
        scaleItems.append(QString::fromLatin1(choice.item));
    }
    auto* xLabel = new QLabel(QStringLiteral("X-Axis"));
    cbb5 = MakeList("cbb5", xItems);
    cbbXScale = MakeList("cbbXScale", scaleItems);
    auto* yLabel = new QLabel(QStringLiteral("Y-Axis"));
    cbb7 = MakeList("cbb7", yItems);
    cbbYScale = MakeList("cbbYScale", scaleItems);
    // The pointer read-out, rewritten by UpdateReadOut while the mouse moves over the plot.
    lbl2 = new QLabel(QStringLiteral("X : 0      Y : 0"));
    lbl2->setObjectName(QStringLiteral("lbl2"));
    QFont bold = lbl2->font();
    bold.setBold(true);
    lbl2->setFont(bold);
    QPalette magenta = lbl2->palette();
    magenta.setColor(QPalette::WindowText, QColor(255, 0, 255));
    lbl2->setPalette(magenta);

    auto* chart = new QChart();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignRight);
    UseDecimalSeparator(*chart, separator);
    chart->legend()->show();
    // Each axis is made from the current xScale or yScale, so its type agrees with the scale that
    // SetScale later compares against.
    axisX = ScaleOf(xScale).make(separator);
    axisX->setTitleText(QString::fromLatin1(XChoices[0].title));
    axisY = ScaleOf(yScale).make(separator);
    axisY->setTitleText(QString::fromLatin1(YChoices[0].title));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // The elastic series are created once and kept; redraws only clear, hide and refill them, so
    // pointers from Series stay valid.
    for (int u = 0; u < SeriesCount; ++u) {
        auto* line = new QLineSeries();
        line->setPen(QPen(QColor(QString::fromLatin1(SeriesColors[u])), SeriesWidth));
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
        series[static_cast<std::size_t>(u)] = line;
    }
    for (RotDLine which : {RotDLine::RotD50, RotDLine::RotD100}) {
        for (int u = 0; u < SeriesCount; ++u) {
            auto* line = new QLineSeries();
            line->setPen(RotDPen(static_cast<std::size_t>(u), which));
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
            // DrawAnalysis fills rotdSeries[0] with RotD50 and rotdSeries[1] with RotD100, which
            // agrees with this indexing only while RotDLine::RotD50 converts to 0.
            rotdSeries[static_cast<std::size_t>(which)][static_cast<std::size_t>(u)] = line;
        }
    }

    chkTripartite = new QCheckBox(QStringLiteral("Tripartite"));
    chkTripartite->setObjectName(QStringLiteral("chkTripartite"));
    chkCompare = new QCheckBox(QStringLiteral("Checked records at damping"));
    chkCompare->setObjectName(QStringLiteral("chkCompare"));
    edtCompareDamping = new QLineEdit(QStringLiteral("5"));
    edtCompareDamping->setObjectName(QStringLiteral("edtCompareDamping"));
    edtCompareDamping->setMaximumWidth(48);
    btnTarget = new QPushButton(QStringLiteral("Target Spectrum..."));
    btnTarget->setObjectName(QStringLiteral("btnTarget"));

    cht4 = new QChartView(chart);
    cht4->setObjectName(QStringLiteral("cht4"));
    // Entry 0 is the geometric mean, solid and thicker; the σ lines are dashed, and only the
    // PlusSigma one leaves the legend, since DrawComparison names MinusSigma "Mean ± σ" for both.
    for (std::size_t which = 0; which < statistics.size(); ++which) {
        QPen pen(QColor(20, 20, 20), which == 0 ? 3.0 : 1.5);
        pen.setStyle(which == 0 ? Qt::SolidLine : Qt::DashLine);
        statistics[which] = NewSeries(pen, which != static_cast<std::size_t>(Statistic::PlusSigma));
    }
    // NewSeries needs cht4 and both axes, so the statistics and the target are created only after
    // the view exists.
    targetSeries = NewSeries(QPen(QColor(200, 0, 0), 3.0), true);
    // Grid labels are placed in scene coordinates from data values, so they are placed again
    // whenever the plot area moves or resizes.
    connect(chart, &QChart::plotAreaChanged, this, [this] { PlaceGridLabels(); });
    cht4->setMouseTracking(true);
    cht4->viewport()->setMouseTracking(true);
    // Mouse events reach the viewport rather than the view, so the filter and tracking are set on
    // the viewport.
    cht4->viewport()->installEventFilter(this);
    // The diagonal lines are drawn for the ranges shown: again after a zoom.
    connect(EnableZoom(*cht4), &QAction::triggered, this, [this] { DrawGridLines(); });

    auto* row = new QHBoxLayout();
    row->addWidget(xLabel);
    row->addWidget(cbb5);
    row->addWidget(cbbXScale);
    row->addSpacing(16);
    row->addWidget(yLabel);
    row->addWidget(cbb7);
    row->addWidget(cbbYScale);
    row->addSpacing(16);
    row->addWidget(lbl2);
    row->addStretch(1);
    auto* views = new QHBoxLayout();
    views->addWidget(chkTripartite);
    views->addSpacing(16);
    views->addWidget(chkCompare);
    views->addWidget(edtCompareDamping);
    views->addWidget(new QLabel(QStringLiteral("%")));
    views->addSpacing(16);
    views->addWidget(btnTarget);
    views->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(row);
    layout->addLayout(views);
    layout->addWidget(cht4, 1);

    connect(cbb5, &QComboBox::currentIndexChanged, this, &SpectraChart::XAxisChanged);
    connect(cbb7, &QComboBox::currentIndexChanged, this, &SpectraChart::YAxisChanged);
    connect(cbbXScale, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetXScale(static_cast<Scale>(index)); });
    connect(cbbYScale, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetYScale(static_cast<Scale>(index)); });
    connect(chkTripartite, &QCheckBox::toggled, this, &SpectraChart::SetTripartite);

    // Leaves every series empty and hidden and both axes at their empty ranges until the first
    // draw.
    ClearSpectraChart();
}

QLineSeries* SpectraChart::Series(int index) const {
    // Returns null outside 0 .. SeriesCount - 1 instead of indexing past the array.
    return index >= 0 && index < SeriesCount ? series[static_cast<std::size_t>(index)] : nullptr;
}

QLineSeries* SpectraChart::RotDSeries(RotDLine which, int index) const {
    return index >= 0 && index < SeriesCount
               ? rotdSeries[static_cast<std::size_t>(which)][static_cast<std::size_t>(index)]
               : nullptr;
}

// The order is elastic curves, RotD50, RotD100, records, statistics, target, then grid lines;
// ClearSpectraChart and SetScale use it to reach every series they must empty.
std::vector<QLineSeries*> SpectraChart::AllSeries() const {
    std::vector<QLineSeries*> all(series.begin(), series.end());
    for (const auto& pool : rotdSeries) {
        all.insert(all.end(), pool.begin(), pool.end());
    }
    all.insert(all.end(), comparison.begin(), comparison.end());
    all.insert(all.end(), statistics.begin(), statistics.end());
    all.push_back(targetSeries);
    all.insert(all.end(), gridLines.begin(), gridLines.end());
    return all;
}

QLineSeries* SpectraChart::StatisticSeries(Statistic which) const {
    return statistics[static_cast<std::size_t>(which)];
}

QStringList SpectraChart::GridLabels() const {
    QStringList labels;
    for (const GridLabel& label : gridLabels) {
        labels.append(label.item->text());
    }
    return labels;
}

// A new series is attached to the current axes and hidden; only Plot shows it, and its legend
// marker is hidden there when inLegend is false.
QLineSeries* SpectraChart::NewSeries(const QPen& pen, bool inLegend) {
    QChart* chart = cht4->chart();
    auto* line = new QLineSeries();
    line->setPen(pen);
    chart->addSeries(line);
    line->attachAxis(axisX);
    line->attachAxis(axisY);
    line->hide();
    line->setProperty(NotInLegend, !inLegend);
    return line;
}

void SpectraChart::ClearSpectraChart() {
    // Undoes any zoom before the axes are reset to their empty ranges.
    cht4->chart()->zoomReset();
    for (QLineSeries* line : AllSeries()) {
        line->clear();
        line->hide();
    }
    // The label items are deleted and the vector emptied together, so PlaceGridLabels never
    // reaches a deleted item.
    for (GridLabel& label : gridLabels) {
        delete label.item;
    }
    gridLabels.clear();
    ScaleOf(xScale).empty(*axisX);
    ScaleOf(yScale).empty(*axisY);
}

// Reached from code and from the box's toggled signal; the box is synced under a QSignalBlocker so
// that setting it does not call this again.
void SpectraChart::SetTripartite(bool on) {
    if (chkTripartite->isChecked() != on) {
        const QSignalBlocker quiet(chkTripartite);
        chkTripartite->setChecked(on);
    }
    // An unchanged mode returns here, so a repeated call does not overwrite the saved scales with
    // the logarithmic ones.
    if (tripartite == on) {
        return;
    }
    tripartite = on;
    // In the tripartite view the quantity and both scales are locked; only cbb5 stays enabled, and
    // XAxisChanged refuses its Displacement item.
    cbb7->setEnabled(!on);
    cbbXScale->setEnabled(!on);
    cbbYScale->setEnabled(!on);
    if (on) {
        scalesBeforeTripartite[0] = xScale;
        scalesBeforeTripartite[1] = yScale;
        // The blockers keep XAxisChanged and YAxisChanged from running, so the titles those slots
        // would set are set here by hand.
        const QSignalBlocker quietX(cbb5);
        const QSignalBlocker quietY(cbb7);
        // Index 2 is Displacement, which has no tripartite form, so the abscissa falls back to
        // Period.
        if (cbb5->currentIndex() == 2) {
            cbb5->setCurrentIndex(0);
            axisX->setTitleText(QString::fromLatin1(XChoices[0].title));
        }
        cbb7->setCurrentIndex(PseudoVelocityItem);
        axisY->setTitleText(QString::fromLatin1(YChoices[PseudoVelocityItem].title));
        SetScale(Qt::Horizontal, Scale::Logarithmic);
        SetScale(Qt::Vertical, Scale::Logarithmic);
    } else {
        SetScale(Qt::Horizontal, scalesBeforeTripartite[0]);
        SetScale(Qt::Vertical, scalesBeforeTripartite[1]);
    }
    Redraw();
}

// Only the pointer is kept: the suite must stay alive until another one or null is passed, and
// null draws the store's analysis again.
void SpectraChart::SetComparison(const SuiteSpectra* compared, const QStringList& names) {
    suite = compared;
    suiteNames = names;
    Redraw();
}

// firstPeriod and lastPeriod bound the periods that FactorSuffix passes to FitScaleFactor for each
// curve's factor.
void SpectraChart::SetTarget(const std::optional<TargetSpectrum>& shown, double firstPeriod,
                             double lastPeriod) {
    target = shown;
    scaleFirst = firstPeriod;
    scaleLast = lastPeriod;
    Redraw();
}

void SpectraChart::Plot(QLineSeries* line, const std::vector<double>& x,
                        const std::vector<double>& y, std::size_t first, const QString& name,
                        Extent& extent) const {
    const ScaleChoice& xShown = ScaleOf(xScale);
    const ScaleChoice& yShown = ScaleOf(yScale);
    // Points run from index first up to the shorter of x and y, so unequal lengths never read past
    // either vector.
    const std::size_t count = std::min(x.size(), y.size());
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = first; i < count; ++i) {
        // Skipped points are also left out of the extent, so they cannot widen an axis.
        if (!xShown.shows(x[i]) || !yShown.shows(y[i])) {
            continue; // e.g. the period 0 on a logarithmic axis
        }
        points.append(QPointF(x[i], y[i]));
        extent.Add(x[i], y[i]);
    }
    line->replace(points);
    line->setName(name);
    line->show();
    // Showing a series shows its legend marker again, so the marker is hidden after every show.
    if (line->property(NotInLegend).toBool()) {
        for (QLegendMarker* marker : cht4->chart()->legend()->markers(line)) {
            marker->setVisible(false);
        }
    }
}

// Adds one entry to factors per call, the fitted factor or nullopt when the fit fails, in drawing
// order; DrawSpectraChart clears the list first.
QString SpectraChart::FactorSuffix(const std::vector<double>& periods,
                                   const std::vector<double>& psa) {
    if (!target) {
        return {};
    }
    const std::variant<ScaleFit, std::string> fit =
        FitScaleFactor(periods, psa, *target, scaleFirst, scaleLast, separator);
    // The fit yields either a ScaleFit or a message string; on the string the curve simply gets no
    // suffix.
    if (const auto* scale = std::get_if<ScaleFit>(&fit)) {
        factors.emplace_back(scale->Factor);
        return QString::fromUtf8(" \u00D7") + Text(FormatUpTo(scale->Factor, 3, separator));
    }
    factors.emplace_back(std::nullopt);
    return {};
}

// Out-of-range indexes, such as -1 from a list with no selection, return before anything is
// cleared or drawn.
void SpectraChart::DrawSpectraChart(int xAxis, int quantity) {
    if (xAxis < 0 || quantity < 0 || xAxis >= XChoiceCount || quantity >= YChoiceCount) {
        return;
    }
    factors.clear();
    cht4->chart()->zoomReset();
    Extent extent;
    // A suite replaces the analysis curves entirely, while the target is drawn over either.
    if (suite != nullptr) {
        DrawComparison(xAxis, quantity, extent);
    } else {
        DrawAnalysis(xAxis, quantity, extent);
    }
    DrawTarget(xAxis, quantity, extent);
    // If nothing was drawn the axes keep the empty ranges set by ClearSpectraChart.
    if (extent.any) {
        ScaleOf(xScale).fit(*axisX, extent.xLow, extent.xHigh);
        ScaleOf(yScale).fit(*axisY, extent.yLow, extent.yHigh);
    }
    // Grid lines depend on the fitted axis bounds, so they come last.
    DrawGridLines();
}

void SpectraChart::DrawAnalysis(int xAxis, int quantity, Extent& extent) {
    const XChoice& xChoice = XChoices[xAxis];
    // The factor always comes from the PSA curve, whatever quantity is plotted.
    const std::vector<DOUBLEVECTOR>& yCurves = store.Curves(YChoices[quantity].quantity);
    const std::vector<DOUBLEVECTOR>& psa = store.Curves(SpectrumQuantity::PseudoAcceleration);
    const DOUBLEVECTOR& ratios = store.CurveRatios();
    // Example: with 4 damping ratios but only 3 displacement curves, three curves are drawn and
    // series[3] stays hidden.
    const std::size_t curves = std::min({store.DisplacementCurves.size(), yCurves.size(),
                                         ratios.size(), static_cast<std::size_t>(SeriesCount)});
    auto percent = [this, &ratios](std::size_t u) {
        return Text(FormatUpTo(ratios[u] * 100.0, 3, separator)) + QStringLiteral("%");
    };
    for (std::size_t u = 0; u < curves; ++u) {
        const QString factor =
            u < psa.size() ? FactorSuffix(store.CurvePeriods(), psa[u]) : QString();
        Plot(series[u], xChoice.values(store, u), yCurves[u], xChoice.first,
             QStringLiteral("Damp. ") + percent(u) + factor, extent);
    }
    const YChoice& yChoice = YChoices[quantity];
    // RotD curves are drawn only against Period or Frequency and only for SD and PSA, the
    // quantities with RotD tables.
    if (xChoice.rotd && yChoice.rotd50 != nullptr) {
        const std::vector<DOUBLEVECTOR>& rotd50 = store.RotD.*yChoice.rotd50;
        const std::vector<DOUBLEVECTOR>& rotd100 = store.RotD.*yChoice.rotd100;
        const std::size_t rotdCurves = std::min(
            {rotd50.size(), rotd100.size(), ratios.size(), static_cast<std::size_t>(SeriesCount)});
        for (std::size_t u = 0; u < rotdCurves; ++u) {
            // A RotD curve uses the same abscissa as elastic curve u, so both are drawn on one
            // grid.
            const DOUBLEVECTOR& x = xChoice.values(store, u);
            Plot(rotdSeries[0][u], x, rotd50[u], xChoice.first,
                 QStringLiteral("RotD50 ") + percent(u), extent);
            Plot(rotdSeries[1][u], x, rotd100[u], xChoice.first,
                 QStringLiteral("RotD100 ") + percent(u), extent);
        }
    }
}

void SpectraChart::DrawComparison(int xAxis, int quantity, Extent& extent) {
    // Held by value, so xOf can return references into sd that stay valid through the loop.
    const std::vector<DOUBLEVECTOR> yCurves = SuiteCurves(*suite, YChoices[quantity].quantity);
    const std::vector<DOUBLEVECTOR> psa = SuiteCurves(*suite, SpectrumQuantity::PseudoAcceleration);
    const std::vector<DOUBLEVECTOR> sd = SuiteCurves(*suite, SpectrumQuantity::Displacement);
    const bool byFrequency = xAxis == 1;
    const std::size_t first = XChoices[xAxis].first;
    // Record series only grow, one per record, with colours repeating every ten records; unused
    // ones stay cleared and hidden through AllSeries.
    if (comparison.size() < yCurves.size()) {
        while (comparison.size() < yCurves.size()) {
            const std::size_t r = comparison.size();
            comparison.push_back(NewSeries(
                QPen(QColor(QString::fromLatin1(ComparisonColors[r % std::size(ComparisonColors)])),
                     SeriesWidth),
                true));
        }
        // The legend lists the series in the chart's order: the records before
        // their statistics and the target.
        QChart* chart = cht4->chart();
        // removeSeries detaches a series from its axes, so each one is reattached after it is
        // added back.
        for (QLineSeries* line : {statistics[0], statistics[1], statistics[2], targetSeries}) {
            chart->removeSeries(line);
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
        }
    }
    // On the Displacement abscissa each record uses its own displacement curve, which is why no
    // statistics are drawn there.
    auto xOf = [&](std::size_t r) -> const DOUBLEVECTOR& {
        if (xAxis == 2) {
            return sd[r];
        }
        return byFrequency ? suite->Frequencies : suite->Periods;
    };
    for (std::size_t r = 0; r < yCurves.size(); ++r) {
        // Records beyond the given names get an empty name.
        const QString name = r < static_cast<std::size_t>(suiteNames.size())
                                 ? suiteNames[static_cast<int>(r)]
                                 : QString();
        Plot(comparison[r], xOf(r), yCurves[r], first, name + FactorSuffix(suite->Periods, psa[r]),
             extent);
    }
    if (xAxis == 2) {
        return; // the records' displacements differ: no common abscissa for the statistics
    }
    // Without statistics only the records are drawn.
    const std::optional<SuiteStatistics> stats = ComputeSuiteStatistics(yCurves);
    if (!stats) {
        return;
    }
    const DOUBLEVECTOR& grid = byFrequency ? suite->Frequencies : suite->Periods;
    DOUBLEVECTOR x;
    // Each statistic point carries its grid index; an index beyond the grid gets x = 0, which a
    // logarithmic axis then skips.
    for (std::size_t index : stats->Index) {
        x.push_back(index < grid.size() ? grid[index] : 0.0);
    }
    // On the Frequency axis a statistic starting at grid index 0 skips that point, as the elastic
    // curves do through XChoice::first.
    const std::size_t from = byFrequency && !stats->Index.empty() && stats->Index[0] == 0 ? 1 : 0;
    Plot(statistics[0], x, stats->GeometricMean, from, QStringLiteral("Geometric mean"), extent);
    Plot(statistics[1], x, stats->MinusSigma, from, QString::fromUtf8("Mean \u00B1 \u03C3"),
         extent);
    // Left unnamed with its marker hidden, as it shares the "Mean ± σ" entry of the MinusSigma
    // line.
    Plot(statistics[2], x, stats->PlusSigma, from, QString(), extent);
}

void SpectraChart::DrawTarget(int xAxis, int quantity, Extent& extent) {
    // A target is drawn only for PSA, PSV and SD, the three curves TargetCurve provides.
    if (!target || !(quantity == PseudoAccelerationItem || quantity == PseudoVelocityItem ||
                     quantity == DisplacementItem)) {
        return;
    }
    const DOUBLEVECTOR& grid = suite != nullptr ? suite->Periods : store.CurvePeriods();
    double low = 0.0;
    double high = 0.0;
    // low is the smallest positive period and high the largest; e.g. the grid {0, 0.02, ..., 4}
    // gives 0.02 and 4, and an empty grid leaves both 0.
    for (double period : grid) {
        if (period > 0.0 && (low == 0.0 || period < low)) {
            low = period;
        }
        high = std::max(high, period);
    }
    constexpr int intervals = 600;
    const TargetCurve curve = SampleTargetSpectrum(*target, low, high, intervals, gravity);
    const DOUBLEVECTOR& y = quantity == PseudoVelocityItem ? curve.Psv
                            : quantity == DisplacementItem ? curve.Sd
                                                           : curve.Psa;
    DOUBLEVECTOR frequencies;
    if (xAxis == 1) {
        for (const double period : curve.Periods) {
            // A zero period gets frequency 0, which the first index below skips when it is the
            // first point.
            frequencies.push_back(period > 0.0 ? 1.0 / period : 0.0);
        }
    }
    const DOUBLEVECTOR& x = xAxis == 1 ? frequencies : xAxis == 2 ? curve.Sd : curve.Periods;
    // The period 0 has no frequency: left out on that axis.
    const std::size_t first =
        xAxis == 1 && !curve.Periods.empty() && curve.Periods[0] == 0.0 ? 1 : 0;
    Plot(targetSeries, x, y, first, Text(TargetTitle(*target, separator)), extent);
}

// Each call clears all lines and labels first, so leaving the tripartite view removes them.
void SpectraChart::DrawGridLines() {
    for (GridLabel& label : gridLabels) {
        delete label.item;
    }
    gridLabels.clear();
    for (QLineSeries* line : gridLines) {
        line->clear();
        line->hide();
    }
    if (!tripartite) {
        return;
    }
    const AxisBounds x = Bounds(*axisX);
    const AxisBounds v = Bounds(*axisY);
    const TripartiteAbscissa abscissa =
        cbb5->currentIndex() == 1 ? TripartiteAbscissa::Frequency : TripartiteAbscissa::Period;
    const std::vector<TripartiteLine> lines =
        TripartiteGridLines({x.min, x.max, v.min, v.max}, abscissa, gravity, separator);
    QChart* chart = cht4->chart();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TripartiteLine& line = lines[i];
        // The grid-line pool only grows; lines beyond this draw's count stay cleared and hidden.
        if (i == gridLines.size()) {
            gridLines.push_back(NewSeries(QPen(), false));
        }
        QLineSeries* series = gridLines[i];
        const QColor colour = line.Family == TripartiteFamily::Displacement ? QColor(70, 110, 200)
                                                                            : QColor(200, 110, 40);
        QPen pen(colour, line.Major ? 1.0 : 0.6);
        pen.setStyle(line.Major ? Qt::SolidLine : Qt::DotLine);
        series->setPen(pen);
        series->replace({QPointF(line.X1, line.V1), QPointF(line.X2, line.V2)});
        series->setName(QString());
        series->show();
        for (QLegendMarker* marker : chart->legend()->markers(series)) {
            marker->setVisible(false);
        }
        // The label is a child item of the chart, and this class deletes it itself on the next
        // redraw or clear.
        auto* label = new QGraphicsSimpleTextItem(Text(line.Label), chart);
        label->setBrush(colour);
        QFont font = label->font();
        font.setPointSizeF(7.0);
        label->setFont(font);
        // at anchors the label and along is the line's far end, which PlaceGridLabels uses to tell
        // whether the line falls or rises.
        gridLabels.push_back({label, QPointF(line.LabelX, line.LabelV), QPointF(line.X2, line.V2)});
    }
    PlaceGridLabels();
}

void SpectraChart::PlaceGridLabels() {
    QChart* chart = cht4->chart();
    const QRectF plot = chart->plotArea();
    for (const GridLabel& label : gridLabels) {
        // Every series shares the two axes, so mapping through series[0] maps for all.
        const QPointF position = chart->mapToPosition(label.at, series[0]);
        const QPointF further = chart->mapToPosition(label.along, series[0]);
        // Above the line, on the side where it falls away, so that the line
        // does not strike the label through: to the right of the point on a
        // line going down to the right, to its left on one going up.
        const QRectF box = label.item->boundingRect();
        const bool descending = further.y() > position.y();
        label.item->setPos(position - QPointF(descending ? 0.0 : box.width(), box.height() + 1.0));
        // A label whose anchor lies outside the plot area is hidden.
        label.item->setVisible(plot.contains(position));
    }
}

void SpectraChart::XAxisChanged(int index) {
    // The reset emits the signal again and runs this with index 0, which redraws; returning here
    // avoids drawing twice.
    if (tripartite && index == 2) {
        cbb5->setCurrentIndex(0); // no displacement abscissa in the tripartite view
        return;
    }
    if (index >= 0 && index < XChoiceCount) {
        axisX->setTitleText(QString::fromLatin1(XChoices[index].title));
    }
    Redraw();
}

void SpectraChart::YAxisChanged(int index) {
    if (index >= 0 && index < YChoiceCount) {
        axisY->setTitleText(QString::fromLatin1(YChoices[index].title));
    }
    Redraw();
}

void SpectraChart::Redraw() {
    ClearSpectraChart();
    DrawSpectraChart(cbb5->currentIndex(), cbb7->currentIndex());
}

void SpectraChart::SetXScale(Scale scale) {
    SetScale(Qt::Horizontal, scale);
}

void SpectraChart::SetYScale(Scale scale) {
    SetScale(Qt::Vertical, scale);
}

// The list is synced without a signal; an unchanged scale then returns without replacing the axis.
void SpectraChart::SetScale(Qt::Orientation orientation, Scale scale) {
    const int index = static_cast<int>(scale);
    if (index < 0 || index >= static_cast<int>(std::size(ScaleChoices))) {
        return;
    }
    const bool horizontal = orientation == Qt::Horizontal;
    QComboBox* list = horizontal ? cbbXScale : cbbYScale;
    if (list->currentIndex() != index) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
    }
    Scale& current = horizontal ? xScale : yScale;
    QAbstractAxis*& axis = horizontal ? axisX : axisY;
    if (current == scale) {
        return;
    }
    current = scale;

    // The new axis takes the old one's place for every series of the chart;
    // the curves go first, so that no point meets an axis that cannot show it.
    for (QLineSeries* line : AllSeries()) {
        line->clear();
    }
    QChart* chart = cht4->chart();
    QAbstractAxis* replacement = ScaleOf(scale).make(separator);
    replacement->setTitleText(axis->titleText());
    chart->removeAxis(axis);
    // The reference updates axisX or axisY itself, so the member never points to the deleted axis.
    delete axis;
    axis = replacement;
    chart->addAxis(replacement, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // Every series in the chart is attached to the new axis, records and grid lines included.
    for (QAbstractSeries* each : chart->series()) {
        each->attachAxis(replacement);
    }
    Redraw();
}

void SpectraChart::UpdateReadOut(const QPoint& pos) {
    QChart* chart = cht4->chart();
    const QRectF plot = chart->plotArea();
    // Returns before the chart has a laid-out plot area, when no value can be mapped.
    if (plot.width() <= 0.0 || plot.height() <= 0.0) {
        return;
    }
    const QPointF at = chart->mapFromScene(cht4->mapToScene(pos));
    const QPointF value = chart->mapToValue(at, series[0]);
    // Outside the shown ranges the read-out keeps its last value.
    if (!Within(value.x(), Bounds(*axisX)) || !Within(value.y(), Bounds(*axisY))) {
        return;
    }
    lbl2->setText(QStringLiteral("X : ") + Text(FormatUpTo(value.x(), 9, separator)) +
                  QStringLiteral("      Y : ") + Text(FormatUpTo(value.y(), 9, separator)));
}

bool SpectraChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cht4->viewport() && event->type() == QEvent::MouseMove) {
        UpdateReadOut(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    // The filter sees the release before the view handles it, so the redraw is queued to run only
    // once control is back in the event loop.
    if (watched == cht4->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && tripartite) {
        // After the view has zoomed to the dragged rectangle.
        QMetaObject::invokeMethod(
            this, [this] { DrawGridLines(); }, Qt::QueuedConnection);
    }
    // Events are passed on, so the view still receives every mouse event it handles itself.
    return QWidget::eventFilter(watched, event);
}
