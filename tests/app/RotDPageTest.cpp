// RotD50 / RotD100 on the spectra page: "Two components", the "RotD" tab and
// the RotD curves of the chart, driven headless through the fake desktop.
#include "app/Unit1.h"
#include "spectra/RotD.h"
#include "support/FakePlatform.h"
#include "text/NumberText.h"
#include "ui/ChartAxes.h"
#include "ui/RotDPanel.h"
#include "ui/SpectraChart.h"
#include "ui/StringGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using RotDLine = SpectraChart::RotDLine;

// A decaying two-frequency motion (g); the phase makes a second, different
// horizontal component.
double Sample(int i, double phase, double dt = 0.01) {
    const double t = i * dt;
    return 0.3 * std::exp(-0.8 * t) * (std::sin(9.0 * t + phase) + 0.4 * std::sin(23.0 * t));
}

std::unique_ptr<TimeHistory> MakeRecord(const std::string& name, int samples, double phase,
                                        double dt = 0.01) {
    auto record = std::make_unique<TimeHistory>(name, dt);
    for (int i = 0; i < samples; ++i) {
        record->AddAcceleration(Sample(i, phase, dt));
    }
    return record;
}

// Every table of the store, in stored order.
std::vector<std::vector<DOUBLEVECTOR>> Tables(const SpectraStore& s) {
    return {s.DisplacementCurves, s.VelocityCurves, s.PseudoVelocityCurves, s.AccelerationCurves,
            s.PseudoAccelerationCurves};
}

class RotDPage : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vorsen-rotd-page-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Free Type files (dt = 0.01 s) of the given lengths, each its own phase.
    void Import(const std::vector<std::pair<std::string, int>>& files) {
        QStringList paths;
        double phase = 0.0;
        for (const auto& [name, samples] : files) {
            std::ostringstream text;
            for (int i = 0; i < samples; ++i) {
                text << Sample(i, phase) << "\n";
            }
            const fs::path path = folder / name;
            std::ofstream(path, std::ios::binary) << text.str();
            paths << QString::fromStdString(path.string());
            phase += 1.3;
        }
        window.ImportRecordFiles(ImportChoice{}, paths);
    }
    // Records made here (any time step, none integrated), shown in the lists.
    void Use(std::vector<std::unique_ptr<TimeHistory>> records) {
        window.workspace().Records = std::move(records);
        window.RefreshRecordLists();
    }
    template <typename T> T* Find(const char* name) {
        T* widget = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void SetDamping(const std::vector<QString>& percents) {
        Find<QComboBox>("cbb6")->setCurrentIndex(static_cast<int>(percents.size()) - 1);
        for (std::size_t i = 0; i < percents.size(); ++i) {
            Find<QLineEdit>(("edt" + std::to_string(16 + i)).c_str())->setText(percents[i]);
        }
    }
    // "Analyze and Refresh" on `first`, with `second` as the second component
    // (-1: "Two components" unchecked).
    void Analyse(int first, int second) {
        Find<QComboBox>("cbb4")->setCurrentIndex(first);
        Find<QCheckBox>("chkTwoComponents")->setChecked(second >= 0);
        if (second >= 0) {
            Find<QComboBox>("cbbSecond")->setCurrentIndex(second);
        }
        Find<QPushButton>("btn11")->click();
    }
    const TimeHistory& Record(int row) {
        return *window.workspace().Records[static_cast<std::size_t>(row)];
    }
    // The core's RotD curves of a pair on the store's ratios and periods.
    RotDCurves Direct(int first, int second) {
        RotDCurves curves;
        EXPECT_FALSE(ComputeRotDCurves(Record(first), Record(second),
                                       window.workspace().AnalysisSettings, store.DampingRatios,
                                       store.Periods, curves)
                         .Refusal);
        return curves;
    }
    bool AnyRotDSeriesShown() {
        for (RotDLine which : {RotDLine::RotD50, RotDLine::RotD100}) {
            for (int u = 0; u < SpectraChart::SeriesCount; ++u) {
                if (window.Chart()->RotDSeries(which, u)->isVisible()) {
                    return true;
                }
            }
        }
        return false;
    }
    // The RotD tab shows no result: the blank start table and how to get one.
    void ExpectEmptyRotDTab() {
        StringGrid* table = window.RotD()->Table();
        EXPECT_EQ(table->ColCount(), 10);
        EXPECT_EQ(table->RowCount(), 5);
        EXPECT_EQ(table->Cell(0, 0), "");
        EXPECT_TRUE(window.RotD()->Note()->text().startsWith("Check \"Two components\""));
    }

    fs::path folder;
    FakePlatform platform;
    TForm1 window{platform};
    SpectraStore& store = window.workspace().SpectraStore;
};

// Nothing changes without a second component: the choice starts unchecked and
// its list disabled (though filled, on the record after the first), the tab is
// empty, and the analysis stores, draws and says what it did before.
TEST_F(RotDPage, WithoutASecondComponentThePageIsAsBefore) {
    auto* pages = Find<QTabWidget>("pgc2");
    QStringList captions;
    for (int i = 0; i < pages->count(); ++i) {
        captions << pages->tabText(i);
    }
    EXPECT_EQ(captions,
              (QStringList{"Graph", "Displacement", "Velocity", "Acceleration", "Pseudo-Velocity",
                           "Pseudo-Accelertion", "RotD", "Constant Ductility"}));
    ExpectEmptyRotDTab();

    Import({{"A.txt", 300}, {"B.txt", 300}, {"C.txt", 300}});
    auto* check = Find<QCheckBox>("chkTwoComponents");
    auto* second = Find<QComboBox>("cbbSecond");
    EXPECT_EQ(check->text(), "Two components");
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(second->isEnabled());
    ASSERT_EQ(second->count(), 3);
    EXPECT_EQ(second->itemText(2), "C.txt");
    EXPECT_EQ(second->currentIndex(), 1);
    check->setChecked(true);
    EXPECT_TRUE(second->isEnabled());
    check->setChecked(false);
    EXPECT_FALSE(second->isEnabled());

    second->setCurrentIndex(2); // chosen but not asked for
    Find<QPushButton>("btn11")->click();
    EXPECT_EQ(store.DisplacementCurves.size(), 1u);
    EXPECT_TRUE(store.RotD.RotD50PSA.empty());
    EXPECT_TRUE(store.RotD.RotD100SD.empty());
    EXPECT_FALSE(AnyRotDSeriesShown());
    EXPECT_EQ(window.Chart()->Series(0)->count(), 301);
    ExpectEmptyRotDTab();
    EXPECT_TRUE(platform.Boxes().empty());
    EXPECT_TRUE(platform.Texts("RunWithProgress").empty());

    window.ClearData();
    EXPECT_EQ(second->count(), 0);
}

// A pair of different lengths: the elastic spectra are those of the first
// record alone, the store holds the core's RotD curves bit for bit, the tab
// shows them with the extension, the chart draws them for SD and PSA against
// period or frequency; unchecking and analysing again takes them all away.
TEST_F(RotDPage, TwoComponentsShowTheCoresRotDCurvesUntilUnchecked) {
    Import({{"A.txt", 900}, {"B.txt", 700}});
    SetDamping({"10", "5"});
    Analyse(0, -1);
    const std::vector<std::vector<DOUBLEVECTOR>> alone = Tables(store);

    Analyse(0, 1);
    EXPECT_TRUE(platform.Boxes().empty());
    EXPECT_EQ(Tables(store), alone);
    ASSERT_EQ(store.DampingRatios, (DOUBLEVECTOR{0.05, 0.1}));
    const RotDCurves expected = Direct(0, 1);
    EXPECT_EQ(store.RotD.RotD50SD, expected.RotD50SD);
    EXPECT_EQ(store.RotD.RotD100SD, expected.RotD100SD);
    EXPECT_EQ(store.RotD.RotD50PSA, expected.RotD50PSA);
    EXPECT_EQ(store.RotD.RotD100PSA, expected.RotD100PSA);
    EXPECT_EQ(store.RotD.RotD100Angle, expected.RotD100Angle);
    ASSERT_EQ(expected.RotD50PSA.size(), 2u);
    ASSERT_EQ(expected.RotD50PSA[0].size(), 301u);

    // The tab: every cell of the core's values.
    StringGrid* table = window.RotD()->Table();
    ASSERT_EQ(table->ColCount(), 11);
    ASSERT_EQ(table->RowCount(), 302);
    EXPECT_EQ(table->Cell(0, 0), "Period[sec]");
    EXPECT_EQ(table->Cell(1, 0), "RotD50 Pseudo-Acc.Damp.=5%");
    EXPECT_EQ(table->Cell(8, 0), "RotD100 Angle Damp.=10%");
    EXPECT_EQ(table->Cell(10, 0), "RotD100 Disp.Damp.=10%");
    for (std::size_t i = 0; i < 301; ++i) {
        const int row = static_cast<int>(i) + 1;
        ASSERT_EQ(table->Cell(0, row), QString::fromStdString(FormatFixed(store.Periods[i], 6)));
        for (std::size_t j = 0; j < 2; ++j) {
            const int c = 1 + static_cast<int>(j) * RotDPanel::ColumnsPerRatio;
            const auto text = [](double x) { return QString::fromStdString(FormatFixed(x, 6)); };
            ASSERT_EQ(table->Cell(c, row), text(expected.RotD50PSA[j][i]));
            ASSERT_EQ(table->Cell(c + 1, row), text(expected.RotD100PSA[j][i]));
            ASSERT_EQ(table->Cell(c + 2, row), QString::number(expected.RotD100Angle[j][i]));
            ASSERT_EQ(table->Cell(c + 3, row), text(expected.RotD50SD[j][i]));
            ASSERT_EQ(table->Cell(c + 4, row), text(expected.RotD100SD[j][i]));
        }
    }
    EXPECT_EQ(window.RotD()->Note()->text(),
              "RotD50 and RotD100 of A.txt and B.txt; angles in degrees from A.txt towards "
              "B.txt. B.txt extended with zeros from 700 to 900 samples.");
    // Copied like the other tables.
    table->SelectAllAction()->trigger();
    table->CopyAction()->trigger();
    EXPECT_TRUE(platform.clipboard.startsWith(
        "Period[sec]\tRotD50 Pseudo-Acc.Damp.=5%\tRotD100 Pseudo-Acc.Damp.=5%\t"));
    EXPECT_EQ(platform.clipboard.count('\n'), 302); // the headings and 301 periods

    // The chart: which axes show the RotD curves, and their points.
    SpectraChart* chart = window.Chart();
    struct View {
        int x, y;         // cbb5, cbb7
        bool logarithmic; // both axes
        const std::vector<DOUBLEVECTOR>* rotd50;
        const std::vector<DOUBLEVECTOR>* rotd100;
    };
    const View views[] = {
        {0, 4, false, &expected.RotD50PSA, &expected.RotD100PSA},
        {0, 0, false, &expected.RotD50SD, &expected.RotD100SD},
        {1, 4, false, &expected.RotD50PSA, &expected.RotD100PSA},
        {0, 4, true, &expected.RotD50PSA, &expected.RotD100PSA},
        {0, 1, false, nullptr, nullptr}, // velocity: no RotD
        {2, 4, false, nullptr, nullptr}, // against one component's SD: none
    };
    for (const View& view : views) {
        SCOPED_TRACE(testing::Message() << view.x << " " << view.y << " " << view.logarithmic);
        chart->XAxisList()->setCurrentIndex(view.x);
        chart->YAxisList()->setCurrentIndex(view.y);
        chart->XScaleList()->setCurrentIndex(view.logarithmic ? 1 : 0);
        chart->YScaleList()->setCurrentIndex(view.logarithmic ? 1 : 0);
        EXPECT_TRUE(chart->Series(1)->isVisible());
        EXPECT_FALSE(chart->Series(2)->isVisible());
        if (view.rotd50 == nullptr) {
            EXPECT_FALSE(AnyRotDSeriesShown());
            continue;
        }
        const DOUBLEVECTOR& x = view.x == 0 ? store.Periods : store.Frequencies;
        for (int u = 0; u < 2; ++u) {
            const auto curve = static_cast<std::size_t>(u);
            for (auto [which, values] : {std::pair{RotDLine::RotD50, view.rotd50},
                                         std::pair{RotDLine::RotD100, view.rotd100}}) {
                QList<QPointF> points;
                for (std::size_t i = view.x == 1 ? 1 : 0; i < 301; ++i) {
                    if (!view.logarithmic || (x[i] > 0 && (*values)[curve][i] > 0)) {
                        points.append(QPointF(x[i], (*values)[curve][i]));
                    }
                }
                QLineSeries* line = chart->RotDSeries(which, u);
                EXPECT_TRUE(line->isVisible());
                EXPECT_EQ(line->points(), points);
            }
        }
        EXPECT_EQ(chart->RotDSeries(RotDLine::RotD50, 0)->name(), "RotD50 5%");
        EXPECT_EQ(chart->RotDSeries(RotDLine::RotD100, 1)->name(), "RotD100 10%");
        EXPECT_FALSE(chart->RotDSeries(RotDLine::RotD50, 2)->isVisible());
        // The axis reaches the highest RotD100 value drawn.
        const auto& top = (*view.rotd100)[0];
        EXPECT_GE(Bounds(*chart->YAxis()).max, *std::max_element(top.begin(), top.end()));
    }
    chart->XScaleList()->setCurrentIndex(0);
    chart->YScaleList()->setCurrentIndex(0);
    chart->XAxisList()->setCurrentIndex(0);
    chart->YAxisList()->setCurrentIndex(4);
    ASSERT_TRUE(AnyRotDSeriesShown());

    Analyse(0, -1);
    EXPECT_TRUE(store.RotD.RotD50PSA.empty());
    EXPECT_EQ(Tables(store), alone);
    EXPECT_FALSE(AnyRotDSeriesShown());
    ExpectEmptyRotDTab();
    EXPECT_TRUE(platform.Boxes().empty());
}

// The same record as both components is a valid pair: along 45 degrees the
// two peaks add up, so RotD100 = sqrt(2) x the record's own SD (and PGA) at
// 45 degrees, and RotD50 stays below it.
TEST_F(RotDPage, TheSameRecordTwiceIsAValidPair) {
    Import({{"A.txt", 600}});
    Analyse(0, 0);
    EXPECT_TRUE(platform.Boxes().empty());
    ASSERT_EQ(store.RotD.RotD100SD.size(), 1u);
    const double root2 = std::sqrt(2.0);
    for (std::size_t i = 1; i < store.Periods.size(); ++i) {
        const double sd = store.DisplacementCurves[0][i];
        EXPECT_NEAR(store.RotD.RotD100SD[0][i], root2 * sd, 1e-9 * sd) << store.Periods[i];
        EXPECT_EQ(store.RotD.RotD100Angle[0][i], 45);
        EXPECT_LT(store.RotD.RotD50SD[0][i], store.RotD.RotD100SD[0][i]);
    }
    EXPECT_NEAR(store.RotD.RotD100PSA[0][0], root2 * Record(0).PeakAcceleration(), 1e-12);
    EXPECT_EQ(window.RotD()->Note()->text(), "RotD50 and RotD100 of A.txt and A.txt; angles in "
                                             "degrees from A.txt towards A.txt.");
}

// A pair the core refuses: the warning in the program's words (and the
// user's decimal separator), after which the elastic spectra of the first
// record are stored and shown as without a second component, and the RotD
// curves of an earlier pair are gone from the store, the chart and the tab.
TEST_F(RotDPage, ARefusedPairKeepsTheElasticSpectraAndSaysWhy) {
    struct Case {
        const char* name;
        int second;
        char separator;
        const char* warning;
    };
    const Case cases[] = {
        {"time steps", 2, '.',
         "The two components have different time steps (0.01 s and 0.02 s): no RotD spectra!"},
        {"comma", 2, ',',
         "The two components have different time steps (0,01 s and 0,02 s): no RotD spectra!"},
        {"empty", 3, '.', "E has no samples: no RotD spectra!"},
    };
    std::vector<std::unique_ptr<TimeHistory>> records;
    records.push_back(MakeRecord("A", 500, 0.0));
    records.push_back(MakeRecord("B", 500, 1.3));
    records.push_back(MakeRecord("C", 250, 1.3, 0.02));
    records.push_back(std::make_unique<TimeHistory>("E", 0.01));
    Use(std::move(records));
    Analyse(0, -1);
    const std::vector<std::vector<DOUBLEVECTOR>> alone = Tables(store);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform.decimalSeparator = c.separator;
        Analyse(0, 1);
        ASSERT_EQ(store.RotD.RotD50PSA.size(), 1u);
        ASSERT_TRUE(AnyRotDSeriesShown());
        platform.calls.clear();

        Analyse(0, c.second);
        EXPECT_EQ(platform.Texts("Warning"), (std::vector<QString>{c.warning}));
        EXPECT_EQ(platform.Boxes().size(), 1u);
        EXPECT_EQ(Tables(store), alone);
        EXPECT_EQ(store.Periods.size(), 301u);
        EXPECT_TRUE(store.RotD.RotD50PSA.empty());
        EXPECT_EQ(window.Chart()->Series(0)->count(), 301);
        EXPECT_EQ(window.Grids()[4]->RowCount(), 302);
        EXPECT_FALSE(AnyRotDSeriesShown());
        ExpectEmptyRotDTab();
        platform.calls.clear();
    }
}

// A long pair runs behind the progress dialog as one job with the same
// results; cancelling it, also once the elastic part is done, keeps the last
// analysis (its RotD curves too) and says nothing.
TEST_F(RotDPage, ALongPairRunsBehindTheProgressDialogAndCancellingKeepsTheLast) {
    Import({{"A.txt", 800}, {"B.txt", 800}});
    SetDamping({"2", "5"});
    Analyse(0, 1);
    const SpectraStore direct = store;
    ASSERT_EQ(direct.RotD.RotD100PSA.size(), 2u);
    const int rows = window.RotD()->Table()->RowCount();

    window.SetLongAnalysisWork(0);
    Analyse(1, 0);
    EXPECT_EQ(platform.Texts("RunWithProgress"),
              (std::vector<QString>{"Analyzing B.txt and A.txt ..."}));
    EXPECT_TRUE(platform.Boxes().empty());
    const RotDCurves turned = Direct(1, 0);
    EXPECT_EQ(store.RotD.RotD100PSA, turned.RotD100PSA);
    EXPECT_EQ(store.RotD.RotD50SD, turned.RotD50SD);
    for (std::size_t i = 0; i < platform.percents.size(); ++i) {
        EXPECT_GE(platform.percents[i], i > 0 ? platform.percents[i - 1] : 0);
        EXPECT_LE(platform.percents[i], 100);
    }

    Analyse(0, 1);
    ASSERT_EQ(store.RotD.RotD100PSA, direct.RotD.RotD100PSA);
    // "Cancel" at once, and "Cancel" pressed while the pair is computed (the
    // elastic analysis asks for it just before it returns).
    for (bool afterElastic : {false, true}) {
        SCOPED_TRACE(afterElastic);
        platform.calls.clear();
        platform.cancelAfterPolls = afterElastic ? -1 : 0;
        if (afterElastic) {
            window.SetSpectraAnalysis([](SpectraEngine& engine, const TimeHistory& record,
                                         const AnalysisSettings& settings, SpectraStore& into,
                                         char separator, SpectraProgress* progress) {
                SpectraOutcome outcome =
                    AnalyzeIntoStore(engine, record, settings, into, separator, progress);
                progress->RequestCancel();
                return outcome;
            });
        }
        SetDamping({"5", "10", "20"});
        Analyse(1, 0);
        EXPECT_EQ(platform.Texts("RunWithProgress").size(), 1u);
        EXPECT_TRUE(platform.Boxes().empty());
        EXPECT_EQ(store.DampingRatios, direct.DampingRatios);
        EXPECT_EQ(Tables(store), Tables(direct));
        EXPECT_EQ(store.RotD.RotD100PSA, direct.RotD.RotD100PSA);
        EXPECT_EQ(store.RotD.RotD100Angle, direct.RotD.RotD100Angle);
        EXPECT_EQ(window.RotD()->Table()->RowCount(), rows);
        EXPECT_TRUE(window.RotD()->Note()->text().startsWith("RotD50 and RotD100 of A.txt"));
        EXPECT_TRUE(AnyRotDSeriesShown());
    }
}

} // namespace
