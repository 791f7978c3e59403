// The main window's commands, run headless through the fake desktop.
#include "app/BusyCursor.h"
#include "app/Unit1.h"
#include "export/DuctilityReport.h"
#include "info/HoverLabel.h"
#include "info/Links.h"
#include "spectra/CircularFrequency.h"
#include "spectra/DampingAndPeriods.h"
#include "support/FakePlatform.h"
#include "text/NumberText.h"
#include "ui/ChartExport.h"
#include "ui/DuctilityPanel.h"
#include "ui/SpectraChart.h"
#include "ui/StringGrid.h"
#include "ui/TimeHistoryPlots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QXYSeries>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A small record with a realistic shape: a decaying two-frequency motion (g).
std::string Motion(int samples, double scale = 1.0) {
    // Each sample is written at the stream's default precision of six significant digits, so two
    // records imported from this text are equal but a scaled copy is not an exact multiple; the
    // comparison test writes its own motion at 17 digits for that reason.
    std::ostringstream text;
    for (int i = 0; i < samples; ++i) {
        // Time advances in steps of 0.01 s, so the default 200 samples span 2 s of the decaying
        // motion, and 2000 samples span 20 s.
        const double t = i * 0.01;
        text << scale * 0.3 * std::exp(-0.8 * t) * (std::sin(9.0 * t) + 0.4 * std::sin(23.0 * t))
             << "\n";
    }
    // Every call with the same arguments returns the same text, so records imported through the
    // fixture differ only in their names.
    return text.str();
}

// Each test gets a fresh temporary folder, fake platform and main window. The members are declared
// in the order they must be built: the window takes the platform in its constructor, so the
// platform is constructed before it and destroyed after it. `store` is a reference into the
// window's workspace and is valid only while the window lives.
class Commands : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart. Clearing the folder first removes
        // anything a run that ended early left behind.
        folder = fs::temp_directory_path() / ("vorsen-commands-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Removes every file the test imported or exported, so no test sees another's output.
    void TearDown() override { fs::remove_all(folder); }

    // The parent directories are created first, so names such as "in/A.txt" work. Binary mode
    // writes "\n" unchanged on every platform, so the importer sees the same bytes everywhere.
    QString Write(const std::string& name, const std::string& text) {
        const fs::path path = folder / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return QString::fromStdString(path.string());
    }
    // Imports each name from the "in" subfolder with the same motion of `samples` samples. The
    // default of 200 samples keeps the analysis short.
    void Import(const std::vector<std::string>& names, int samples = 200) {
        QStringList files;
        for (const std::string& name : names) {
            files << Write("in/" + name, Motion(samples));
        }
        // Calls the import directly with a default ImportChoice, so no dialog or file chooser is
        // involved.
        window.ImportRecordFiles(ImportChoice{}, files);
    }
    // A missing widget is reported with its object name as a test failure, and the null pointer is
    // still returned to the caller.
    template <typename T> T* Find(const char* name) {
        T* widget = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QListWidget* List(const char* name) { return Find<QListWidget>(name); }
    QString Text(const char* box) { return Find<QLineEdit>(box)->text(); }
    // The damping combo's index is the number of ratios minus one, and the fields from edt16
    // upward hold the percents. For example, {"5", "100"} sets index 1, edt16 to "5" and edt17 to
    // "100", which is the field the refusal test expects to receive focus.
    void SetDamping(const std::vector<QString>& percents) {
        Find<QComboBox>("cbb6")->setCurrentIndex(static_cast<int>(percents.size()) - 1);
        for (std::size_t i = 0; i < percents.size(); ++i) {
            Find<QLineEdit>(("edt" + std::to_string(16 + i)).c_str())->setText(percents[i]);
        }
    }
    // Only sets rows to checked and never unchecks others. Each row must already exist in the
    // named list.
    void Check(const char* list, std::initializer_list<int> rows) {
        for (int row : rows) {
            List(list)->item(row)->setCheckState(Qt::Checked);
        }
    }
    QPushButton* Button(const char* name) { return Find<QPushButton>(name); }

    fs::path folder;
    FakePlatform platform;
    TForm1 window{platform};
    SpectraStore& store = window.workspace().SpectraStore;
};

// ---- record list commands ----

TEST_F(Commands, PopupCommandsActOnTheListOfThePageShown) {
    // Three records fill both record lists, so each list's checked count can be read on its own.
    Import({"A.txt", "B.txt", "C.txt"});
    // With the second page shown, "Check All" touches only that page's list: edt15 counts its
    // three checks while the first list and its count edt3 stay at zero.
    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(1);
    window.CheckAll();
    EXPECT_EQ(Text("edt15"), "3");
    EXPECT_EQ(Text("edt3"), "0");
    EXPECT_EQ(List("lst1")->item(0)->checkState(), Qt::Unchecked);

    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(0);
    // Checking rows 0 and 2 updates edt3 at once, without any command being run.
    Check("lst1", {0, 2});
    EXPECT_EQ(Text("edt3"), "2");
    // Inverting two checks out of three leaves only row 1 checked, so the count goes from 2 to 1.
    window.InvertCheck();
    EXPECT_EQ(List("lst1")->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(List("lst1")->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(List("lst1")->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(Text("edt3"), "1");
    window.CheckNone();
    EXPECT_EQ(Text("edt3"), "0");
    // The other page's count still reads 3, so "Check None" acted only on the list shown.
    EXPECT_EQ(Text("edt15"), "3");
}

TEST_F(Commands, PopupCommandsOnEmptyListsShowZero) {
    // Running the commands on both pages with no records must leave both counts at "0" rather than
    // fail on an empty list.
    for (int page : {0, 1}) {
        window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(page);
        window.CheckAll();
        window.InvertCheck();
    }
    EXPECT_EQ(Text("edt3"), "0");
    EXPECT_EQ(Text("edt15"), "0");
    // The one popup serves both lists.
    auto* menu = window.findChild<QMenu*>("RecordListMenu");
    ASSERT_NE(menu, nullptr);
    QStringList captions;
    for (QAction* action : menu->actions()) {
        captions << action->text();
    }
    EXPECT_EQ(captions, (QStringList{"Check All", "Check None", "Invert Check"}));
}

TEST_F(Commands, SelectingInTheSpectraListMovesTheRecordChooserWithoutAnalysing) {
    // Only a list selection is made here; the empty periods and curves afterwards show that no
    // analysis ran.
    Import({"A.txt", "B.txt"});
    List("lst3")->setCurrentRow(1);
    EXPECT_EQ(Find<QComboBox>("cbb4")->currentText(), "B.txt");
    EXPECT_TRUE(store.DisplacementCurves.empty());
    EXPECT_TRUE(store.Periods.empty());
}

TEST_F(Commands, SelectingInTheTimeHistoryListPlotsThatRecord) {
    // The two records have three and two samples, so the number of plotted points shows which
    // record is on show.
    QStringList files = {Write("A.txt", "0\n0.3\n-0.2\n"), Write("B.txt", "0.5\n0.1\n")};
    window.ImportRecordFiles(ImportChoice{}, files);
    TimeHistoryPlots* plots = window.Plots();
    // Right after import the first record, with its three samples, is plotted.
    EXPECT_EQ(plots->Samples(TimeHistoryPlots::AccelerationChart, 0).size(), 3);
    List("lst1")->setCurrentRow(1);
    ASSERT_EQ(plots->Samples(TimeHistoryPlots::AccelerationChart, 0).size(), 2);
    // The second record's first sample is 0.5, which confirms the plot switched to it and not just
    // to a record of the same length.
    EXPECT_EQ(plots->Samples(TimeHistoryPlots::AccelerationChart, 0)[0].y(), 0.5);
}

TEST_F(Commands, ClearDataEmptiesPlotsTablesChartAndAnOpenViewer) {
    // An analysis and an open viewer come first, so that clearing has something to empty in each
    // place.
    Import({"A.txt"});
    window.btn11Click();
    window.ShowDetailedData();
    ASSERT_NE(window.Viewer(), nullptr);
    Button("btnClear")->click();
    EXPECT_TRUE(window.Plots()->Samples(TimeHistoryPlots::AccelerationChart, 0).isEmpty());
    for (int i = 0; i < SpectraChart::SeriesCount; ++i) {
        EXPECT_EQ(window.Chart()->Series(i)->count(), 0);
        EXPECT_FALSE(window.Chart()->Series(i)->isVisible());
    }
    // The table keeps its size, a heading row plus 301 period rows, but its heading and value
    // cells are blank.
    const StringGrid& grid = *window.Grids()[0];
    EXPECT_EQ(grid.RowCount(), 302);
    EXPECT_EQ(grid.Cell(0, 0), "");
    EXPECT_EQ(grid.Cell(1, 1), "");
    ASSERT_NE(window.Viewer(), nullptr);
    // The viewer stays open with an empty record chooser instead of being closed.
    EXPECT_EQ(window.Viewer()->RecordChooser()->count(), 0);
    // Analysis results of the store's lists stay; the curves are gone.
    EXPECT_EQ(store.DampingRatios.size(), 1u);
    EXPECT_EQ(store.Periods.size(), 301u);
    EXPECT_TRUE(store.AccelerationCurves.empty());
}

// ---- the spectra driver ----

TEST_F(Commands, AnalysisFillsTheStoreWithOneCurvePerRatioAndPeriod) {
    // Three percents with a duplicate: the store keeps each ratio once and in rising order, so
    // {"20", "5", "20"} becomes {0.05, 0.2}.
    Import({"A.txt"});
    SetDamping({"20", "5", "20"});
    Button("btn11")->click();
    ASSERT_EQ(store.DampingRatios, (DOUBLEVECTOR{0.05, 0.2}));
    ASSERT_EQ(store.Periods.size(), 301u);
    const TimeHistory& record = *window.workspace().Records[0];
    // All five tables must have one curve per ratio, and each curve one value per period.
    for (const auto* table :
         {&store.DisplacementCurves, &store.VelocityCurves, &store.PseudoVelocityCurves,
          &store.AccelerationCurves, &store.PseudoAccelerationCurves}) {
        ASSERT_EQ(table->size(), 2u);
        for (const DOUBLEVECTOR& curve : *table) {
            EXPECT_EQ(curve.size(), 301u);
        }
    }
    for (std::size_t j = 0; j < 2; ++j) {
        // At period zero the displacement, velocity and pseudo-velocity are exactly 0, and both
        // accelerations equal the record's peak acceleration.
        EXPECT_EQ(store.DisplacementCurves[j][0], 0.0);
        EXPECT_EQ(store.VelocityCurves[j][0], 0.0);
        EXPECT_EQ(store.PseudoVelocityCurves[j][0], 0.0);
        EXPECT_EQ(store.AccelerationCurves[j][0], record.PeakAcceleration());
        EXPECT_EQ(store.PseudoAccelerationCurves[j][0], record.PeakAcceleration());
        for (std::size_t i = 1; i < store.Periods.size(); ++i) {
            // Exact equality is required here, so the store must compute PSV and PSA from SD with
            // this same expression and order of operations.
            const double omega = CircularFrequencyConstant / store.Periods[i];
            const double sd = store.DisplacementCurves[j][i];
            EXPECT_EQ(store.PseudoVelocityCurves[j][i], omega * sd);
            EXPECT_EQ(store.PseudoAccelerationCurves[j][i], omega * omega * sd / 980.0);
        }
    }
    EXPECT_TRUE(platform.Boxes().empty());
    // A short analysis runs at once, without the progress dialog.
    EXPECT_TRUE(platform.Texts("RunWithProgress").empty());
    // The chart and the tables show the result.
    EXPECT_EQ(window.Chart()->Series(0)->count(), 301);
    EXPECT_EQ(window.Chart()->Series(1)->count(), 301);
    EXPECT_FALSE(window.Chart()->Series(2)->isVisible());
    // The displacement table has a period column plus one column per ratio; column 2 is headed by
    // the second ratio, 20%.
    EXPECT_EQ(window.Grids()[0]->ColCount(), 3);
    EXPECT_EQ(window.Grids()[0]->Cell(2, 0), "Damp.=20%");
}

TEST_F(Commands, AnalysisDrawsOnTheChosenAxisScales) {
    Import({"A.txt"});
    // The scales are chosen before any analysis, so the first drawing must already respect them.
    window.Chart()->XScaleList()->setCurrentIndex(1); // "Logarithmic", before any analysis
    window.Chart()->YScaleList()->setCurrentIndex(1);
    Button("btn11")->click();
    ASSERT_EQ(store.Periods.size(), 301u);
    // Every point with a positive period and a positive displacement, in order.
    QList<QPointF> expected;
    for (std::size_t i = 0; i < store.Periods.size(); ++i) {
        // Logarithmic axes drop every point whose period or value is not positive. The period-zero
        // point is always dropped, which is why fewer than 301 points remain.
        if (store.Periods[i] > 0.0 && store.DisplacementCurves[0][i] > 0.0) {
            expected.append(QPointF(store.Periods[i], store.DisplacementCurves[0][i]));
        }
    }
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_LT(expected.size(), 301);
    EXPECT_EQ(window.Chart()->Series(0)->points(), expected);

    // Going back to linear scales restores all 301 points, including the origin at period zero.
    window.Chart()->XScaleList()->setCurrentIndex(0); // back to "Linear"
    window.Chart()->YScaleList()->setCurrentIndex(0);
    EXPECT_EQ(window.Chart()->Series(0)->count(), 301);
    EXPECT_EQ(window.Chart()->Series(0)->at(0), QPointF(0.0, 0.0));
}

TEST_F(Commands, ACorrectedRecordIsAnalysedFromItsCorrectedSeries) {
    Import({"A.txt"});
    Button("btn11")->click();
    const DOUBLEVECTOR uncorrected = store.DisplacementCurves[0];
    // Parabolic correction is chosen, so the correction applied next differs from the raw series.
    Find<QRadioButton>("rbParabolic")->setChecked(true);
    Button("btnApplyCorrection")->click();
    ASSERT_TRUE(window.workspace().Records[0]->IsCorrected());
    Button("btn11")->click();
    // The displacement curve must change, because the second analysis reads the corrected series.
    EXPECT_NE(store.DisplacementCurves[0], uncorrected);
    EXPECT_EQ(store.AccelerationCurves[0][0], window.workspace().Records[0]->PeakAcceleration());
}

TEST_F(Commands, RefusedDampingKeepsTheOldCurvesAndFocusesTheField) {
    Import({"A.txt"});
    Button("btn11")->click();
    // The window is shown so that the refused field can actually take keyboard focus.
    window.show();
    SetDamping({"5", "100"});
    Button("btn11")->click();
    ASSERT_EQ(platform.Texts("Warning"),
              (std::vector<QString>{"Damping Ratio must be less than 1!"}));
    // After the refusal the ratio list is empty, while the curves, periods, chart and table from
    // the earlier analysis remain.
    EXPECT_TRUE(store.DampingRatios.empty());
    EXPECT_EQ(store.DisplacementCurves.size(), 1u);
    EXPECT_EQ(store.Periods.size(), 301u);
    EXPECT_EQ(window.Chart()->Series(0)->count(), 301);
    EXPECT_EQ(window.Grids()[0]->RowCount(), 302);
    EXPECT_EQ(window.focusWidget(), Find<QLineEdit>("edt17"));

    // The chart redrawn from this inconsistent store reads past nothing.
    window.Chart()->XAxisList()->setCurrentIndex(1);
    // No expectation follows: the test checks only that these two redraws, with no ratios against
    // one stored curve, complete.
    window.Chart()->YAxisList()->setCurrentIndex(4);
}

TEST_F(Commands, NotANumberDampingShowsTheTextInQuotes) {
    // A single field holding "5%" cannot be read as a number, and the warning quotes the text
    // exactly as typed.
    Import({"A.txt"});
    SetDamping({"5%"});
    Button("btn11")->click();
    EXPECT_EQ(platform.Texts("Warning"),
              (std::vector<QString>{"\"5%\" is not a valid floating number!"}));
}

TEST_F(Commands, AnalysisThatRunsOutOfMemoryKeepsTheLastSpectraAndSaysSo) {
    // A normal analysis first, so that there are spectra to keep.
    Import({"A.txt"});
    Button("btn11")->click();
    const std::vector<DOUBLEVECTOR> before = store.DisplacementCurves;
    const int rows = window.Grids()[0]->RowCount();
    ASSERT_EQ(before.size(), 1u);
    // The injected analysis replaces the real one for every later call in this window and always
    // throws.
    window.SetSpectraAnalysis([](SpectraEngine&, const TimeHistory&, const AnalysisSettings&,
                                 SpectraStore&, char,
                                 SpectraProgress*) -> SpectraOutcome { throw std::bad_alloc(); });
    // New ratios are chosen so that a table rebuilt by mistake would have a different shape than
    // the one recorded before.
    SetDamping({"2", "5"});
    Button("btn11")->click();
    EXPECT_EQ(platform.Texts("Warning"),
              (std::vector<QString>{"Not enough memory to analyse A.txt"}));
    // Running out of memory is turned into a warning naming the record, not passed to the generic
    // error report.
    EXPECT_TRUE(platform.Texts("ErrorReport").empty());
    EXPECT_EQ(store.DisplacementCurves, before);
    EXPECT_EQ(window.Grids()[0]->RowCount(), rows);

    // The same when the analysis runs on a worker behind the progress dialog:
    // what it throws reaches the command.
    window.SetLongAnalysisWork(0);
    Button("btn11")->click();
    EXPECT_EQ(platform.Texts("RunWithProgress").size(), 1u);
    EXPECT_EQ(platform.Texts("Warning"),
              (std::vector<QString>{"Not enough memory to analyse A.txt",
                                    "Not enough memory to analyse A.txt"}));
    EXPECT_EQ(store.DisplacementCurves, before);
}

// Every table of the store, in stored order.
std::vector<std::vector<DOUBLEVECTOR>> Tables(const SpectraStore& s) {
    return {s.DisplacementCurves, s.VelocityCurves, s.PseudoVelocityCurves, s.AccelerationCurves,
            s.PseudoAccelerationCurves};
}

TEST_F(Commands, ALongAnalysisRunsBehindTheProgressDialogWithTheSameResults) {
    // A direct run gives the reference result. The store is then cleared, so equality afterwards
    // proves that the long path filled it again.
    Import({"A.txt"});
    SetDamping({"2", "5", "10"});
    Button("btn11")->click();
    ASSERT_TRUE(platform.Texts("RunWithProgress").empty());
    const SpectraStore direct = store;
    ClearSpectra(store);

    window.SetLongAnalysisWork(0); // every analysis is long
    Button("btn11")->click();
    EXPECT_EQ(platform.Texts("RunWithProgress"), (std::vector<QString>{"Analyzing A.txt ..."}));
    EXPECT_EQ(store.DampingRatios, direct.DampingRatios);
    EXPECT_EQ(store.Periods, direct.Periods);
    EXPECT_EQ(Tables(store), Tables(direct));
    EXPECT_TRUE(platform.Boxes().empty());
    EXPECT_EQ(window.Grids()[0]->RowCount(), 302);
    // The reported percentages never fall and never exceed 100; the first one is compared against
    // 0.
    for (std::size_t i = 0; i < platform.percents.size(); ++i) {
        EXPECT_GE(platform.percents[i], i > 0 ? platform.percents[i - 1] : 0);
        EXPECT_LE(platform.percents[i], 100);
    }
}

// Settings that pass every check but ask for about 6 x 10^9 sub-steps per ratio
// on 2,000 samples: seconds to minutes.
void AskForHours(AnalysisSettings& settings) {
    // Only this field changes. Callers reset the whole struct with AnalysisSettings{} once they
    // are done.
    settings.MaxDtOverT = 1e-6; // 500,001 sub-steps per record step at 0.02 s
}

// "Cancel" in the progress dialog, at once or once the analysis has begun: the
// store, the chart, the tables and the lists stay as they were, and nothing is
// said.
TEST_F(Commands, ACancelledAnalysisKeepsTheLastSpectraAndTheLists) {
    // With zero polls "Cancel" is pressed at once; with three it is pressed after the work has
    // started. Each pass imports its records again, because the pass ends with ClearData.
    for (int polls : {0, 3}) {
        SCOPED_TRACE(polls);
        // 2000 samples with the slow settings below make the analysis long enough for the cancel
        // to land before it ends.
        Import({"A.txt", "B.txt"}, 2000);
        Button("btn11")->click();
        // A snapshot of the whole store and of what the table and chart show, to compare against
        // after the cancel.
        const SpectraStore before = store;
        const int rows = window.Grids()[0]->RowCount();
        const QString firstCell = window.Grids()[0]->Cell(1, 5);
        const int points = window.Chart()->Series(0)->count();

        AskForHours(window.workspace().AnalysisSettings);
        // The second record and new ratios are chosen, so that any partial result would show up as
        // a difference from the snapshot.
        Find<QComboBox>("cbb4")->setCurrentIndex(1);
        SetDamping({"5", "10"});
        platform.cancelAfterPolls = polls;
        Button("btn11")->click();
        EXPECT_EQ(platform.Texts("RunWithProgress"), (std::vector<QString>{"Analyzing B.txt ..."}));
        EXPECT_TRUE(platform.Boxes().empty());
        EXPECT_EQ(store.DampingRatios, before.DampingRatios);
        EXPECT_EQ(store.Periods, before.Periods);
        EXPECT_EQ(store.Frequencies, before.Frequencies);
        EXPECT_EQ(Tables(store), Tables(before));
        EXPECT_EQ(window.Grids()[0]->RowCount(), rows);
        EXPECT_EQ(window.Grids()[0]->Cell(1, 5), firstCell);
        EXPECT_EQ(window.Chart()->Series(0)->count(), points);
        // The record count and both record lists are unchanged; cancelling touches nothing outside
        // the analysis.
        EXPECT_EQ(Text("edt14"), "2");
        EXPECT_EQ(List("lst3")->count(), 2);
        EXPECT_EQ(Find<QComboBox>("cbb4")->count(), 2);

        // Resets the window, the settings and the call log so that the next pass starts as this
        // one did.
        window.ClearData();
        window.workspace().AnalysisSettings = AnalysisSettings{};
        platform.calls.clear();
    }
}

TEST_F(Commands, ACancelledSpectraExportWritesNothingMoreAndSaysHowMany) {
    // Two checked records with slow settings. Cancelling on the second poll stops the export
    // before the first report is finished.
    Import({"A.txt", "B.txt"}, 2000);
    AskForHours(window.workspace().AnalysisSettings);
    Check("lst3", {0, 1});
    const fs::path out = folder / "rs";
    fs::create_directories(out);
    platform.folderAnswers.push_back(QString::fromStdString(out.string()));
    platform.cancelAfterPolls = 2;
    Button("btnExportSpectra")->click();
    EXPECT_EQ(platform.Texts("RunWithProgress"),
              (std::vector<QString>{"Writing the spectra reports ..."}));
    EXPECT_EQ(platform.Texts("Information"),
              (std::vector<QString>{"Cancelled: 0 of 2 reports were written."}));
    EXPECT_TRUE(platform.Texts("Warning").empty());
    // No report file, complete or partial, is left in the output folder.
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(Commands, AnalysisWithNothingChosenDoesNothing) {
    // Nothing is imported, so the command returns before showing any dialog or message.
    Button("btn11")->click();
    EXPECT_TRUE(platform.calls.empty());
    EXPECT_TRUE(store.Periods.empty());
}

TEST_F(Commands, DegenerateNewmarkBetaIsRefusedBeforeComputing) {
    Import({"A.txt"});
    Button("btn11")->click();
    // Method 1 with a zero beta passes the earlier checks but must be refused before any computing
    // starts.
    window.workspace().AnalysisSettings.Method = 1;
    window.workspace().AnalysisSettings.NewmarkBeta = 0;
    Button("btn11")->click();
    ASSERT_EQ(platform.Texts("Warning").size(), 1u);
    EXPECT_EQ(platform.Texts("Warning")[0], "Newmark's Beta must not be zero!");
    EXPECT_EQ(store.DisplacementCurves.size(), 1u);
    // The kept curve from the first analysis has only finite values, so nothing from the refused
    // run reached it.
    for (double value : store.DisplacementCurves[0]) {
        EXPECT_TRUE(std::isfinite(value));
    }
}

// ---- baseline correction ----

TEST_F(Commands, BaselineCommandFollowsTheRadioChoice) {
    Import({"A.txt"});
    TimeHistory& record = *window.workspace().Records[0];
    // With the initially chosen radio button the command corrects the record with type 0 and
    // stores a corrected velocity as long as the original.
    Button("btnApplyCorrection")->click();
    EXPECT_TRUE(record.IsCorrected());
    EXPECT_EQ(record.GetCorrectionType(), 0);
    EXPECT_EQ(record.GetCorrectedVelocity().size(), record.GetVelocity().size());
    // The velocity chart's second series holds the corrected velocity, one point per sample.
    EXPECT_EQ(window.Plots()->Samples(TimeHistoryPlots::VelocityChart, 1).size(), record.Count());

    Find<QRadioButton>("rbNone")->setChecked(true);
    // "None" removes the correction and empties that series, without any message.
    Button("btnApplyCorrection")->click();
    EXPECT_FALSE(record.IsCorrected());
    EXPECT_TRUE(window.Plots()->Samples(TimeHistoryPlots::VelocityChart, 1).isEmpty());
    EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(Commands, BaselineCommandWithoutSelectionDoesNothing) {
    Import({"A.txt"});
    // The command acts on the selected record of the first list; with no selection it does nothing
    // at all.
    List("lst1")->clearSelection();
    Button("btnApplyCorrection")->click();
    EXPECT_FALSE(window.workspace().Records[0]->IsCorrected());
    // The plots were not redrawn away either.
    EXPECT_EQ(window.Plots()->Samples(TimeHistoryPlots::AccelerationChart, 0).size(), 200);
}

TEST_F(Commands, AOneSampleRecordCannotBeCorrected) {
    // A single sample is too short to correct: the command warns, leaves the record uncorrected
    // and stores no corrected series.
    window.ImportRecordFiles(ImportChoice{}, {Write("One.txt", "0.4\n")});
    Button("btnApplyCorrection")->click();
    EXPECT_EQ(platform.Texts("Warning"), (std::vector<QString>{"Base Line Correction Failed!"}));
    EXPECT_FALSE(window.workspace().Records[0]->IsCorrected());
    EXPECT_TRUE(window.workspace().Records[0]->GetCorrectedAcceleration().empty());
}

// ---- exports ----

std::vector<std::string> Lines(const fs::path& path) {
    // Reads the whole file as raw bytes, so line ends reach the splitter unchanged.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // Splits on "\r\n" only. A final piece without a line end is still kept, and a trailing
        // "\r\n" adds no empty line; for example "a\r\nb\r\n" gives "a" and "b".
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        // When no further line end is found, `end` is npos, so substr takes the rest of the text
        // and the loop stops.
        start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

TEST_F(Commands, ExportRefusesNothingCheckedAndTooManyChecked) {
    std::vector<std::string> names;
    // Nine records are one more than the export limit of eight.
    for (int i = 0; i < 9; ++i) {
        names.push_back("R" + std::to_string(i) + ".txt");
    }
    Import(names, 20);
    // With nothing checked, both exports answer with the same information text.
    Button("btnExportData")->click();
    Button("btnExportSpectra")->click();
    // "Check All" on both pages checks all nine records in each list, which is over the limit for
    // both exports.
    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(0);
    window.CheckAll();
    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(1);
    window.CheckAll();
    Button("btnExportData")->click();
    Button("btnExportSpectra")->click();
    // The two over-limit messages differ only by a space before "!", and none of the four cases
    // opens a folder dialog.
    EXPECT_EQ(platform.Texts("Information"),
              (std::vector<QString>{"Check the Time History Record first!",
                                    "Check the Time History Record first!",
                                    "INFORMATION: Maximum Export Number ( 8 ) was exceeded !",
                                    "INFORMATION: Maximum Export Number ( 8 ) was exceeded!"}));
    EXPECT_TRUE(platform.Texts("ChooseFolder").empty());
}

TEST_F(Commands, TimeHistoryExportWritesOneFilePerCheckedRecord) {
    // B.dat is imported but left unchecked, so no report is written for it.
    Import({"A.txt", "B.dat", "C.txt"}, 30);
    Check("lst1", {0, 2});
    const fs::path out = folder / "out";
    fs::create_directories(out);
    platform.folderAnswers.push_back(QString::fromStdString(out.string()));
    Button("btnExportData")->click();
    EXPECT_EQ(platform.Texts("Information"), (std::vector<QString>{"Done!"}));
    EXPECT_TRUE(fs::exists(out / "A_TH.csv"));
    EXPECT_FALSE(fs::exists(out / "B_TH.csv"));
    const std::vector<std::string> lines = Lines(out / "C_TH.csv");
    // Thirty samples give 38 lines, so eight lines come before the data; the second data line
    // holds sample 2 at 0.01 s.
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[4], "Report Time: 20261210");
    EXPECT_EQ(lines[5], "Acceleration TimeHistory SourceFile: C.txt");
    EXPECT_EQ(lines[6], "Baseline Correction Type: No Baseline Correction");
    EXPECT_EQ(lines[9].substr(0, 10), "2,0.01000,");

    // The next export's folder dialog opens on the folder chosen last.
    platform.folderAnswers.push_back(std::nullopt);
    Button("btnExportData")->click();
    EXPECT_EQ(platform.Texts("ChooseFolder").back(), QString::fromStdString(out.string()));
    EXPECT_EQ(platform.Texts("Information").size(), 1u);
}

TEST_F(Commands, AFailedWriteStopsTheExportWithoutDone) {
    Import({"A.txt"}, 10);
    Check("lst1", {0});
    // The folder named here does not exist, so the first write fails.
    platform.folderAnswers.push_back(QString::fromStdString((folder / "missing").string()));
    Button("btnExportData")->click();
    ASSERT_EQ(platform.Texts("Warning").size(), 1u);
    // The warning names the file that could not be written, and no "Done!" follows.
    EXPECT_NE(platform.Texts("Warning")[0].indexOf("A_TH.csv"), -1);
    EXPECT_TRUE(platform.Texts("Information").empty());
}

TEST_F(Commands, SpectraExportRebuildsTheListsButLeavesCurvesChartAndTables) {
    // An analysis with the default grid sets what the chart and tables show before the export
    // changes the settings.
    Import({"A.txt", "B.txt"}, 100);
    Button("btn11")->click();
    const DOUBLEVECTOR oldCurve = store.DisplacementCurves[0];
    // A longest period of 3 s gives a grid of 150 periods, and the damping percents are again
    // deduplicated and sorted.
    window.workspace().AnalysisSettings.MaxPeriod = 3;
    SetDamping({"10", "5", "10"});
    Check("lst3", {1});

    // Cancelling the folder dialog writes nothing, but the lists were rebuilt.
    Button("btnExportSpectra")->click();
    // Even with the folder dialog cancelled, the export has already rebuilt the ratio and period
    // lists from the current settings.
    EXPECT_EQ(store.DampingRatios, (DOUBLEVECTOR{0.05, 0.1}));
    EXPECT_EQ(store.Periods.size(), 150u);

    const fs::path out = folder / "rs";
    fs::create_directories(out);
    platform.folderAnswers.push_back(QString::fromStdString(out.string()));
    Button("btnExportSpectra")->click();
    EXPECT_EQ(platform.Texts("Information"), (std::vector<QString>{"Done!"}));
    const std::vector<std::string> lines = Lines(out / "B_RS.csv");
    // Seven header lines, one heading line and one line for each of the 150 periods.
    ASSERT_EQ(lines.size(), 7u + 1 + 150);
    EXPECT_EQ(lines[7], "Period[sec],Disp.Damp.=5%,Disp.Damp.=10%,Vel.Damp.=5%,Vel.Damp.=10%,"
                        "Acc.Damp.=5%,Acc.Damp.=10%,Pseudo-Vel.Damp.=5%,Pseudo-Vel.Damp.=10%,"
                        "Pseudo-Acc.Damp.=5%,Pseudo-Acc.Damp.=10%,");
    EXPECT_FALSE(fs::exists(out / "A_RS.csv"));
    // The analysis results on show are untouched.
    EXPECT_EQ(store.DisplacementCurves.size(), 1u);
    // The displayed curve is still the one from the analysis, with its 301 points and its single
    // 5% ratio.
    EXPECT_EQ(store.DisplacementCurves[0], oldCurve);
    EXPECT_EQ(window.Chart()->Series(0)->count(), 301);
    EXPECT_EQ(window.Grids()[0]->RowCount(), 302);
    // A redraw from the inconsistent store stays inside every list.
    window.Chart()->XAxisList()->setCurrentIndex(2);
}

TEST_F(Commands, RedrawAfterAnExportWithOtherRatiosAndGridKeepsTheCurvesOwnTitlesAndPeriods) {
    Import({"A.txt"}, 100);
    Button("btn11")->click();
    const QList<QPointF> before = window.Chart()->Series(0)->points();
    window.workspace().AnalysisSettings.MaxPeriod = 3;
    // A single 7% ratio, so after the export the store's ratio list no longer matches the analysed
    // curve.
    SetDamping({"7"});
    Check("lst3", {0});
    const fs::path out = folder / "rs7";
    fs::create_directories(out);
    platform.folderAnswers.push_back(QString::fromStdString(out.string()));
    Button("btnExportSpectra")->click();
    ASSERT_EQ(store.DampingRatios, (DOUBLEVECTOR{0.07}));
    ASSERT_EQ(store.Periods.size(), 150u);

    // Switching the axes redraws the 5 % curve of the analysis, as computed.
    for (int quantity : {1, 0}) {
        window.Chart()->YAxisList()->setCurrentIndex(quantity);
    }
    EXPECT_EQ(window.Chart()->Series(0)->name(), "Damp. 5%");
    // The redrawn curve keeps the title and points of its own analysis, not those of the 7%
    // export.
    EXPECT_EQ(window.Chart()->Series(0)->points(), before);
    EXPECT_FALSE(window.Chart()->Series(1)->isVisible());
}

// The comparison of the checked records: records 1, 2 and 4 times one motion
// have the geometric mean of twice it and a log standard deviation of ln 2.
TEST_F(Commands, ComparisonOfScaledRecordsDrawsEachWithItsGeometricMeanAndSigma) {
    // Written to the last digit, so that the records are exact multiples.
    auto motion = [](double scale) {
        std::ostringstream text;
        text.precision(17);
        for (int i = 0; i < 200; ++i) {
            const double t = i * 0.01;
            // A single sine term, written at 17 digits, so that B and C are exactly 2 and 4 times
            // A.
            text << scale * 0.3 * std::exp(-0.8 * t) * std::sin(9.0 * t) << "\n";
        }
        return text.str();
    };
    window.ImportRecordFiles(ImportChoice{},
                             {Write("in/A.txt", motion(1.0)), Write("in/B.txt", motion(2.0)),
                              Write("in/C.txt", motion(4.0))});
    Button("btn11")->click();
    Check("lst3", {0, 1, 2});
    SpectraChart* chart = window.Chart();
    // Comparison uses the quantity shown on the Y axis; index 4 is pseudo-acceleration.
    chart->YAxisList()->setCurrentIndex(4);
    chart->CompareDampingField()->setText("5");
    chart->CompareBox()->setChecked(true);
    ASSERT_TRUE(chart->Comparing());
    ASSERT_EQ(chart->ComparisonSeries().size(), 3u);
    const QStringList names = {"A.txt", "B.txt", "C.txt"};
    for (int r = 0; r < 3; ++r) {
        EXPECT_TRUE(chart->ComparisonSeries()[static_cast<std::size_t>(r)]->isVisible());
        EXPECT_EQ(chart->ComparisonSeries()[static_cast<std::size_t>(r)]->name(), names[r]);
    }
    // While comparing, the analysis curve is hidden and each checked record is drawn under its own
    // name.
    EXPECT_FALSE(chart->Series(0)->isVisible());
    const QList<QPointF> a = chart->ComparisonSeries()[0]->points();
    const QList<QPointF> mean =
        chart->StatisticSeries(SpectraChart::Statistic::GeometricMean)->points();
    const QList<QPointF> plus =
        chart->StatisticSeries(SpectraChart::Statistic::PlusSigma)->points();
    ASSERT_EQ(mean.size(), a.size()); // PSA is positive at every period, 0 included
    for (qsizetype i = 0; i < mean.size(); ++i) {
        const QPointF& record = a[i];
        EXPECT_DOUBLE_EQ(mean[i].x(), record.x());
        // The geometric mean of 1, 2 and 4 is 2. The natural logs are 0, ln 2 and 2 ln 2, whose
        // sample standard deviation, with the n−1 divisor, is ln 2, so mean × exp(sigma) is twice
        // the mean.
        EXPECT_NEAR(mean[i].y() / record.y(), 2.0, 1e-12) << i;
        EXPECT_NEAR(plus[i].y() / mean[i].y(), 2.0, 1e-12) << i;
    }

    // Its picture names the suite, not the record of the analysis.
    const ChartPicture picture = window.SpectraPicture();
    // The picture's title gives the record count and the comparison damping, and its file base
    // names the suite.
    EXPECT_EQ(picture.Title, QString::fromUtf8("3 records \u00B7 Damp. 5%"));
    EXPECT_EQ(picture.FileBase, "suite_RS");

    // Unchecked: the analysis is drawn again.
    chart->CompareBox()->setChecked(false);
    EXPECT_TRUE(window.SpectraPicture().Title.startsWith("A.txt"));
    EXPECT_FALSE(chart->Comparing());
    EXPECT_FALSE(chart->ComparisonSeries()[0]->isVisible());
    EXPECT_TRUE(chart->Series(0)->isVisible());
}

TEST_F(Commands, ComparisonRefusalsLeaveItOffAndClearDataEndsIt) {
    Import({"A.txt", "B.txt"});
    SpectraChart* chart = window.Chart();
    // With nothing checked the box refuses, shows information and unchecks itself.
    chart->CompareBox()->setChecked(true);
    EXPECT_EQ(platform.Texts("Information"),
              (std::vector<QString>{"Check the Time History Record first!"}));
    EXPECT_FALSE(chart->CompareBox()->isChecked());

    Check("lst3", {0, 1});
    // A damping that is not a number gives a warning quoting "abc" and leaves comparison off.
    chart->CompareDampingField()->setText("abc");
    chart->CompareBox()->setChecked(true);
    ASSERT_EQ(platform.Texts("Warning").size(), 1u);
    EXPECT_NE(platform.Texts("Warning")[0].indexOf("abc"), -1);
    EXPECT_FALSE(chart->CompareBox()->isChecked());
    EXPECT_FALSE(chart->Comparing());

    // Two records: their curves, no statistics.
    chart->CompareDampingField()->setText("5");
    chart->CompareBox()->setChecked(true);
    ASSERT_TRUE(chart->Comparing());
    EXPECT_TRUE(chart->ComparisonSeries()[1]->isVisible());
    // Two records draw their curves, but no geometric-mean statistics are shown.
    EXPECT_FALSE(chart->StatisticSeries(SpectraChart::Statistic::GeometricMean)->isVisible());

    window.ClearData();
    EXPECT_FALSE(chart->Comparing());
    EXPECT_FALSE(chart->CompareBox()->isChecked());
    // ClearData ends the comparison, unchecks the box and empties the workspace's comparison
    // records.
    EXPECT_TRUE(window.workspace().Comparison.Records.empty());
    EXPECT_FALSE(chart->ComparisonSeries()[0]->isVisible());
}

TEST_F(Commands, TargetSpectrumIsDrawnForPseudoQuantitiesWithEachCurvesScaleFactor) {
    Import({"A.txt"});
    SetDamping({"5", "10"});
    Button("btn11")->click();
    SpectraChart* chart = window.Chart();
    chart->YAxisList()->setCurrentIndex(4);
    // The modal script fills the target dialog and presses OK; its result is returned as the
    // dialog's own.
    platform.modalScript = [](QDialog& dialog) {
        dialog.findChild<QComboBox*>("cbbKind")->setCurrentIndex(2); // ASCE 7
        dialog.findChild<QLineEdit*>("edtSds")->setText("0.8");
        dialog.findChild<QLineEdit*>("edtSd1")->setText("0.4");
        dialog.findChild<QLineEdit*>("edtTl")->setText("8");
        dialog.findChild<QPushButton*>("btnOk")->click();
        return dialog.result();
    };
    Button("btnTarget")->click();
    ASSERT_TRUE(window.workspace().Target.Target.has_value());
    EXPECT_TRUE(chart->TargetSeries()->isVisible());
    EXPECT_EQ(chart->TargetSeries()->name(), "ASCE 7 (SDS 0.8, SD1 0.4, TL 8)");
    // The plateau: S_DS between T_0 = 0.1 s and T_S = 0.5 s.
    for (const QPointF& point : chart->TargetSeries()->points()) {
        // The test checks only points in the plateau, from 0.4 / 0.8 × 0.2 = 0.1 s to 0.4 / 0.8 =
        // 0.5 s, where the target equals S_DS.
        if (point.x() >= 0.1 && point.x() <= 0.5) {
            EXPECT_DOUBLE_EQ(point.y(), 0.8) << point.x();
        }
    }
    // There is one scale factor per drawn curve, and each curve's name gains a " ×" suffix.
    ASSERT_EQ(chart->ScaleFactors().size(), 2u);
    for (int u = 0; u < 2; ++u) {
        ASSERT_TRUE(chart->ScaleFactors()[static_cast<std::size_t>(u)].has_value());
        EXPECT_NE(chart->Series(u)->name().indexOf(QString::fromUtf8(" \u00D7")), -1);
    }
    // The less damped curve is the larger: it needs the smaller factor.
    EXPECT_LT(*chart->ScaleFactors()[0], *chart->ScaleFactors()[1]);

    // Spectral velocity is not a pseudo quantity, so the target is hidden there.
    chart->YAxisList()->setCurrentIndex(1); // SV: no target
    EXPECT_FALSE(chart->TargetSeries()->isVisible());

    // "None" takes it away.
    platform.modalScript = [](QDialog& dialog) {
        // "None" removes the target; the factors are cleared and the curve gets back its plain
        // name.
        dialog.findChild<QComboBox*>("cbbKind")->setCurrentIndex(0);
        dialog.findChild<QPushButton*>("btnOk")->click();
        return dialog.result();
    };
    Button("btnTarget")->click();
    chart->YAxisList()->setCurrentIndex(4);
    EXPECT_FALSE(chart->TargetSeries()->isVisible());
    EXPECT_TRUE(chart->ScaleFactors().empty());
    EXPECT_EQ(chart->Series(0)->name(), "Damp. 5%");
}

TEST_F(Commands, TripartiteViewDrawsPseudoVelocityOnLogAxesWithLabelledDiagonals) {
    Import({"A.txt"});
    Button("btn11")->click();
    SpectraChart* chart = window.Chart();
    // Displacement is chosen on the X axis first, to show that switching on the tripartite view
    // replaces it.
    chart->XAxisList()->setCurrentIndex(2); // Displacement: no tripartite abscissa
    chart->TripartiteBox()->setChecked(true);
    EXPECT_EQ(chart->XAxisList()->currentIndex(), 0);
    // Y is forced to index 3, pseudo-velocity, and locked, and both scales become logarithmic.
    EXPECT_EQ(chart->YAxisList()->currentIndex(), 3);
    EXPECT_FALSE(chart->YAxisList()->isEnabled());
    EXPECT_EQ(chart->XScale(), SpectraChart::Scale::Logarithmic);
    EXPECT_EQ(chart->YScale(), SpectraChart::Scale::Logarithmic);
    ASSERT_FALSE(chart->GridLines().empty());
    const QStringList labels = chart->GridLabels();
    // Diagonal labels are given in both cm and g.
    EXPECT_TRUE(labels.filter(QRegularExpression(" cm$")).size() > 0)
        << labels.join("|").toStdString();
    EXPECT_TRUE(labels.filter(QRegularExpression(" g$")).size() > 0)
        << labels.join("|").toStdString();
    // The curve is the store's PSV without its period 0.
    EXPECT_EQ(chart->Series(0)->count(), static_cast<int>(store.Periods.size()) - 1);

    // While the view is tripartite, choosing displacement again is undone at once, but frequency
    // is accepted and the grid lines are redrawn.
    chart->XAxisList()->setCurrentIndex(2); // refused while tripartite
    EXPECT_EQ(chart->XAxisList()->currentIndex(), 0);
    chart->XAxisList()->setCurrentIndex(1); // frequency: the lines follow
    EXPECT_FALSE(chart->GridLines().empty());

    // Switching off unlocks Y, restores linear scales, hides every grid line and drops the labels.
    chart->TripartiteBox()->setChecked(false);
    EXPECT_TRUE(chart->YAxisList()->isEnabled());
    EXPECT_EQ(chart->XScale(), SpectraChart::Scale::Linear);
    EXPECT_EQ(chart->YScale(), SpectraChart::Scale::Linear);
    for (QLineSeries* line : chart->GridLines()) {
        EXPECT_FALSE(line->isVisible());
    }
    EXPECT_TRUE(chart->GridLabels().isEmpty());
}

// Reads the whole file unchanged, for a byte-for-byte comparison.
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(Commands, ConstantDuctilityExportWritesTheCoreReportOfEveryCheckedRecord) {
    Import({"A.txt", "B.txt", "C.txt"}, 150);
    AnalysisSettings& settings = window.workspace().AnalysisSettings;
    // A longest period of 1 s gives a grid of 50 periods.
    settings.MaxPeriod = 1;
    DuctilityPanel* tab = window.Ductility();
    tab->DuctilityField(0)->setText("3");
    tab->DuctilityField(1)->setText("1.5");
    // The third ductility field is left empty and is ignored, so only 3 and 1.5 take part.
    tab->DuctilityField(2)->clear();
    tab->DampingField()->setText("10");
    tab->PostYieldField()->setText("0.1");
    Check("lst3", {0, 2});
    const fs::path out = folder / "cd";
    fs::create_directories(out);
    platform.folderAnswers.push_back(QString::fromStdString(out.string()));
    tab->ExportButton()->click();
    EXPECT_EQ(platform.Texts("Information"), (std::vector<QString>{"Done!"}));
    EXPECT_TRUE(platform.Texts("Warning").empty());
    EXPECT_FALSE(fs::exists(out / "B_CD.csv"));

    // The same report the core builds for the tab's request (its ductilities
    // read in rising order, as "Compute" reads them) and the current settings,
    // on the fake platform's date.
    DuctilityRequest request;
    request.Ductilities = {1.5, 3};
    request.DampingRatio = 0.1;
    request.PostYieldRatio = 0.1;
    DOUBLEVECTOR ratios{0.1}, periods, frequencies;
    // The grid is built for the tab's single 10% ratio, the way the export builds it.
    PrepareSpectraGrid(settings, ratios, periods, frequencies);
    ASSERT_EQ(periods.size(), 50u);
    // Rows 0 and 2 are checked. Each written file must match the core's report, built with the
    // fake platform's fixed report date.
    for (int row : {0, 2}) {
        const TimeHistory& record = *window.workspace().Records[static_cast<std::size_t>(row)];
        const DuctilityReportResult expected =
            BuildDuctilityReport(record, settings, request, periods,
                                 window.workspace().SoftwareEdition, ReportDate{2026, 12, 10});
        ASSERT_FALSE(expected.Refusal);
        const std::string written = Bytes(out / DuctilityReportFileName(record.GetName()));
        EXPECT_EQ(written, expected.Lines.Text()) << record.GetName();
        EXPECT_NE(written.find("Period[sec],Acc.Duct.=1.5,"), std::string::npos);
    }
    // The tab's own result is not touched by an export.
    EXPECT_TRUE(tab->Spectra().Periods.empty());
}

TEST_F(Commands, ConstantDuctilityExportRefusesAndWritesNothing) {
    struct Case {
        const char* name;
        bool check;                    // lst3's first record checked
        QString ductility;             // the tab's first ductility field
        std::optional<QString> answer; // the folder dialog's answer (nullopt: cancel)
        std::vector<QString> information;
        std::vector<QString> warnings; // a prefix of each, "" for none
        std::size_t folderDialogs;
    };
    const fs::path out = folder / "cd";
    const QString outText = QString::fromStdString(out.string());
    const QString missing = QString::fromStdString((folder / "missing").string());
    const std::vector<Case> cases = {
        {"nothing checked", false, "2", outText, {"Check the Time History Record first!"}, {}, 0},
        {"folder dialog cancelled", true, "2", std::nullopt, {}, {}, 1},
        {"bad ductility", true, "1", outText, {}, {"Ductility must be greater than 1!"}, 0},
        {"folder not writable", true, "2", missing, {}, {"A_CD.csv"}, 1},
    };
    Import({"A.txt"}, 100);
    window.workspace().AnalysisSettings.MaxPeriod = 0.5;
    fs::create_directories(out);
    // Each case starts with an empty call log and exactly one queued folder answer.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List("lst3")->item(0)->setCheckState(c.check ? Qt::Checked : Qt::Unchecked);
        window.Ductility()->DuctilityField(0)->setText(c.ductility);
        platform.calls.clear();
        platform.folderAnswers.clear();
        platform.folderAnswers.push_back(c.answer);
        // Refusals before the folder dialog, for nothing checked or a bad ductility, must not open
        // it; the other two cases open it once.
        window.Ductility()->ExportButton()->click();
        EXPECT_EQ(platform.Texts("Information"), c.information);
        const std::vector<QString> warnings = platform.Texts("Warning");
        ASSERT_EQ(warnings.size(), c.warnings.size());
        for (std::size_t i = 0; i < warnings.size(); ++i) {
            EXPECT_NE(warnings[i].indexOf(c.warnings[i]), -1) << warnings[i].toStdString();
        }
        EXPECT_EQ(platform.Texts("ChooseFolder").size(), c.folderDialogs);
        // In every case nothing is written and the unwritable folder is never created.
        EXPECT_TRUE(fs::is_empty(out));
        EXPECT_FALSE(fs::exists(folder / "missing"));
    }
}

// ---- viewer, menus, dialogs and links ----

TEST_F(Commands, DetailedDataOpensOneViewerAndBringsItForward) {
    Import({"A.txt"}, 3);
    // The viewer for a three-sample record shows five rows.
    window.ShowDetailedData();
    TForm4* viewer = window.Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->DataGrid()->RowCount(), 5);
    // A second request brings the same viewer forward instead of opening another one.
    window.ShowDetailedData();
    EXPECT_EQ(window.Viewer(), viewer);
    EXPECT_EQ(window.findChildren<TForm4*>().size(), 1);
    viewer->close();
    // Closing only schedules the viewer's deletion; only after the pending DeferredDelete events
    // run does Viewer() return null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window.Viewer(), nullptr);
}

TEST_F(Commands, CorrectingTheRecordOnShowRefreshesTheViewer) {
    Import({"A.txt", "B.txt"}, 4);
    window.ShowDetailedData();
    TForm4* viewer = window.Viewer();
    ASSERT_NE(viewer, nullptr);
    StringGrid& grid = *viewer->DataGrid();
    // The user's selection is set before correcting, so it can be checked afterwards. "--" marks
    // corrected columns that have no values yet.
    grid.SetSelection({2, 2, 3, 3});
    EXPECT_EQ(grid.Cell(3, 2), "--");

    Button("btnApplyCorrection")->click();
    const TimeHistory& record = *window.workspace().Records[0];
    ASSERT_TRUE(record.IsCorrected());
    // After correcting, columns 3, 5 and 7 are filled for the record on show.
    for (int col : {3, 5, 7}) {
        EXPECT_NE(grid.Cell(col, 2), "--") << col;
    }
    EXPECT_EQ(grid.Cell(3, 4),
              QString::fromStdString(FormatFixed(record.GetCorrectedAcceleration()[3], 8)));
    EXPECT_EQ(grid.Selection(), (GridRect{2, 2, 3, 3})); // the user's selection stays

    Find<QRadioButton>("rbNone")->setChecked(true);
    Button("btnApplyCorrection")->click();
    // Choosing "None" and applying restores the "--" placeholders.
    EXPECT_EQ(grid.Cell(3, 2), "--");

    // Correcting another record leaves the one on show as it is.
    viewer->RecordChooser()->setCurrentIndex(1);
    List("lst1")->setCurrentRow(0);
    Find<QRadioButton>("rbLinear")->setChecked(true);
    Button("btnApplyCorrection")->click();
    EXPECT_EQ(grid.Cell(3, 1), "--");
}

TEST_F(Commands, HelpMenuOrderAndLinks) {
    QMenu* help = nullptr;
    for (QAction* action : window.menuBar()->actions()) {
        if (action->text() == "Help") {
            help = action->menu();
        }
    }
    ASSERT_NE(help, nullptr);
    const QList<QAction*> items = help->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), "About VORSEN");
    EXPECT_EQ(items[1]->text(), QString::fromUtf8("Donation (捐助)"));
    EXPECT_EQ(items[3]->text(), "How to use?");
    // Items 2 and 3 open addresses and items 0 and 1 open modal dialogs; they are triggered out of
    // order to show each kind goes to its own place.
    items[2]->trigger();
    items[3]->trigger();
    items[0]->trigger();
    items[1]->trigger();
    const std::vector<QString> urls = platform.Texts("OpenUrl");
    ASSERT_EQ(urls.size(), 2u);
    // The third item's caption is the address it opens.
    EXPECT_EQ(urls[0], items[2]->text());
    EXPECT_TRUE(urls[1].endsWith("how-to-use"));
    EXPECT_EQ(platform.modalTitles,
              (std::vector<QString>{"About VORSEN", QString::fromUtf8("Donation (捐助)")}));
}

TEST_F(Commands, WithoutABrowserEveryLinkWarnsWithItsAddress) {
    // The fake platform reports that no browser started, so every link must warn.
    platform.browserStarts = false;
    QMenu* help = window.findChild<QMenu*>("Help1");
    ASSERT_NE(help, nullptr);
    help->actions()[2]->trigger();
    help->actions()[3]->trigger();
    auto* site = window.findChild<HoverLabel*>("SiteLabel");
    ASSERT_NE(site, nullptr);
    // The window is shown so that the simulated mouse click reaches the label.
    window.show();
    QTest::mouseClick(site, Qt::LeftButton);
    const std::vector<QString> pages = {Links::HomePage, Links::HowToUsePage, Links::HomePage};
    EXPECT_EQ(platform.Texts("OpenUrl"), pages);
    ASSERT_EQ(platform.Texts("Warning").size(), 3u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // Each warning is the program's no-browser text and ends with the address that failed.
        EXPECT_EQ(platform.Texts("Warning")[i], NoBrowserText(pages[i]));
        EXPECT_TRUE(platform.Texts("Warning")[i].endsWith(pages[i]));
    }
}

TEST_F(Commands, ImportDialogImportsTheChosenFilesWithTheTypedParameters) {
    const QString file = Write("two.csv", "0.0,0.1\n0.01,0.2\n");
    // The queued answer stands in for the file chooser the dialog opens.
    platform.fileAnswers.push_back({file});
    platform.modalScript = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("edt1")->setText("0.02");
        // A time step of 0.02 s and column 2 of the file, so the values read are 0.1 and 0.2.
        dialog.findChild<QSpinBox*>("edt4")->setValue(2);
        dialog.findChild<QPushButton*>("btn1")->click();
        return dialog.result();
    };
    Button("btnImport")->click();
    ASSERT_EQ(window.workspace().Records.size(), 1u);
    EXPECT_EQ(window.workspace().Records[0]->GetDt(), 0.02);
    EXPECT_EQ(window.workspace().Records[0]->GetAcceleration(), (DOUBLEVECTOR{0.1, 0.2}));
}

TEST_F(Commands, CancellingTheFileChooserLeavesTheWorkspaceAlone) {
    Import({"A.txt"});
    Button("btn11")->click();
    platform.modalScript = [](QDialog& dialog) {
        // No file answer is queued, so the chooser is cancelled: the chooser is asked once, and
        // the records and curves are unchanged.
        dialog.findChild<QPushButton*>("btn1")->click(); // no file answer: cancelled
        return dialog.result();
    };
    Button("btnImport")->click();
    EXPECT_EQ(window.workspace().Records.size(), 1u);
    EXPECT_EQ(store.DisplacementCurves.size(), 1u);
    EXPECT_EQ(platform.Texts("ChooseFiles").size(), 1u);
}

TEST_F(Commands, SettingsDialogUpdatesTheWorkspaceSettings) {
    platform.modalScript = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("edt2")->setText("3");
        // Clicking btn2 applies the setting even though the script then returns Rejected.
        dialog.findChild<QPushButton*>("btn2")->click();
        return QDialog::Rejected;
    };
    window.Setting1Click();
    EXPECT_EQ(window.workspace().AnalysisSettings.MaxPeriod, 3);
    EXPECT_EQ(platform.modalTitles, (std::vector<QString>{"Analysis Settings"}));
}

// The logarithmic grid chosen in the dialog is the grid of the analysis, its
// chart and its tables (the zero-period row first), and of the ductility tab.
TEST_F(Commands, TheGridChosenInTheSettingsIsTheGridOfTablesAndChart) {
    platform.modalScript = [](QDialog& dialog) {
        auto* grid = dialog.findChild<QComboBox*>("cbbGrid");
        grid->setCurrentIndex(grid->findText("Logarithmic"));
        dialog.findChild<QLineEdit*>("edtFirstPeriod")->setText("0.01");
        dialog.findChild<QLineEdit*>("edtLastPeriod")->setText("10");
        // A grid from 0.01 s to 10 s with 10 points per decade: 3 × 10 + 1 = 31 periods, plus the
        // zero-period row, gives 32.
        dialog.findChild<QLineEdit*>("edtPointsPerDecade")->setText("10");
        dialog.findChild<QPushButton*>("btn2")->click();
        return QDialog::Rejected;
    };
    window.Setting1Click();
    const AnalysisSettings& settings = window.workspace().AnalysisSettings;
    ASSERT_EQ(settings.GridKind, PeriodGridKind::Logarithmic);
    EXPECT_TRUE(platform.Boxes().empty());

    Import({"A.txt"}, 300);
    Button("btn11")->click();
    EXPECT_TRUE(platform.Boxes().empty());
    DOUBLEVECTOR expected, frequencies;
    BuildPeriodGrid(expected, frequencies, settings);
    ASSERT_EQ(expected.size(), 32u);
    EXPECT_EQ(store.Periods, expected);
    EXPECT_EQ(store.DisplacementCurves[0].size(), 32u);
    QLineSeries* displacement = window.Chart()->Series(0);
    ASSERT_EQ(displacement->count(), 32);
    EXPECT_EQ(displacement->at(1).x(), 0.01);
    EXPECT_EQ(displacement->at(31).x(), 10.0);
    const StringGrid& table = *window.Grids()[0];
    ASSERT_EQ(table.RowCount(), 33);
    EXPECT_EQ(table.Cell(0, 1), "0.000000");
    EXPECT_EQ(table.Cell(0, 2), "0.010000");
    // The second grid period is 10^-1.9, shown as 0.012589 at six decimals.
    EXPECT_EQ(table.Cell(0, 3), "0.012589");
    EXPECT_EQ(table.Cell(0, 32), "10.000000");

    DuctilityPanel* tab = window.Ductility();
    // The ductility tab computes on the same grid as the analysis.
    tab->ComputeButton()->click();
    EXPECT_EQ(tab->Spectra().Periods, expected);
}

TEST_F(Commands, AnUnhandledErrorInACommandIsReportedAndTheProgramGoesOn) {
    // RunCommand catches the exception and passes its message to the error report.
    window.RunCommand([] { throw std::runtime_error("disk on fire"); });
    EXPECT_EQ(platform.Texts("ErrorReport"), (std::vector<QString>{"disk on fire"}));
}

// A file system that throws where the operating system's would answer.
class ThrowingFileSystem : public PosixReportFileSystem {
public:
    // Throws at the first temporary file, instead of returning an error.
    std::optional<std::string> CreateTemporary(const std::string&, const std::string&, int&,
                                               std::string&) override {
        throw std::runtime_error("file system gone");
    }
};

TEST_F(Commands, TheBusyCursorIsGoneAfterEveryCommandThatThrows) {
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    // The ASSERT inside the lambda returns only from the lambda. The cursor must be restored once
    // the exception leaves BusyCursor's scope.
    window.RunCommand([] {
        const BusyCursor busy;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        throw std::runtime_error("midway");
    });
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // "Export Checked" with a writer that throws while the cursor is busy.
    Import({"A.txt"}, 50);
    Check("lst3", {0});
    ThrowingFileSystem files;
    // The window keeps writing through this throwing file system until it is reset below.
    window.SetReportFileSystem(files);
    platform.folderAnswers.push_back(QString::fromStdString(folder.string()));
    Button("btnExportSpectra")->click();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The call log is never cleared, so the earlier "midway" report comes first.
    EXPECT_EQ(platform.Texts("ErrorReport"), (std::vector<QString>{"midway", "file system gone"}));
    EXPECT_TRUE(platform.Texts("Information").empty());

    // The analysis and an export that fails with a warning give it back too.
    Button("btn11")->click();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The default file system is restored, so the next export fails only on the folder that does
    // not exist.
    window.SetReportFileSystem(DefaultReportFileSystem());
    platform.folderAnswers.push_back(QString::fromStdString((folder / "missing").string()));
    Button("btnExportSpectra")->click();
    EXPECT_EQ(platform.Texts("Warning").size(), 1u);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
