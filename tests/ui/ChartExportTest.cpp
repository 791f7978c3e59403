// Chart pictures: PNG, SVG and PDF files of the requested size, the bounds of
// the settings, the one-piece write, and the "Export Chart" dialog and
// context-menu command through the fake desktop.
#include "ui/ChartExport.h"
#include "support/FakePlatform.h"
#include "ui/ChartExportDialog.h"
#include "ui/TimeHistoryPlots.h"
#include "ui/UiTestData.h"

#include <QAction>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QRegularExpression>
#include <QValueAxis>
#include <QXYSeries>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A chart view holding a sine curve in red on value axes, as the program's
// charts are built.
struct SineChart {
    // Builds 201 points from x = 0 to 10 in steps of 0.05, so the curve spans the whole x axis of
    // 0..10. The series and both axes are added to the chart, which holds them from then on.
    SineChart() {
        auto* series = new QLineSeries;
        series->setName(QStringLiteral("Damp. 5%"));
        series->setPen(QPen(Qt::red, 2));
        for (int i = 0; i <= 200; ++i) {
            series->append(i * 0.05, std::sin(i * 0.05));
        }
        chart->addSeries(series);
        auto* x = new QValueAxis;
        auto* y = new QValueAxis;
        x->setRange(0, 10);
        y->setRange(-1, 1);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        // Attaching needs the series and the axes already in the chart, so this comes after
        // addSeries and addAxis.
        series->attachAxis(x);
        series->attachAxis(y);
        // Once shown, this size gives the chart an on-screen width above 400 px, which the PNG
        // test checks before it exports.
        view.resize(500, 300);
    }
    // `chart` is declared before `view`, so it is initialised first and `view{chart}` receives a
    // built chart rather than an unset pointer.
    QChart* chart = new QChart;
    QChartView view{chart};
};

class ChartExportFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart. remove_all first clears anything
        // left from an earlier run that did not reach TearDown.
        folder = fs::temp_directory_path() / ("vorsen-chart-export-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    QString Path(const char* name) const {
        return QString::fromStdString((folder / name).string());
    }
    // Uses EXPECT, since ASSERT cannot be used in a function that returns a value. If the open
    // fails, readAll returns empty bytes and the callers' checks fail instead.
    static QByteArray Read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

    fs::path folder;
    SineChart sine;
};

// The middle dots are not ASCII, so finding this title in the SVG also checks that the text was
// written and read back as UTF-8.
const QString Title = QStringLiteral("ELCENTRO.txt \u00B7 Linear correction \u00B7 Damp. 5%");

TEST_F(ChartExportFiles, PngHasTheRequestedPixelsAndResolutionAndShowsTheCurve) {
    sine.view.show();
    // Lets the shown view lay out its chart, so `size()` is the real screen size that must still
    // hold after each export.
    QCoreApplication::processEvents();
    const QSizeF screenSize = sine.chart->size();
    ASSERT_GT(screenSize.width(), 400);
    const ChartPicture picture{{sine.chart}, Title, QStringLiteral("ELCENTRO_RS")};
    struct Case {
        int width, height, dpi;
    };
    // The cases are a screen-like size, a print size three times larger at 300 dpi, and a portrait
    // picture narrower than the chart on screen.
    for (const Case c : {Case{800, 500, 96}, Case{2400, 1500, 300}, Case{300, 1200, 72}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dpi);
        // The same path is reused, so each case overwrites the previous picture.
        const QString path = Path("chart.png");
        ASSERT_EQ(
            ExportChartPicture(path, picture, {ChartImageFormat::Png, c.width, c.height, c.dpi}),
            std::nullopt);
        QImage image(path);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(c.width, c.height));
        // Dots per metre times 0.0254 gives dots per inch. For example, 300 dpi is stored as about
        // 11811 dots/m, and 11811 × 0.0254 ≈ 300.0. The 0.5 margin allows for storing a whole
        // number of dots per metre.
        EXPECT_NEAR(image.dotsPerMeterX() * 0.0254, c.dpi, 0.5);
        EXPECT_NEAR(image.dotsPerMeterY() * 0.0254, c.dpi, 0.5);
        // The red curve is drawn, and the chart fills the picture: red in the
        // left and the right third (not a small chart in a corner).
        int leftRed = 0;
        int rightRed = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor colour = image.pixelColor(x, y);
                // Only strongly red pixels count, so black axes, grey grid lines and pale
                // antialiased edges do not.
                if (colour.red() > 200 && colour.green() < 60 && colour.blue() < 60) {
                    // Pixels in the middle third are not counted. Only the outer thirds show
                    // whether the chart was stretched to the picture's width.
                    leftRed += x < image.width() / 3 ? 1 : 0;
                    rightRed += x > 2 * image.width() / 3 ? 1 : 0;
                }
            }
        }
        EXPECT_GT(leftRed, 0);
        EXPECT_GT(rightRed, 0);
        // The screen keeps its chart as it was.
        EXPECT_EQ(sine.chart->size(), screenSize);
    }
}

TEST_F(ChartExportFiles, SvgIsAVectorPictureWithTheTitleAndThePaperSize) {
    const QString path = Path("chart.svg");
    ASSERT_EQ(ExportChartPicture(path, {{sine.chart}, Title, {}},
                                 {ChartImageFormat::Svg, 1600, 1000, 200}),
              std::nullopt);
    const QByteArray bytes = Read(path);
    // A written SVG begins with the XML declaration.
    EXPECT_TRUE(bytes.startsWith("<?xml"));
    EXPECT_TRUE(bytes.contains("<svg"));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(Title));
    // 1600 x 1000 px at 200 dpi: 8 x 5 in = 203.2 x 127 mm.
    const QRegularExpressionMatch width =
        QRegularExpression(
            QStringLiteral("<svg[^>]*width=\"([0-9.]+)mm\"[^>]*height=\"([0-9.]+)mm\""))
            .match(QString::fromUtf8(bytes));
    // The width and height must be given in millimetres on the svg element itself, which is where
    // the paper size is read from.
    ASSERT_TRUE(width.hasMatch());
    EXPECT_NEAR(width.captured(1).toDouble(), 203.2, 0.5);
    EXPECT_NEAR(width.captured(2).toDouble(), 127.0, 0.5);
    // The curve is a path of the picture, not an embedded bitmap.
    EXPECT_TRUE(bytes.contains("<path") || bytes.contains("<polyline"));
    // With no `<image>` element, the chart was not turned into a bitmap inside the SVG.
    EXPECT_FALSE(bytes.contains("<image"));
}

TEST_F(ChartExportFiles, PdfPageIsThePictureSize) {
    const QString path = Path("chart.pdf");
    ASSERT_EQ(ExportChartPicture(path, {{sine.chart}, Title, {}},
                                 {ChartImageFormat::Pdf, 1500, 900, 150}),
              std::nullopt);
    // The bytes are decoded as Latin-1 below, because PDF streams are binary. Latin-1 maps every
    // byte to one character, so the MediaBox text stays findable.
    const QByteArray bytes = Read(path);
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // 1500 x 900 px at 150 dpi: 10 x 6 in = 720 x 432 pt.
    const QRegularExpressionMatch box =
        QRegularExpression(QStringLiteral("/MediaBox \\[\\s*0 0 ([0-9.]+) ([0-9.]+)\\s*\\]"))
            .match(QString::fromLatin1(bytes));
    ASSERT_TRUE(box.hasMatch());
    EXPECT_NEAR(box.captured(1).toDouble(), 720.0, 1.0);
    EXPECT_NEAR(box.captured(2).toDouble(), 432.0, 1.0);
}

TEST_F(ChartExportFiles, SeveralChartsStackInOnePictureOfTheRequestedSize) {
    // A second, independent chart with the same red curve, to be stacked under the first.
    SineChart second;
    const QString path = Path("stack.png");
    ASSERT_EQ(ExportChartPicture(path, {{sine.chart, second.chart}, Title, {}},
                                 {ChartImageFormat::Png, 600, 800, 96}),
              std::nullopt);
    const QImage image(path);
    // The stack fills the requested size; it is not one requested size per chart.
    EXPECT_EQ(image.size(), QSize(600, 800));
    // A red curve in the upper and in the lower half.
    auto redRows = [&](int from, int to) {
        // Counts rows that hold at least one red pixel. The break stops at the first one, so each
        // row counts once. A sine from -1 to 1 covers far more than 20 rows in each half.
        int rows = 0;
        for (int y = from; y < to; ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    };
    EXPECT_GT(redRows(0, 400), 20);
    EXPECT_GT(redRows(400, 800), 20);
}

TEST_F(ChartExportFiles, ARefusedWriteLeavesNoFileAndSaysWhy) {
    // `missing-folder` is never created, so the file cannot be opened.
    const QString path = Path("missing-folder/chart.png");
    const std::optional<QString> error =
        ExportChartPicture(path, {{sine.chart}, Title, {}}, {ChartImageFormat::Png, 400, 300, 96});
    ASSERT_TRUE(error.has_value());
    // Only the start of the message is fixed, up to the quoted path and its full stop. Any reason
    // after it is not checked.
    EXPECT_TRUE(error->startsWith(QStringLiteral("Cannot create file \"") + path + "\"."))
        << error->toStdString();
    EXPECT_FALSE(fs::exists(path.toStdString()));
    // The fixture's folder must be empty too, so no temporary or partial file is left beside the
    // missing path.
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(ChartExportFiles, ALongRecordIsThinnedForThePictureWidthAndTheScreenKeepsItsLines) {
    TimeHistoryPlots plots;
    plots.resize(800, 600);
    plots.show();
    QCoreApplication::processEvents();
    auto record = uitest::MakeLongRecord("long.txt", 0.005, 40000);
    plots.PlotRecord(*record);
    QCoreApplication::processEvents(); // the layout for the new axis labels
    QXYSeries* line = plots.Series(TimeHistoryPlots::AccelerationChart, 0);
    // A copy of the thinned on-screen points, compared with the line after the export.
    const QList<QPointF> onScreen = line->points();
    ASSERT_LT(onScreen.size(), 40000); // thinned for about 700 pixel columns
    qsizetype mostDrawn = 0;
    // Records the largest point count the line reaches during the export. The line is the context
    // object, so the connection ends when the line is destroyed.
    QObject::connect(line, &QXYSeries::pointsReplaced, line,
                     [&] { mostDrawn = std::max<qsizetype>(mostDrawn, line->count()); });
    const ChartPicture picture{{plots.Chart(0), plots.Chart(1), plots.Chart(2)}, Title, {}};
    ASSERT_EQ(
        ExportChartPicture(Path("long.png"), picture, {ChartImageFormat::Png, 6000, 3000, 96}),
        std::nullopt);
    // Drawn from the samples at the picture's own plot width, then given back.
    EXPECT_GT(mostDrawn, 4 * onScreen.size());
    // After the export the line must hold exactly the points it had on screen.
    EXPECT_EQ(line->points(), onScreen);
    EXPECT_EQ(QImage(Path("long.png")).size(), QSize(6000, 3000));
}

TEST(ChartImageSettings, BoundsOfSizeAndResolution) {
    struct Case {
        int width, height, dpi;
        const char* message; // nullptr: accepted
    };
    // Each bound appears at its accepted edge and at the first refused value past it. For height,
    // 0 is tried instead of 99.
    const Case cases[] = {
        {100, 100, 30, nullptr},
        {10000, 10000, 1200, nullptr},
        {99, 500, 96, "The width must be a whole number of pixels from 100 to 10000."},
        {10001, 500, 96, "The width must be a whole number of pixels from 100 to 10000."},
        {500, 0, 96, "The height must be a whole number of pixels from 100 to 10000."},
        {500, 10001, 96, "The height must be a whole number of pixels from 100 to 10000."},
        {500, 500, 29, "The resolution must be a whole number of dpi from 30 to 1200."},
        {500, 500, 1201, "The resolution must be a whole number of dpi from 30 to 1200."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dpi);
        const std::optional<QString> refusal =
            CheckChartImageSettings({ChartImageFormat::Png, c.width, c.height, c.dpi});
        if (c.message == nullptr) {
            EXPECT_EQ(refusal, std::nullopt);
        } else {
            EXPECT_EQ(refusal, QString::fromLatin1(c.message));
        }
    }
}

// ---- the dialog and the context menu ----

// Fills the dialog's fields and presses OK; the result the dialog ends with.
std::function<int(QDialog&)> FillDialog(int format, const QString& width, const QString& height,
                                        const QString& dpi) {
    // The lambda copies its arguments, so they outlive this function. The tests use it as the
    // platform's modal script or call it directly on a dialog. Format index 1 gives SVG and index
    // 2 gives PDF, as the tests below show.
    return [=](QDialog& dialog) {
        // A reference dynamic_cast throws std::bad_cast if the dialog is not a ChartExportDialog.
        auto& exportDialog = dynamic_cast<ChartExportDialog&>(dialog);
        exportDialog.FormatList()->setCurrentIndex(format);
        exportDialog.WidthField()->setText(width);
        exportDialog.HeightField()->setText(height);
        exportDialog.ResolutionField()->setText(dpi);
        exportDialog.OkButton()->click();
        // Accepted only if OK passed the checks; a refused value keeps the dialog open with
        // another result.
        return dialog.result();
    };
}

TEST_F(ChartExportFiles, ContextMenuExportsThroughTheDialogAndTheSaveChooser) {
    FakePlatform platform;
    // The callback builds the picture each time the action is triggered, not when it is added.
    QAction* action = AddChartExportAction(sine.view, platform, [&] {
        return ChartPicture{{sine.chart}, Title, QStringLiteral("ELCENTRO_RS")};
    });
    // With ActionsContextMenu, the view's own actions make up its right-click menu, which is how
    // the export command is reached.
    EXPECT_EQ(sine.view.contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(sine.view.actions().contains(action));
    EXPECT_EQ(action->text(), QStringLiteral("Export Chart..."));

    platform.modalScript = FillDialog(1, "1000", "600", "120");
    // A name without the extension gets the format's.
    platform.saveAnswers.push_back(Path("picture"));
    action->trigger();
    EXPECT_EQ(platform.modalTitles, std::vector<QString>{QStringLiteral("Export Chart")});
    // The chooser's suggested name comes from the picture's third field, ELCENTRO_RS, plus the
    // extension of the format chosen in the dialog.
    ASSERT_EQ(platform.Texts("ChooseSaveFile").size(), 1U);
    EXPECT_TRUE(platform.Texts("ChooseSaveFile")[0].endsWith(QStringLiteral("ELCENTRO_RS.svg")));
    EXPECT_EQ(platform.saveFilters, std::vector<QString>{QStringLiteral("SVG picture (*.svg)")});
    // No message box was shown, so the write succeeded.
    EXPECT_TRUE(platform.Boxes().empty());
    const QByteArray bytes = Read(Path("picture.svg"));
    EXPECT_TRUE(bytes.contains("<svg"));
    EXPECT_TRUE(QString::fromUtf8(bytes).contains(Title));

    // Cancelling the chooser writes nothing.
    platform.modalScript = FillDialog(0, "1000", "600", "120");
    // Format 0 is chosen this time, so any file written would be picture.png; it must not exist
    // afterwards.
    action->trigger();
    EXPECT_FALSE(fs::exists(folder / "picture.png"));
    EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(ChartExportFiles, DialogRefusesValuesOutOfBoundsAndStaysOpen) {
    FakePlatform platform;
    struct Case {
        const char *width, *height, *dpi, *message;
    };
    const Case cases[] = {
        {"50", "600", "96", "The width must be a whole number of pixels from 100 to 10000."},
        {"abc", "600", "96", "The width must be a whole number of pixels from 100 to 10000."},
        {"800", "20000", "96", "The height must be a whole number of pixels from 100 to 10000."},
        {"800", "600", "2000", "The resolution must be a whole number of dpi from 30 to 1200."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new dialog for each case, so a refused state does not carry over. Clearing the calls
        // leaves only this case's warning in Texts.
        ChartExportDialog dialog(platform, ChartImageSettings{});
        platform.calls.clear();
        const int result =
            FillDialog(0, QString::fromLatin1(c.width), QString::fromLatin1(c.height),
                       QString::fromLatin1(c.dpi))(dialog);
        EXPECT_NE(result, QDialog::Accepted);
        EXPECT_EQ(platform.Texts("Warning"), std::vector<QString>{QString::fromLatin1(c.message)});
    }
    ChartExportDialog dialog(platform, ChartImageSettings{});
    // Spaces around " 800 " are accepted, and the stored width is 800.
    EXPECT_EQ(FillDialog(2, " 800 ", "600", "300")(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.Settings().Format, ChartImageFormat::Pdf);
    EXPECT_EQ(dialog.Settings().Width, 800);
    EXPECT_EQ(dialog.Settings().Height, 600);
    EXPECT_EQ(dialog.Settings().Resolution, 300);
}

TEST_F(ChartExportFiles, AFailedWriteFromTheMenuIsShownAndLeavesNoFile) {
    FakePlatform platform;
    QAction* action = AddChartExportAction(sine.view, platform, [&] {
        return ChartPicture{{sine.chart}, Title, QStringLiteral("X_RS")};
    });
    platform.modalScript = FillDialog(0, "400", "300", "96");
    const QString path = Path("no-such-folder/X_RS.png");
    platform.saveAnswers.push_back(path);
    action->trigger();
    // Exactly one warning, and no second message for the same failure.
    const std::vector<QString> warnings = platform.Texts("Warning");
    ASSERT_EQ(warnings.size(), 1U);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Cannot create file \"") + path + "\"."))
        << warnings[0].toStdString();
    EXPECT_FALSE(fs::exists(path.toStdString()));
}

TEST(ChartTitles, NameTheRecordItsCorrectionAndTheDamping) {
    // Each ratio is shown as a percentage, so 0.075 becomes "7.5%". The second argument replaces
    // the decimal point. An empty list gives an empty title.
    EXPECT_EQ(DampingTitle({0.02, 0.05, 0.075}), QStringLiteral("Damp. 2%, 5%, 7.5%"));
    EXPECT_EQ(DampingTitle({0.075}, ','), QStringLiteral("Damp. 7,5%"));
    EXPECT_EQ(DampingTitle({}), QString());
    // JoinTitle leaves out empty parts and joins the rest with " · ".
    EXPECT_EQ(JoinTitle({QStringLiteral("A.txt"), QString(), QStringLiteral("Damp. 5%")}),
              QStringLiteral("A.txt \u00B7 Damp. 5%"));
}

} // namespace
