/*
 * Tests the ductility tab. Pressing Compute must fill the table and the curves with exactly what
 * ComputeConstantDuctilitySpectra returns for the same record, period grid and fields. A refused
 * field or a missing record must raise a message and leave the last result on screen. The fixture
 * builds the panel on a fake platform with two callbacks: one returns the chosen record, the other
 * a short period grid. Tests change `chosen` to see how the panel reacts when no record is picked.
 */
#include "ui/DuctilityPanel.h"

#include "UiTestData.h"
#include "spectra/DampingAndPeriods.h"
#include "support/FakePlatform.h"
#include "text/NumberText.h"
#include "ui/GridCopy.h"
#include "ui/StringGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// 6 s of a decaying 1.5 Hz sine at 0.01 s.
std::unique_ptr<TimeHistory> Motion() {
    // 600 samples at 0.01 s make 6 s. 9.42 rad/s is about 2π × 1.5, and the 0.3 amplitude shrinks
    // by exp(-0.4 t).
    std::vector<double> samples;
    for (int i = 0; i < 600; ++i) {
        const double t = i * 0.01;
        samples.push_back(0.3 * std::exp(-0.4 * t) * std::sin(9.42 * t));
    }
    return uitest::MakeRecord("quake.txt", 0.01, samples);
}

AnalysisSettings ShortGrid() {
    AnalysisSettings settings;
    settings.MinPeriod = 0.1;
    settings.MaxPeriod = 2;
    settings.PeriodStep = 0.1;
    return settings;
}

class DuctilityTab : public ::testing::Test {
protected:
    FakePlatform platform;
    std::unique_ptr<TimeHistory> record = Motion();
    // The panel's callback reads `chosen` each time it runs, so a test can set it to nullptr
    // later.
    const TimeHistory* chosen = record.get();
    // Declared after `record` and `chosen`, so both are set before the panel can call its
    // callbacks.
    DuctilityPanel panel{platform, [this] { return chosen; }, [] { return ShortGrid(); }, nullptr};
};

// "Compute" shows what the core computes for the fields: one curve per
// ductility and the elastic one, and the report's columns in the table.
TEST_F(DuctilityTab, ComputeShowsTheCoreResult) {
    panel.DuctilityField(0)->setText("3");
    panel.DuctilityField(1)->setText("1.5");
    // A cleared field is left out. The expected request lists 1.5 before 3, so the panel sorts the
    // ductilities typed as 3 and 1.5.
    panel.DuctilityField(2)->clear();
    panel.PostYieldField()->setText("0.05");
    QTest::mouseClick(panel.ComputeButton(), Qt::LeftButton);
    // No platform call means no message box for valid fields.
    EXPECT_TRUE(platform.calls.empty());

    DuctilityRequest request;
    request.Ductilities = {1.5, 3};
    request.PostYieldRatio = 0.05;
    const AnalysisSettings settings = ShortGrid();
    DOUBLEVECTOR periods, frequencies;
    BuildPeriodGrid(periods, frequencies, 0.1, 2, 0.1);
    ConstantDuctilitySpectra expected;
    ASSERT_FALSE(
        ComputeConstantDuctilitySpectra(*record, settings, request, periods, expected).Refusal);

    StringGrid& table = *panel.Table();
    // One period column plus five outputs for each of the two ductilities: columns 1–5 are for 1.5
    // and 6–10 for 3. Row r holds period index r − 1, because row 0 is the header.
    ASSERT_EQ(table.ColCount(), 11);
    ASSERT_EQ(table.RowCount(), static_cast<int>(periods.size()) + 1);
    EXPECT_EQ(table.Cell(0, 0), "Period[sec]");
    EXPECT_EQ(table.Cell(1, 0), "Acc.Duct.=1.5");
    EXPECT_EQ(table.Cell(10, 0), "Ry Duct.=3");
    EXPECT_EQ(table.Cell(0, 3), "0.200000");
    const DuctilityPoint& p = expected.Points[1][2];
    EXPECT_EQ(table.Cell(8, 3), QString::fromStdString(FormatFixed(p.Displacement, 6)));
    EXPECT_EQ(table.Cell(10, 3), QString::fromStdString(FormatFixed(p.ReductionFactor, 6)));

    // Y = Ry: the two ductilities and the elastic curve at 1.
    panel.OutputList()->setCurrentIndex(4);
    ASSERT_TRUE(panel.Series(0)->isVisible());
    ASSERT_TRUE(panel.Series(2)->isVisible());
    EXPECT_FALSE(panel.Series(3)->isVisible());
    EXPECT_EQ(panel.Series(0)->name(), "Duct. 1.5");
    EXPECT_EQ(panel.Series(2)->name(), "Elastic");
    EXPECT_EQ(panel.Series(1)->count(), static_cast<int>(periods.size()));
    EXPECT_EQ(panel.Series(1)->at(2).y(), p.ReductionFactor);
    EXPECT_EQ(panel.Series(2)->at(5).y(), 1.0);

    // The table copies like the other grids.
    SelectWholeGrid(table);
    CopyGridSelection(table);
    EXPECT_TRUE(platform.clipboard.startsWith("Period[sec]\tAcc.Duct.=1.5\tVel.Duct.=1.5\t"));
}

// Refused fields are warnings; the last result stays.
TEST_F(DuctilityTab, RefusedFieldsKeepTheLastResult) {
    QTest::mouseClick(panel.ComputeButton(), Qt::LeftButton);
    ASSERT_EQ(panel.Table()->Cell(1, 0), "Acc.Duct.=2");
    // The cell on screen before the refusals, which each refused Compute must leave as it is.
    const QString shown = panel.Table()->Cell(1, 5);
    struct Case {
        int field; // 0-3 ductility, 4 damping, 5 post-yield ratio
        QString text;
        QString message;
    };
    const std::vector<Case> cases = {
        {0, "1", "Ductility must be greater than 1!"},
        {3, "25", "Ductility must not be greater than 20!"},
        {1, "abc", "\"abc\" is not a valid floating number!"},
        {4, "100", "Damping Ratio must be less than 1!"},
        {5, "1", "Post-yield stiffness ratio must be at least 0 and less than 1!"},
    };
    for (const Case& c : cases) {
        QLineEdit* field = c.field < 4    ? panel.DuctilityField(c.field)
                           : c.field == 4 ? panel.DampingField()
                                          : panel.PostYieldField();
        const QString before = field->text();
        field->setText(c.text);
        platform.calls.clear();
        panel.Compute();
        EXPECT_EQ(platform.Texts("Warning"), std::vector<QString>{c.message});
        EXPECT_EQ(panel.Table()->Cell(1, 5), shown);
        // Puts the field back, so the next case is refused only for its own field.
        field->setText(before);
    }
    // No record chosen.
    chosen = nullptr;
    platform.calls.clear();
    panel.Compute();
    EXPECT_EQ(platform.Texts("Information"),
              std::vector<QString>{"Check the Time History Record first!"});
}

} // namespace
