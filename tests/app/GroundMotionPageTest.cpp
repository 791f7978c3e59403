// The page "Ground Motion Parameters", run headless through the fake desktop:
// what it shows is what the core computes for the chosen record, in its
// current correction; its settings are checked; Export writes both reports.
#include "ui/GroundMotionPage.h"
#include "app/Unit1.h"
#include "export/GroundMotionReport.h"
#include "support/FakePlatform.h"
#include "text/NumberText.h"
#include "ui/GridCopy.h"
#include "ui/StringGrid.h"

#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScatterSeries>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string Motion(int samples, double scale) {
    std::ostringstream text;
    for (int i = 0; i < samples; ++i) {
        const double t = i * 0.01;
        text << scale * 0.3 * std::exp(-0.8 * t) * (std::sin(9.0 * t) + 0.4 * std::sin(23.0 * t)) +
                    0.002
             << "\n";
    }
    return text.str();
}

// Every sample is zero, so the record has no energy: its Arias intensity is 0 and the duration
// parameters are left undefined, as a later test checks.
std::string Zeros(int samples) {
    std::string text;
    for (int i = 0; i < samples; ++i) {
        text += "0\n";
    }
    return text;
}

class GroundMotionPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("vorsen-gm-page-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        // Inputs go in "in", which keeps them apart from the "out" folder the export test writes
        // to.
        fs::create_directories(folder / "in");
        QStringList files;
        for (const auto& [name, text] :
             {std::pair<std::string, std::string>{"A.txt", Motion(600, 1)},
              {"B.txt", Motion(400, 0.5)},
              {"Z.txt", Zeros(300)}}) {
            const fs::path path = folder / "in" / name;
            // Binary mode writes "\n" unchanged on every platform.
            std::ofstream(path, std::ios::binary) << text;
            files << QString::fromStdString(path.string());
        }
        window.show();
        window.ImportRecordFiles(ImportChoice{}, files);
        // An ASSERT in SetUp stops the test before any test body runs against a wrong number of
        // records.
        ASSERT_EQ(window.workspace().Records.size(), 3u);
        page = window.GroundMotion();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override { fs::remove_all(folder); }

    void ShowPage() { window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(2); }
    // Column 1 holds the values; row 0 is the header, so parameter rows begin at 1.
    QString Value(int row) const { return page->Table()->Cell(1, row); }
    // Recomputes on every call what the page should show, from the window's engine, the record as
    // it is now (corrected or not) and default ground-motion settings.
    GroundMotionAnalysis Expected(std::size_t record) {
        return AnalyzeGroundMotion(window.Engine(), *window.workspace().Records[record],
                                   window.workspace().AnalysisSettings, GroundMotionSettings{});
    }
    // The table against the core's rows, in the page's number form.
    void ExpectTableShows(const GroundMotionAnalysis& analysis) {
        // One table row per core row, plus the header. A value is expected in FormatSignificant
        // form with the arguments given here, and a missing value must leave the cell empty.
        const std::vector<GroundMotionRow> rows = GroundMotionRows(analysis.Parameters);
        ASSERT_EQ(page->Table()->RowCount(), static_cast<int>(rows.size()) + 1);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int row = static_cast<int>(i) + 1;
            EXPECT_EQ(page->Table()->Cell(0, row), QString::fromLatin1(rows[i].Name));
            EXPECT_EQ(page->Table()->Cell(2, row), QString::fromLatin1(rows[i].Unit));
            const QString expected =
                rows[i].Value ? QString::fromStdString(FormatSignificant(*rows[i].Value, 6, -4, 7))
                              : QString();
            EXPECT_EQ(Value(row), expected) << rows[i].Name;
        }
    }
    // Takes a series by its position in the chart; qobject_cast gives null if the series is of
    // another type.
    template <typename T> T* Series(QChartView* view, int index) {
        return qobject_cast<T*>(view->chart()->series().at(index));
    }

    fs::path folder;
    FakePlatform platform;
    TForm1 window{platform};
    GroundMotionPage* page = nullptr;
};

TEST_F(GroundMotionPageTest, ShowsTheChosenRecordsParametersAndCharts) {
    ShowPage();
    // With nothing chosen yet, the page shows the first record.
    ExpectTableShows(Expected(0));
    auto* husid = Series<QLineSeries>(page->HusidView(), 0);
    auto* crossings = Series<QScatterSeries>(page->HusidView(), 1);
    // Three crossing marks; the first lies at 5 % of the Husid curve at the core's Time5, the
    // third at 95 %.
    ASSERT_EQ(crossings->count(), 3);
    EXPECT_DOUBLE_EQ(crossings->at(0).y(), 0.05);
    EXPECT_DOUBLE_EQ(crossings->at(0).x(), *Expected(0).Parameters.Time5);
    EXPECT_DOUBLE_EQ(crossings->at(2).y(), 0.95);
    EXPECT_EQ(husid->count(), 600); // every sample of a short record
    auto* raw = Series<QLineSeries>(page->FourierView(), 0);
    auto* smoothed = Series<QLineSeries>(page->FourierView(), 1);
    // Both Fourier series hold the same number of points.
    EXPECT_EQ(raw->count(), 512);
    EXPECT_EQ(smoothed->count(), 512);
    EXPECT_EQ(page->findChild<QLabel*>("lblGMNotes")->text(), QString());

    // Choosing the second record in the combo box refreshes the table to match B.txt.
    page->findChild<QComboBox*>("cbbGM")->setCurrentIndex(1);
    ExpectTableShows(Expected(1));
}

TEST_F(GroundMotionPageTest, ACorrectionMadeElsewhereIsShownWhenThePageIsShownAgain) {
    ShowPage();
    // Row 5's text before any correction, kept to compare with the value after it.
    const QString uncorrectedPgd = Value(5);
    // Corrects record 0 on the time-history page; coming back to this page must show recomputed
    // values, not the old ones.
    window.findChild<QTabWidget*>("pgc1")->setCurrentIndex(0);
    window.findChild<QListWidget*>("lst1")->setCurrentRow(0);
    window.findChild<QRadioButton*>("rbParabolic")->setChecked(true);
    window.findChild<QPushButton*>("btnApplyCorrection")->click();
    ASSERT_TRUE(window.workspace().Records[0]->IsCorrected());
    ShowPage();
    ExpectTableShows(Expected(0));
    EXPECT_NE(Value(5), uncorrectedPgd);
}

TEST_F(GroundMotionPageTest, ARecordWithoutEnergyShowsEmptyValuesAndWhy) {
    ShowPage();
    // Index 2 is Z.txt, the all-zero record.
    page->findChild<QComboBox*>("cbbGM")->setCurrentIndex(2);
    EXPECT_EQ(Value(9), QString());           // D5-95
    EXPECT_EQ(Value(7), QStringLiteral("0")); // Arias intensity
    EXPECT_TRUE(
        page->findChild<QLabel*>("lblGMNotes")->text().contains("Arias intensity of Z.txt is 0"));
    // An empty Husid line and no message box: the reason is given in the notes label instead.
    EXPECT_EQ(Series<QLineSeries>(page->HusidView(), 0)->count(), 0);
    EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(GroundMotionPageTest, BadSettingsAreRefusedWithAWarningAndTheTableKept) {
    ShowPage();
    // Row 1 is kept, so that a refused setting can be shown to leave the table as it was.
    const QString pga = Value(1);
    struct Case {
        const char* Field;
        const char* Text;
        QString Message;
    };
    const Case cases[] = {
        {"edtGMThreshold", "0",
         "The bracketed duration threshold must be a number greater than 0 g!"},
        {"edtGMSmoothing", "-1",
         "The Konno-Ohmachi smoothing b must be a number greater than 0 and at most 1000!"},
        {"edtGMSmoothing", "b", QString::fromStdString(NotAValidFloatingNumber("b"))},
    };
    for (const Case& c : cases) {
        platform.calls.clear();
        auto* field = page->findChild<QLineEdit*>(c.Field);
        // The old text is put back after each case, so every case starts from valid settings.
        const QString old = field->text();
        field->setText(QString::fromLatin1(c.Text));
        // Emitting editingFinished runs the same check that leaving the field would.
        emit field->editingFinished();
        ASSERT_EQ(platform.Boxes().size(), 1u) << c.Text;
        EXPECT_EQ(platform.Boxes()[0].kind, "Warning");
        EXPECT_EQ(platform.Boxes()[0].text, c.Message);
        EXPECT_EQ(Value(1), pga);
        field->setText(old);
    }
    // A valid threshold takes effect.
    auto* threshold = page->findChild<QLineEdit*>("edtGMThreshold");
    threshold->setText(QStringLiteral("10"));
    emit threshold->editingFinished();
    // With a threshold of 10 g, row 12 must read 0.
    EXPECT_EQ(Value(12), QStringLiteral("0")); // no sample reaches 10 g
}

TEST_F(GroundMotionPageTest, TheTableCopiesLikeTheOtherGrids) {
    ShowPage();
    SelectWholeGrid(*page->Table());
    CopyGridSelection(*page->Table());
    ASSERT_FALSE(platform.clipboard.isEmpty());
    EXPECT_TRUE(
        platform.clipboard.startsWith("Parameter\tValue\tUnit\nPGA\t" + Value(1) + "\tg\n"));
}

TEST_F(GroundMotionPageTest, ExportWritesBothReportsOfTheCheckedRecords) {
    ShowPage();
    page->ExportButton()->click();
    // With no record checked, Export only warns and writes nothing.
    ASSERT_EQ(platform.Boxes().size(), 1u);
    EXPECT_EQ(platform.Boxes()[0].text, "Check the Time History Record first!");

    platform.calls.clear();
    // Checks B.txt and Z.txt; the folder chooser then answers with "out".
    page->RecordList()->item(1)->setCheckState(Qt::Checked);
    page->RecordList()->item(2)->setCheckState(Qt::Checked);
    const fs::path out = folder / "out";
    fs::create_directories(out);
    platform.folderAnswers.push_back(QString::fromStdString(out.string()));
    page->ExportButton()->click();
    // Each checked record gives two files named after its file stem.
    for (const char* name : {"B_GM.csv", "B_FAS.csv", "Z_GM.csv", "Z_FAS.csv"}) {
        EXPECT_TRUE(fs::exists(out / name)) << name;
    }
    // The undefined values of Z.txt are told, then "Done!".
    ASSERT_FALSE(platform.Boxes().empty());
    EXPECT_EQ(platform.Boxes().back().text, "Done!");
    // The first box is a Message naming Z.txt, and the last one is "Done!".
    EXPECT_EQ(platform.Boxes()[0].kind, "Message");
    EXPECT_TRUE(platform.Boxes()[0].text.contains("Z.txt"));
    std::ifstream in(out / "B_GM.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The expected report is rebuilt from record B, its recomputed parameters and the edition
    // text; the written file must match it exactly.
    const ReportDate date{2026, 12, 10};
    EXPECT_EQ(text, BuildGroundMotionReport(*window.workspace().Records[1], Expected(1).Parameters,
                                            SoftwareEditionText, date)
                        .Text());
}

TEST_F(GroundMotionPageTest, ClearDataEmptiesThePage) {
    ShowPage();
    // Clearing the data must empty the combo box, the record list, the table's values and the
    // Fourier series.
    window.ClearData();
    EXPECT_EQ(page->findChild<QComboBox*>("cbbGM")->count(), 0);
    EXPECT_EQ(page->RecordList()->count(), 0);
    EXPECT_EQ(Value(1), QString());
    EXPECT_EQ(Series<QLineSeries>(page->FourierView(), 1)->count(), 0);
}

} // namespace
