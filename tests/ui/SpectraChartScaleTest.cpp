// The axis scales of the spectra chart: "Linear" / "Logarithmic" per axis, the
// points a logarithmic axis leaves out, the read-out on logarithmic axes.
#include "ui/SpectraChart.h"

#include "UiTestData.h"
#include "ui/ChartAxes.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QValueAxis>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using uitest::MakeStore;
using Scale = SpectraChart::Scale;

// Positions in the X-axis list, passed as the first argument of DrawSpectraChart; the second
// argument is the Y quantity, from 0 for displacement to 4 for pseudo-acceleration.
constexpr int Period = 0;
constexpr int Frequency = 1;
constexpr int DisplacementAxis = 2;

// qobject_cast yields null for any other axis class and for a null axis, so this is true only for
// a logarithmic axis.
bool IsLog(const QAbstractAxis* axis) {
    return qobject_cast<const QLogValueAxis*>(axis) != nullptr;
}
bool IsLinear(const QAbstractAxis* axis) {
    return qobject_cast<const QValueAxis*>(axis) != nullptr;
}
// True when log10 of the value lies within 1e-6 of an integer: 0.01 gives -2 and passes, while 6
// gives about 0.778 and fails; zero or a negative value gives an infinite or NaN exponent, for
// which the comparison is false.
bool IsDecade(double value) {
    const double exponent = std::log10(value);
    return std::fabs(exponent - std::round(exponent)) < 1e-6;
}

// Returns the series points by value, so a list taken before a scale change still holds the old
// points afterwards.
QList<QPointF> Points(const QLineSeries& line) {
    return line.points();
}

// A default-constructed store is enough, because the scale lists, their object names and the
// linear axes exist before anything is drawn.
TEST(SpectraChartScale, BothAxesStartLinearWithTheirScaleLists) {
    const SpectraStore store;
    const SpectraChart chart(store, '.');
    for (const QComboBox* list : {chart.XScaleList(), chart.YScaleList()}) {
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->itemText(0), "Linear");
        EXPECT_EQ(list->itemText(1), "Logarithmic");
        EXPECT_EQ(list->currentIndex(), 0);
        EXPECT_FALSE(list->isEditable());
    }
    EXPECT_EQ(chart.findChild<QComboBox*>("cbbXScale"), chart.XScaleList());
    EXPECT_EQ(chart.findChild<QComboBox*>("cbbYScale"), chart.YScaleList());
    EXPECT_EQ(chart.XScale(), Scale::Linear);
    EXPECT_EQ(chart.YScale(), Scale::Linear);
    EXPECT_TRUE(IsLinear(chart.XAxis()));
    EXPECT_TRUE(IsLinear(chart.YAxis()));
}

// Two damping ratios give two series; the period grid holds 301 values from 0 to 6 s, so on a
// logarithmic axis 300 remain, starting at store.Periods[1].
TEST(SpectraChartScale, LogarithmicPeriodLeavesOutThePeriodZeroAndFitsWholeDecades) {
    const SpectraStore store = MakeStore({0.05, 0.1});
    SpectraChart chart(store, '.');
    chart.DrawSpectraChart(Period, 3);
    // Puts the Y list on Pseudo-Velocity as well, so the list agrees with the quantity just drawn
    // before the X scale is switched through its list.
    chart.YAxisList()->setCurrentIndex(3);
    chart.XScaleList()->setCurrentIndex(1);

    EXPECT_EQ(chart.XScale(), Scale::Logarithmic);
    // The scale is also read through the QObject property system, which must report the same value
    // as XScale().
    EXPECT_EQ(chart.property("xScale").value<Scale>(), Scale::Logarithmic);
    ASSERT_TRUE(IsLog(chart.XAxis()));
    EXPECT_TRUE(IsLinear(chart.YAxis()));
    EXPECT_EQ(chart.XAxis()->titleText(), "Period [sec]");
    for (int u = 0; u < 2; ++u) {
        QLineSeries& line = *chart.Series(u);
        ASSERT_EQ(line.count(), 300) << u;
        EXPECT_EQ(line.at(0),
                  QPointF(store.Periods[1], store.PseudoVelocityCurves[std::size_t(u)][1]));
        EXPECT_EQ(line.at(299).x(), store.Periods[300]);
        EXPECT_TRUE(line.attachedAxes().contains(chart.XAxis()));
        EXPECT_TRUE(line.attachedAxes().contains(chart.YAxis()));
    }
    const AxisBounds x = Bounds(*chart.XAxis());
    EXPECT_NEAR(x.min, 0.01, 1e-8); // 0.02 widened to its decade
    EXPECT_DOUBLE_EQ(x.max, 10.0);  // 6 widened to its decade
    // Both ends must be exact powers of ten, not only the two values checked above.
    EXPECT_TRUE(IsDecade(x.min) && IsDecade(x.max));
    // One bottom axis only: the linear one went.
    EXPECT_EQ(chart.ChartView()->chart()->axes(Qt::Horizontal).size(), 1);
}

// Every combination of scales and axes: the points kept are exactly the store's
// points that the axes can show, in store order.
struct ScaleCase {
    // Used as the generated test name suffix, so each must be unique and made only of letters and
    // digits.
    const char* name;
    Scale xScale;
    Scale yScale;
    // Position in the X-axis list.
    int xAxis;
    // Y quantity index; it also picks the table whose curve 0 gets the zero and the negative
    // value.
    int quantity;
    int points; // of series 0
};

class SpectraChartScaleCases : public ::testing::TestWithParam<ScaleCase> {};

// The scales are set before drawing, so the draw itself has to leave out the points, not a later
// scale change.
TEST_P(SpectraChartScaleCases, KeepsOnlyThePointsTheAxesCanShow) {
    const ScaleCase& c = GetParam();
    SpectraStore store = MakeStore({0.05});
    // A zero and a negative value in the Y curve: a logarithmic axis can show neither.
    std::vector<DOUBLEVECTOR>* tables[5] = {&store.DisplacementCurves, &store.VelocityCurves,
                                            &store.AccelerationCurves, &store.PseudoVelocityCurves,
                                            &store.PseudoAccelerationCurves};
    // Curve 0 of the table the quantity selects; the table order must follow SpectrumQuantity,
    // which the next assertion checks against store.Curves.
    DOUBLEVECTOR& curve = (*tables[c.quantity])[0];
    ASSERT_EQ(&curve, &store.Curves(static_cast<SpectrumQuantity>(c.quantity))[0]);
    // Indices 7 and 8 lie away from the period 0 at index 0, so their removal counts separately
    // from it.
    curve[7] = 0.0;
    curve[8] = -1.0;
    SpectraChart chart(store, '.');
    chart.SetXScale(c.xScale);
    chart.SetYScale(c.yScale);
    chart.DrawSpectraChart(c.xAxis, c.quantity);

    const QList<QPointF> points = Points(*chart.Series(0));
    EXPECT_EQ(points.size(), c.points);
    // On a logarithmic axis every kept coordinate must be strictly positive.
    for (const QPointF& p : points) {
        if (c.xScale == Scale::Logarithmic) {
            ASSERT_GT(p.x(), 0.0);
        }
        if (c.yScale == Scale::Logarithmic) {
            ASSERT_GT(p.y(), 0.0);
        }
    }
    const AxisBounds x = Bounds(*chart.XAxis());
    const AxisBounds y = Bounds(*chart.YAxis());
    // Every kept point must also fall inside the fitted range of both axes.
    for (const QPointF& p : points) {
        ASSERT_TRUE(p.x() >= x.min && p.x() <= x.max) << p.x();
        ASSERT_TRUE(p.y() >= y.min && p.y() <= y.max) << p.y();
    }
}

// Counts start from 301 grid points. A log X on period loses index 0 (period 0), and a log Y loses
// indices 7 and 8. Displacement is 0 at period 0, so a log axis showing it loses index 0 too. That
// gives LinearPeriodLogDisplacement 301 - 1 - 2 = 298 and LogLogFrequency 300 - 2 = 298.
// LogDisplacementX keeps the acceleration zero and negative value on its linear Y, so it keeps
// 300.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpectraChartScaleCases,
    ::testing::Values(
        // Linear keeps everything, the zero and the negative value too.
        ScaleCase{"LinearLinear", Scale::Linear, Scale::Linear, Period, 1, 301},
        // Log X drops the period 0 only.
        ScaleCase{"LogPeriodLinearY", Scale::Logarithmic, Scale::Linear, Period, 1, 300},
        // Log Y drops the zero and the negative value; the period 0 stays.
        ScaleCase{"LinearPeriodLogY", Scale::Linear, Scale::Logarithmic, Period, 1, 299},
        // Displacement on Y: its value 0 at the period 0 goes as well.
        ScaleCase{"LinearPeriodLogDisplacement", Scale::Linear, Scale::Logarithmic, Period, 0, 298},
        ScaleCase{"LogLogPeriod", Scale::Logarithmic, Scale::Logarithmic, Period, 4, 298},
        // Frequency already starts at index 1.
        ScaleCase{"LogLogFrequency", Scale::Logarithmic, Scale::Logarithmic, Frequency, 4, 298},
        // Displacement on X: its zero at the period 0 goes on a log X axis.
        ScaleCase{"LogDisplacementX", Scale::Logarithmic, Scale::Linear, DisplacementAxis, 2, 300}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// Both scale lists go to logarithmic and back. Each series must end with the same points,
// visibility, two attached axes and bounds. The chart must again hold exactly two axes, the
// logarithmic ones having been removed rather than kept alongside.
TEST(SpectraChartScale, SwitchingBackToLinearRestoresTheChart) {
    const SpectraStore store = MakeStore({0.02, 0.05, 0.1});
    SpectraChart chart(store, '.');
    chart.DrawSpectraChart(Period, 0);
    std::vector<QList<QPointF>> before;
    for (int u = 0; u < 3; ++u) {
        before.push_back(Points(*chart.Series(u)));
    }
    const AxisBounds xBefore = Bounds(*chart.XAxis());
    const AxisBounds yBefore = Bounds(*chart.YAxis());

    chart.XScaleList()->setCurrentIndex(1);
    chart.YScaleList()->setCurrentIndex(1);
    ASSERT_TRUE(IsLog(chart.XAxis()));
    ASSERT_TRUE(IsLog(chart.YAxis()));
    // On log-log axes only the period 0 point goes here, since it is also the point whose
    // displacement is zero.
    EXPECT_EQ(chart.Series(0)->count(), 300);
    chart.XScaleList()->setCurrentIndex(0);
    chart.YScaleList()->setCurrentIndex(0);

    ASSERT_TRUE(IsLinear(chart.XAxis()));
    ASSERT_TRUE(IsLinear(chart.YAxis()));
    EXPECT_EQ(chart.XAxis()->titleText(), "Period [sec]");
    EXPECT_EQ(chart.YAxis()->titleText(), "Response Displacement [cm]");
    for (int u = 0; u < 3; ++u) {
        EXPECT_EQ(Points(*chart.Series(u)), before[std::size_t(u)]) << u;
        EXPECT_TRUE(chart.Series(u)->isVisible());
        EXPECT_EQ(chart.Series(u)->attachedAxes().size(), 2);
    }
    EXPECT_EQ(Bounds(*chart.XAxis()).min, xBefore.min);
    EXPECT_EQ(Bounds(*chart.XAxis()).max, xBefore.max);
    EXPECT_EQ(Bounds(*chart.YAxis()).min, yBefore.min);
    EXPECT_EQ(Bounds(*chart.YAxis()).max, yBefore.max);
    EXPECT_EQ(chart.ChartView()->chart()->axes().size(), 2);
}

// SetXScale before any drawing also moves the list to Logarithmic, and an X list change then draws
// from the filled store.
TEST(SpectraChartScale, ListChangesOnALogAxisTitleTheNewAxisAndClearingKeepsTheScale) {
    const SpectraStore store = MakeStore({0.05});
    SpectraChart chart(store, '.');
    chart.SetXScale(Scale::Logarithmic);
    EXPECT_EQ(chart.XScaleList()->currentIndex(), 1); // the list follows
    chart.XAxisList()->setCurrentIndex(Frequency);
    EXPECT_EQ(chart.XAxis()->titleText(), "Frequency [HZ]");
    ASSERT_EQ(chart.Series(0)->count(), 300);
    // The first point kept is Frequencies[1], which is 1 / 0.02 s = 50 Hz.
    EXPECT_EQ(chart.Series(0)->at(0).x(), 50.0);

    // Clearing empties the series but keeps the logarithmic axis, whose range falls back to 1 to
    // 10.
    chart.ClearSpectraChart();
    EXPECT_EQ(chart.Series(0)->count(), 0);
    ASSERT_TRUE(IsLog(chart.XAxis()));
    EXPECT_NEAR(Bounds(*chart.XAxis()).min, 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(Bounds(*chart.XAxis()).max, 10.0);

    // Before any analysis a scale change draws nothing.
    const SpectraStore empty;
    // Built from a store with no analysis, so a scale change can only replace the axis.
    SpectraChart fresh(empty, '.');
    fresh.SetYScale(Scale::Logarithmic);
    EXPECT_TRUE(IsLog(fresh.YAxis()));
    EXPECT_EQ(fresh.Series(0)->count(), 0);
    EXPECT_FALSE(fresh.Series(0)->isVisible());
}

// Shows the chart at a fixed size and lets events run so that plotArea has real geometry; the
// read-out tests map chart positions to viewport pixels through it.
class SpectraChartLogReadOut : public ::testing::Test {
protected:
    void SetUp() override {
        chart.resize(700, 450);
        chart.show();
        // Draws pseudo-acceleration against period, then switches both axes to logarithmic, so the
        // period 0 is left out.
        chart.DrawSpectraChart(Period, 4);
        chart.SetXScale(Scale::Logarithmic);
        chart.SetYScale(Scale::Logarithmic);
        // Lays out the shown widget; before this the plot area can still be empty.
        QCoreApplication::processEvents();
        plot = chart.ChartView()->chart()->plotArea();
        ASSERT_GT(plot.width(), 100.0);
    }
    // Maps chart coordinates to scene coordinates and then to the view's viewport pixels, which is
    // where MoveTo delivers its events.
    QPoint Pixel(const QPointF& at) const {
        QChartView& view = *chart.ChartView();
        return view.mapFromScene(view.chart()->mapToScene(at));
    }
    // A synthetic move with no button held, sent straight to the viewport; sendEvent delivers it
    // before returning, so the label can be read right after.
    void MoveTo(const QPoint& pixel) {
        QMouseEvent move(QEvent::MouseMove, QPointF(pixel),
                         QPointF(chart.ChartView()->viewport()->mapToGlobal(pixel)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart.ChartView()->viewport(), &move);
    }
    // The two values of the read-out, which keeps its form.
    std::pair<double, double> ReadOut() const {
        // The chart was built with ',' so fractions use a comma, and no minus sign is allowed
        // because both axes are logarithmic.
        const QString text = chart.ReadOut()->text();
        const QRegularExpression form(R"(^X : (\d+(?:,\d{1,9})?)      Y : (\d+(?:,\d{1,9})?)$)");
        const QRegularExpressionMatch match = form.match(text);
        // Uses EXPECT rather than ASSERT because the gtest ASSERT macros return from the enclosing
        // function and cannot be used in one that returns a value.
        EXPECT_TRUE(match.hasMatch()) << text.toStdString();
        return {match.captured(1).replace(',', '.').toDouble(),
                match.captured(2).replace(',', '.').toDouble()};
    }
    // The largest factor between two values one and a half pixels apart.
    double PixelFactor(const QAbstractAxis& axis, double pixels) const {
        const AxisBounds b = Bounds(axis);
        return std::pow(b.max / b.min, 1.5 / pixels);
    }
    // Members are built in declaration order, so store exists before chart is constructed from it.
    SpectraStore store = MakeStore({0.05});
    SpectraChart chart{store, ','};
    QRectF plot;
};

// Halfway along a logarithmic axis lies the geometric mean of its bounds, for example sqrt(0.01 ×
// 10) ≈ 0.316, so the read-out must be within one pixel factor of it on either side.
TEST_F(SpectraChartLogReadOut, TheMiddleOfALogAxisIsTheGeometricMean) {
    MoveTo(Pixel(plot.center()));
    const auto [x, y] = ReadOut();
    const AxisBounds bx = Bounds(*chart.XAxis());
    const AxisBounds by = Bounds(*chart.YAxis());
    const double xMid = std::sqrt(bx.min * bx.max);
    const double yMid = std::sqrt(by.min * by.max);
    const double fx = PixelFactor(*chart.XAxis(), plot.width());
    const double fy = PixelFactor(*chart.YAxis(), plot.height());
    EXPECT_GT(x, xMid / fx);
    EXPECT_LT(x, xMid * fx);
    EXPECT_GT(y, yMid / fy);
    EXPECT_LT(y, yMid * fy);
}

TEST_F(SpectraChartLogReadOut, APointOfACurveReadsBackItsValues) {
    // Index 49 on the log axis is store index 50, because index 0 is left out, and 50 × 0.02 s = 1
    // s.
    const QPointF point = chart.Series(0)->at(49); // period 1 s
    ASSERT_DOUBLE_EQ(point.x(), 1.0);
    // mapToPosition gives the chart position of the value on that series' axes, and Pixel turns it
    // into a viewport pixel.
    MoveTo(Pixel(chart.ChartView()->chart()->mapToPosition(point, chart.Series(0))));
    const auto [x, y] = ReadOut();
    const double fx = PixelFactor(*chart.XAxis(), plot.width());
    const double fy = PixelFactor(*chart.YAxis(), plot.height());
    EXPECT_GT(x, point.x() / fx);
    EXPECT_LT(x, point.x() * fx);
    EXPECT_GT(y, point.y() / fy);
    EXPECT_LT(y, point.y() * fy);

    // The corners are inside; the margins leave the label as it is.
    chart.UpdateReadOut(Pixel(plot.bottomLeft()));
    const QString corner = chart.ReadOut()->text();
    // Only checks that the corner text has the read-out form.
    ReadOut();
    // A point in the left margin, outside the plot area.
    MoveTo(Pixel(plot.topLeft() + QPointF(-15.0, 20.0)));
    EXPECT_EQ(chart.ReadOut()->text(), corner);
}

} // namespace
