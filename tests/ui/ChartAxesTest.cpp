// Tick labels written by the program: exact multiples of a readable step, a
// tick at zero reading "0", and charts emptied back to their starting axes.
#include "ui/ChartAxes.h"

#include "UiTestData.h"
#include "ui/TimeHistoryPlots.h"

#include <QAction>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QTest>
#include <QValueAxis>
#include <QXYSeries>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct TickCase {
    const char* name;
    double min;
    double max;
    int intervals;
    char separator;
    QStringList labels;
    double firstValue;
};

class AxisLabels : public ::testing::TestWithParam<TickCase> {};

// Qt's own ticks add the step up from the first tick, which gives -0.3 + 0.1
// + 0.1 + 0.1 = 5.55e-17 instead of 0 and loses the last tick; these do not.
TEST_P(AxisLabels, AreExactMultiplesOfTheStepWithinTheRange) {
    const TickCase& c = GetParam();
    std::unique_ptr<QValueAxis> axis(NewLinearAxis(c.separator, c.intervals));
    axis->setRange(c.min, c.max);
    auto* categories = qobject_cast<QCategoryAxis*>(axis.get());
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->categoriesLabels(), c.labels);
    EXPECT_DOUBLE_EQ(categories->endValue(c.labels.front()), c.firstValue);
    EXPECT_EQ(categories->labelsPosition(), QCategoryAxis::AxisLabelsPositionOnValue);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AxisLabels,
    ::testing::Values(
        TickCase{"AroundZero",
                 -0.3,
                 0.3,
                 6,
                 '.',
                 {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"},
                 -0.3},
        TickCase{"CommaSeparator", -0.5, 0.5, 4, ',', {"-0,5", "-0,25", "0", "0,25", "0,5"}, -0.5},
        TickCase{"WholeNumbers", 0.0, 40.0, 4, '.', {"0", "10", "20", "30", "40"}, 0.0},
        TickCase{"RangeBetweenTicks", 0.05, 0.93, 4, '.', {"0.25", "0.5", "0.75"}, 0.25},
        TickCase{"SmallValues", 0.0, 0.0003, 3, '.', {"0", "0.0001", "0.0002", "0.0003"}, 0.0}),
    [](const ::testing::TestParamInfo<TickCase>& info) { return info.param.name; });

TEST(AxisLabels, FollowAZoomAndTheFittedStep) {
    std::unique_ptr<QValueAxis> axis(NewLinearAxis('.', 8));
    auto* categories = qobject_cast<QCategoryAxis*>(axis.get());
    ASSERT_NE(categories, nullptr);
    FitAxis(*axis, -0.27, 0.61, 8); // step 0.2: -0.4 .. 0.8
    EXPECT_EQ(axis->min(), -0.4);
    EXPECT_EQ(axis->max(), 0.8);
    EXPECT_EQ(categories->categoriesLabels(),
              (QStringList{"-0.4", "-0.2", "0", "0.2", "0.4", "0.6", "0.8"}));
    axis->setRange(0.1, 0.2); // a zoom: finer ticks for the narrower range
    EXPECT_EQ(categories->categoriesLabels(),
              (QStringList{"0.1", "0.12", "0.14", "0.16", "0.18", "0.2"}));
}

TEST(AxisLabels, AnEmptyOrNonFiniteRangeHasNoTicks) {
    for (const auto& [min, max] : {std::pair{1.0, 1.0}, std::pair{0.0, qInf()}}) {
        const AxisTicks ticks = ReadableTicks(min, max, 5);
        EXPECT_LT(ticks.last, ticks.first) << min << " " << max;
    }
    // Far from zero for its span: no tick whose number would not fit.
    const AxisTicks far = ReadableTicks(1e22, 1e22 + 1e7, 5);
    EXPECT_LT(far.last, far.first);
}

TEST(TimeHistoryPlots, ClearingPutsTheAxesBackAsAtTheStart) {
    TimeHistoryPlots plots;
    const double startMax = plots.TimeAxis(0)->max();
    auto record = uitest::MakeRecord("r.txt", 0.01, {0.0, 3.0, -2.0, 1.0});
    plots.PlotRecord(*record);
    ASSERT_GT(plots.ValueAxis(0)->max(), 1.0);
    plots.ClearTimeHistoryPlots();
    for (int chart = 0; chart < 3; ++chart) {
        EXPECT_EQ(plots.TimeAxis(chart)->min(), 0.0) << chart;
        EXPECT_EQ(plots.TimeAxis(chart)->max(), startMax) << chart;
        EXPECT_EQ(plots.ValueAxis(chart)->min(), 0.0) << chart;
        EXPECT_EQ(plots.ValueAxis(chart)->max(), 1.0) << chart;
    }
}

} // namespace

namespace {

QAction* ResetZoom(QChartView& view) {
    for (QAction* action : view.actions()) {
        if (action->objectName() == "actResetZoom") {
            return action;
        }
    }
    return nullptr;
}

TEST(ChartZoom, ARectangleZoomsResetZoomGoesBackAndNewDataStartsUnzoomed) {
    TimeHistoryPlots plots;
    plots.resize(800, 600);
    plots.show();
    auto record = uitest::MakeLongRecord("r.txt", 0.01, 20000);
    plots.PlotRecord(*record);
    QChartView* view = plots.ChartView(0);
    ASSERT_EQ(view->rubberBand(), QChartView::RectangleRubberBand);
    QAction* reset = ResetZoom(*view);
    ASSERT_NE(reset, nullptr);
    const double fittedMin = plots.TimeAxis(0)->min();
    const double fittedMax = plots.TimeAxis(0)->max();

    // The right button opens the menu and zooms nothing out.
    const QPoint middle = view->viewport()->rect().center();
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, middle);
    EXPECT_EQ(plots.TimeAxis(0)->min(), fittedMin);
    EXPECT_EQ(plots.TimeAxis(0)->max(), fittedMax);

    const QRectF area = view->chart()->plotArea();
    const qsizetype drawnBefore = plots.Series(0, 0)->count();
    view->chart()->zoomIn(
        QRectF(area.left() + area.width() / 4, area.top(), area.width() / 4, area.height()));
    EXPECT_GT(plots.TimeAxis(0)->min(), fittedMin);
    EXPECT_LT(plots.TimeAxis(0)->max(), fittedMax);
    // The line is thinned again for the narrower range: finer, so more points.
    EXPECT_GT(plots.Series(0, 0)->count(), drawnBefore);
    reset->trigger();
    EXPECT_EQ(plots.TimeAxis(0)->min(), fittedMin);
    EXPECT_EQ(plots.TimeAxis(0)->max(), fittedMax);

    // Zoomed, then a record of another length: its own fitted range, and a
    // reset keeps it.
    view->chart()->zoomIn(QRectF(area.left(), area.top(), area.width() / 2, area.height()));
    plots.ClearTimeHistoryPlots();
    auto shorter = uitest::MakeLongRecord("s.txt", 0.01, 5000);
    plots.PlotRecord(*shorter);
    const double shortMax = plots.TimeAxis(0)->max();
    EXPECT_LT(shortMax, fittedMax);
    reset->trigger();
    EXPECT_EQ(plots.TimeAxis(0)->max(), shortMax);
}

} // namespace

namespace {

// Labels of very different widths (an acceleration of 0.4 g, a displacement
// of 1500 cm): the three plot areas still start at the same x, and the time
// axes line up.
TEST(TimeHistoryPlots, ThePlotAreasLineUpWhateverTheValueLabels) {
    TimeHistoryPlots plots;
    plots.resize(900, 700);
    plots.show();
    std::vector<double> samples(2000);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = 0.3 * std::sin(0.05 * static_cast<double>(i)) + 0.01;
    }
    auto record = uitest::MakeRecord("drift.txt", 0.01, samples);
    plots.PlotRecord(*record);
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::processEvents();
    }
    ASSERT_GT(plots.ValueAxis(2)->max(), 100.0); // wide labels on the displacement chart
    const double left = plots.Chart(0)->plotArea().left();
    for (int chart = 1; chart < 3; ++chart) {
        EXPECT_NEAR(plots.Chart(chart)->plotArea().left(), left, 1.0) << chart;
        EXPECT_NEAR(plots.Chart(chart)->plotArea().right(), plots.Chart(0)->plotArea().right(), 1.0)
            << chart;
    }
}

} // namespace
