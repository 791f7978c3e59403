// The processing window and the main window's "Processing…" command, run
// headless through the fake platform.
#include "processing/ProcessingForm.h"
#include "app/Unit1.h"
#include "export/ReportHeader.h"
#include "measures/FourierSpectrum.h"
#include "support/FakePlatform.h"
#include "ui/ChartExportDialog.h"
#include "ui/FourierChart.h"
#include "ui/TimeHistoryPlots.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QXYSeries>
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// 30 s of motion at 0.01 s that builds up and dies away, with an offset of
// 5 gal (g, one value a line).
std::string OffsetMotion() {
    // Writes 3000 lines at t = i × 0.01 s, so 0 to 29.99 s. The envelope rises linearly to 1 at 3
    // s and then decays as exp(-0.3 (t - 3)). The 9 rad/s sine is about 1.43 Hz, inside the 0.1–25
    // Hz default band, and the constant 0.005 is the offset that the filter must remove.
    std::ostringstream text;
    for (int i = 0; i < 3000; ++i) {
        const double t = i * 0.01;
        const double envelope = t < 3.0 ? t / 3.0 : std::exp(-0.3 * (t - 3.0));
        text << 0.2 * envelope * std::sin(9.0 * t) + 0.005 << "\n";
    }
    return text.str();
}

constexpr const char* DefaultDescription =
    "mean removed; taper 5 %; band-pass 0.1-25 Hz, order 4, zero-phase, pads 60 s";

// Each test starts with a fresh temporary folder holding one record file, imported into the main
// window and selected in its list.
class Processing : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes running at the same time from
        // sharing or deleting each other's files.
        folder = fs::temp_directory_path() / ("vorsen-processing-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        const fs::path file = folder / "EQ1.txt";
        // Binary mode writes each "\n" as it is, so the file has exactly one value per line on
        // every platform.
        std::ofstream(file, std::ios::binary) << OffsetMotion();
        // The ASSERT below stops the test in SetUp if the import did not give exactly one record.
        window.ImportRecordFiles(ImportChoice{}, {QString::fromStdString(file.string())});
        ASSERT_EQ(window.workspace().Records.size(), 1u);
        // Selecting the row is what lets the "Processing" button open the window;
        // WithoutASelectedRecordNothingOpens clears the selection to check the other case.
        window.findChild<QListWidget*>("lst1")->setCurrentRow(0);
        // A pointer into the workspace's record. Tests read the applied correction through it
        // after each dialog closes.
        record = window.workspace().Records[0].get();
    }
    void TearDown() override { fs::remove_all(folder); }

    // Opens the window through the main window's button; `script` runs in it.
    void OpenProcessing(const std::function<void(ProcessingForm&)>& script) {
        // The fake platform calls this instead of running a modal loop. The script drives the
        // form, and the form's result becomes the dialog's exit code. The dynamic_cast to a
        // reference throws std::bad_cast if some other dialog is shown.
        platform.modalScript = [script](QDialog& dialog) {
            auto& form = dynamic_cast<ProcessingForm&>(dialog);
            script(form);
            return form.result();
        };
        // The script runs inside this click. By the time OpenProcessing returns, the form has
        // closed and any applied chain has reached the record.
        window.findChild<QPushButton*>("btnProcessing")->click();
    }
    // Samples of the corrected (grey) line in the main window's acceleration chart. This is 0
    // while no correction is drawn and 3000 once one is.
    int GreyPoints() const {
        return static_cast<int>(
            window.Plots()
                ->Samples(TimeHistoryPlots::AccelerationChart, TimeHistoryPlots::CorrectedLine)
                .size());
    }

    fs::path folder;
    // Declared before the window: members are built in declaration order, and the window keeps a
    // reference to this platform.
    FakePlatform platform;
    TForm1 window{platform};
    TimeHistory* record = nullptr;
};

TEST_F(Processing, OpensWithTheDefaultsAndPreviewsWithoutTouchingTheRecord) {
    OpenProcessing([this](ProcessingForm& form) {
        EXPECT_EQ(form.windowTitle(), "Processing");
        EXPECT_TRUE(form.chkMean->isChecked());
        EXPECT_EQ(form.edtPreEvent->text(), "0");
        EXPECT_FALSE(form.chkDetrend->isChecked());
        EXPECT_FALSE(form.spnDetrend->isEnabled());
        EXPECT_TRUE(form.chkTaper->isChecked());
        EXPECT_EQ(form.edtTaper->text(), "5");
        EXPECT_EQ(form.edtLowCut->text(), "0.1");
        EXPECT_EQ(form.edtHighCut->text(), "25");
        EXPECT_EQ(form.spnOrder->value(), 4);
        EXPECT_TRUE(form.rbZeroPhase->isChecked());
        // The label must explain that a zero-phase pass, run forward and back, doubles the
        // effective order.
        EXPECT_NE(
            form.findChild<QLabel*>("lblZeroPhase")->text().indexOf("effective order doubles"), -1);
        EXPECT_EQ(form.lblPreview->text(), QString("Processed: ") + DefaultDescription);
        // Before and after, in full: 3000 samples each.
        EXPECT_EQ(form.Preview->Samples(0, TimeHistoryPlots::UncorrectedLine).size(), 3000);
        EXPECT_EQ(form.Preview->Samples(0, TimeHistoryPlots::CorrectedLine).size(), 3000);
        // Opening and previewing must leave the record uncorrected.
        EXPECT_FALSE(record->IsCorrected());

        // A chain the record cannot take is previewed as refused, without a box.
        form.edtHighCut->setText("60");
        form.btnPreview->click();
        EXPECT_EQ(form.lblPreview->text(),
                  "Not processed: High-cut frequency must be less than the Nyquist frequency "
                  "(50 Hz)! ");
        EXPECT_TRUE(form.Preview->Samples(0, TimeHistoryPlots::CorrectedLine).isEmpty());
        form.btnCancel->click();
    });
    EXPECT_FALSE(record->IsCorrected());
    // The refused preview must not have raised any warning box.
    EXPECT_TRUE(platform.Texts("Warning").empty());
}

// The points of curve `index` of the preview's Fourier chart.
QList<QPointF> FourierPoints(const ProcessingForm& form, int index) {
    // Series 0 is taken as the "before" curve and series 1 as the "after" curve. The cast assumes
    // both are XY series.
    const QList<QAbstractSeries*> series = form.Fourier->chart()->series();
    return static_cast<QXYSeries*>(series.at(index))->points();
}

// The points a log-log chart shows of a spectrum: its positive amplitudes.
QList<QPointF> PositivePoints(const FourierSpectrum& spectrum) {
    // A log axis cannot show zero or negative amplitudes, so only positive ones are kept, in
    // frequency order. This lets the chart's points be compared for equality.
    QList<QPointF> points;
    for (std::size_t k = 0; k < spectrum.Frequencies.size(); ++k) {
        if (spectrum.Amplitudes[k] > 0) {
            points.append(QPointF(spectrum.Frequencies[k], spectrum.Amplitudes[k]));
        }
    }
    return points;
}

// The mean of the amplitudes at frequencies in low .. high Hz.
double MeanAmplitude(const QList<QPointF>& points, double low, double high) {
    // An empty band returns 0 instead of dividing by zero.
    double sum = 0;
    int count = 0;
    for (const QPointF& point : points) {
        if (point.x() >= low && point.x() <= high) {
            sum += point.y();
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

TEST_F(Processing, PreviewShowsTheFourierAmplitudeBeforeAndAfter) {
    QList<QPointF> before;
    QList<QPointF> after;
    OpenProcessing([&](ProcessingForm& form) {
        ASSERT_EQ(form.Fourier->chart()->series().size(), 2);
        // A refused chain shows the record's own amplitude only.
        form.edtHighCut->setText("60");
        form.btnPreview->click();
        EXPECT_FALSE(FourierPoints(form, 0).isEmpty());
        EXPECT_TRUE(FourierPoints(form, 1).isEmpty());
        form.edtHighCut->setText("25");
        form.btnPreview->click();
        before = FourierPoints(form, 0);
        after = FourierPoints(form, 1);
        form.btnApply->click();
    });
    // The chart's curves must equal, point for point, the spectra computed directly from the
    // record's raw acceleration and its applied correction.
    ASSERT_TRUE(record->IsCorrected());
    const double gravity = window.workspace().AnalysisSettings.Gravity;
    const FourierSpectrum raw =
        ComputeFourierSpectrum(record->GetAcceleration(), record->GetDt(), gravity);
    const FourierSpectrum processed =
        ComputeFourierSpectrum(record->GetAccelerationSeries(true), record->GetDt(), gravity);
    // The 3000 samples are padded to the next power of two, 4096, which gives 4096 / 2 = 2048
    // frequency bins.
    ASSERT_EQ(raw.Frequencies.size(), 2048u); // 3000 samples padded to 4096: every bin drawn
    EXPECT_EQ(before, PositivePoints(raw));
    EXPECT_EQ(after, PositivePoints(processed));

    // The band-pass 0.1-25 Hz: near 9 rad/s (1.4 Hz) the motion passes; far
    // below 0.1 Hz (the 5 gal offset) and far above 25 Hz it is cut down. Above
    // 30 Hz what is left (about 1.5 % of the raw) is the step of about 0.1 gal
    // at the record's ends where the pads are cut off, not the stop band.
    EXPECT_NEAR(MeanAmplitude(after, 1.2, 1.7) / MeanAmplitude(before, 1.2, 1.7), 1.0, 0.05);
    EXPECT_LT(MeanAmplitude(after, 0.02, 0.05), 0.01 * MeanAmplitude(before, 0.02, 0.05));
    EXPECT_LT(MeanAmplitude(after, 40, 50), 0.05 * MeanAmplitude(before, 40, 50));
}

TEST_F(Processing, ApplyMakesTheProcessedSeriesTheCorrectionUntilNoneRemovesIt) {
    // No grey line is drawn before any correction.
    EXPECT_EQ(GreyPoints(), 0);
    OpenProcessing([](ProcessingForm& form) { form.btnApply->click(); });
    ASSERT_TRUE(record->IsCorrected());
    EXPECT_EQ(record->GetCorrectionType(), static_cast<int>(BaselineCorrection::Processed));
    EXPECT_EQ(BaselineCorrectionLine(*record),
              std::string("Baseline Correction Type: Processed: ") + DefaultDescription);
    EXPECT_EQ(GreyPoints(), 3000); // redrawn with the grey lines
    // The 5 gal offset no longer drifts the velocity.
    EXPECT_GT(std::fabs(record->GetVelocity().back()), 100.0);
    EXPECT_LT(std::fabs(record->GetCorrectedVelocity().back()), 0.05);

    // The main window's "None" correction removes the processed one and its grey line.
    window.findChild<QRadioButton*>("rbNone")->setChecked(true);
    window.findChild<QPushButton*>("btnApplyCorrection")->click();
    EXPECT_FALSE(record->IsCorrected());
    EXPECT_EQ(GreyPoints(), 0);
}

TEST_F(Processing, ReopensWithTheAppliedChain) {
    // Changes a control of each kind (check box, spin box, radio button) so that reopening shows
    // whether each value was stored.
    OpenProcessing([](ProcessingForm& form) {
        form.chkLowPass->setChecked(false);
        form.chkDetrend->setChecked(true);
        form.spnDetrend->setValue(2);
        form.spnOrder->setValue(2);
        form.rbCausal->setChecked(true);
        form.btnApply->click();
    });
    ASSERT_TRUE(record->IsCorrected());
    // On reopening, the form reads the chain stored on the record rather than the defaults.
    OpenProcessing([](ProcessingForm& form) {
        EXPECT_FALSE(form.chkLowPass->isChecked());
        // With low-pass off, its corner field is disabled.
        EXPECT_FALSE(form.edtHighCut->isEnabled());
        EXPECT_TRUE(form.chkDetrend->isChecked());
        EXPECT_EQ(form.spnDetrend->value(), 2);
        EXPECT_EQ(form.spnOrder->value(), 2);
        EXPECT_TRUE(form.rbCausal->isChecked());
        // With order 2, the pads are 1.5 × 2 / 0.1 = 30 s, and only the high-pass is named.
        EXPECT_EQ(form.lblPreview->text(), "Processed: mean removed; detrended, order 2; taper "
                                           "5 %; high-pass 0.1 Hz, order 2, causal, pads 30 s");
        form.btnCancel->click();
    });
}

TEST_F(Processing, RefusedFieldsWarnKeepTheWindowOpenAndTheRecordAsItWas) {
    struct Case {
        const char* Field;
        const char* Text;
        const char* Warning;
    };
    // Each row gives the field to spoil, its text, and the warning expected. A text that does not
    // parse is quoted back in the warning.
    const Case cases[] = {
        {"edtLowCut", "x", "\"x\" is not a valid floating number!"},
        {"edtTaper", "60", "Taper fraction must be greater than 0 and at most 0.5! "},
        {"edtHighCut", "0.05", "High-cut frequency must be greater than Low-cut frequency! "},
        {"edtPreEvent", "-2", "Pre-event duration must not be negative! "},
    };
    // Nothing gets applied in this loop, so each opening starts again from the default chain with
    // only the one field spoiled.
    for (const Case& c : cases) {
        OpenProcessing([&c](ProcessingForm& form) {
            form.findChild<QLineEdit*>(c.Field)->setText(c.Text);
            form.btnApply->click();
            // A refusal keeps the dialog open, so Cancel is still needed to close it.
            EXPECT_NE(form.result(), QDialog::Accepted) << c.Field;
            form.btnCancel->click();
        });
        EXPECT_FALSE(record->IsCorrected()) << c.Field;
    }
    // There must be one warning box for each refused Apply, in order.
    const std::vector<QString> warnings = platform.Texts("Warning");
    ASSERT_EQ(warnings.size(), std::size(cases));
    for (std::size_t i = 0; i < warnings.size(); ++i) {
        EXPECT_EQ(warnings[i], cases[i].Warning);
    }
    // A field of a step that is off is not read.
    OpenProcessing([](ProcessingForm& form) {
        form.edtLowCut->setText("x");
        form.chkHighPass->setChecked(false);
        form.btnApply->click();
    });
    EXPECT_TRUE(record->IsCorrected());
    EXPECT_EQ(platform.Texts("Warning").size(), std::size(cases));
}

TEST_F(Processing, WithoutASelectedRecordNothingOpens) {
    window.findChild<QListWidget*>("lst1")->clearSelection();
    // The script must never run, and no modal dialog may be recorded.
    OpenProcessing([](ProcessingForm&) { ADD_FAILURE() << "opened"; });
    EXPECT_TRUE(platform.modalTitles.empty());
}

} // namespace

namespace {

TEST_F(Processing, PreviewChartsExportThroughTheContextMenu) {
    // Built directly, without the main window's button, using the '.' decimal separator. No modal
    // loop is involved, so the form stays alive for the whole test.
    ProcessingForm form(*record, window.workspace().AnalysisSettings.Gravity, platform, '.');
    form.btnPreview->click();
    const QList<QChartView*> views = form.findChildren<QChartView*>();
    // Each of the four chart views must offer exactly one export action.
    ASSERT_EQ(views.size(), 4); // the three preview plots and the Fourier chart
    for (QChartView* view : views) {
        const QList<QAction*> actions = view->actions();
        EXPECT_EQ(std::count_if(actions.begin(), actions.end(),
                                [](QAction* action) {
                                    return action->objectName() == QStringLiteral("actExportChart");
                                }),
                  1);
    }
    // Handles the export dialog that the action opens: it picks format index 1 (SVG) and confirms.
    platform.modalScript = [](QDialog& dialog) {
        auto& exportDialog = dynamic_cast<ChartExportDialog&>(dialog);
        exportDialog.FormatList()->setCurrentIndex(1); // SVG
        exportDialog.OkButton()->click();
        return dialog.result();
    };
    const QString path = QString::fromStdString((folder / "fourier.svg").string());
    // Queued answer that the fake platform gives to the next save-file question.
    platform.saveAnswers.push_back(path);
    // The export action is taken to be the Fourier view's first action.
    form.Fourier->actions().front()->trigger();
    ASSERT_EQ(platform.Texts("ChooseSaveFile").size(), 1u);
    // The suggested file name is built from the record's name plus "_Preview_FAS.svg".
    EXPECT_TRUE(
        platform.Texts("ChooseSaveFile")[0].endsWith(QStringLiteral("EQ1_Preview_FAS.svg")));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString svg = QString::fromUtf8(file.readAll());
    // The exported SVG must carry the record's file name in its title and both curve names.
    EXPECT_TRUE(svg.contains(QStringLiteral("EQ1.txt \u00B7 Processing preview")));
    EXPECT_TRUE(svg.contains(QStringLiteral("Before")));
    EXPECT_TRUE(svg.contains(QStringLiteral("After")));
}

} // namespace
