// "Export Chart..." of the main window: the File menu entry exports the chart
// of the page shown, and every chart of the window offers the command on its
// context menu; all through the fake desktop.
#include "app/Unit1.h"
#include "support/FakePlatform.h"
#include "ui/ChartExportDialog.h"
#include "ui/DuctilityPanel.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Fixture: a window built over the fake desktop with one record already imported, so every page
// has a chart that can be exported; each test works in its own temporary folder, which is removed
// again in TearDown.
class WindowChartExport : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder,
        // and remove_all first clears anything an earlier run left behind.
        folder = fs::temp_directory_path() / ("vorsen-window-charts-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ostringstream motion;
        // Writes 300 values, one per line, of 0.3 · e^(-0.8t) · sin(9t) for t = 0, 0.01, … 2.99;
        // the amplitude starts at 0.3 and decays.
        for (int i = 0; i < 300; ++i) {
            const double t = i * 0.01;
            motion << 0.3 * std::exp(-0.8 * t) * std::sin(9.0 * t) << "\n";
        }
        // The file's stem "ELCENTRO" is what the suggested export names below start with, e.g.
        // "ELCENTRO_TH.svg".
        const fs::path record = folder / "ELCENTRO.txt";
        std::ofstream(record) << motion.str();
        // Imports straight from the path with the default choice, so no file dialog is involved.
        window.ImportRecordFiles(ImportChoice{}, {QString::fromStdString(record.string())});
    }
    void TearDown() override { fs::remove_all(folder); }

    // Looks the entry up afresh on each call, by its object name under "File"; it returns null
    // when either the menu or the entry is missing, which the test asserts before using it.
    QAction* MenuEntry() {
        for (QAction* menu : window.menuBar()->actions()) {
            if (menu->text() == QStringLiteral("File") && menu->menu() != nullptr) {
                for (QAction* entry : menu->menu()->actions()) {
                    if (entry->objectName() == QStringLiteral("ExportChart1")) {
                        return entry;
                    }
                }
            }
        }
        return nullptr;
    }
    // Answers the dialog with SVG of 800 x 600 at 96 dpi and the chooser with `name`.
    void ScriptSvg(const std::string& name) {
        // The fake desktop runs this script in place of showing the dialog: it fills the fields,
        // presses OK and hands back the dialog's result, as exec would.
        platform.modalScript = [](QDialog& dialog) {
            auto& exportDialog = dynamic_cast<ChartExportDialog&>(dialog);
            exportDialog.FormatList()->setCurrentIndex(1);
            exportDialog.WidthField()->setText(QStringLiteral("800"));
            exportDialog.HeightField()->setText(QStringLiteral("600"));
            exportDialog.ResolutionField()->setText(QStringLiteral("96"));
            exportDialog.OkButton()->click();
            return dialog.result();
        };
        // Queues the path the save chooser answers with; one answer is used per export.
        platform.saveAnswers.push_back(QString::fromStdString((folder / name).string()));
    }
    QString ReadText(const std::string& name) {
        QFile file(QString::fromStdString((folder / name).string()));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
        // returning void; if the open fails, readAll gives an empty text and the contains checks
        // fail too.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        return QString::fromUtf8(file.readAll());
    }

    fs::path folder;
    FakePlatform platform;
    // Declared after platform, so the window is built with the fake desktop already alive and is
    // destroyed before it.
    TForm1 window{platform};
};

TEST_F(WindowChartExport, FileMenuExportsTheChartOfThePageShown) {
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgc1"));
    auto* spectraTabs = window.findChild<QTabWidget*>(QStringLiteral("pgc2"));
    ASSERT_NE(MenuEntry(), nullptr);
    EXPECT_EQ(MenuEntry()->text(), QStringLiteral("Export Chart..."));

    // The spectra of 2 % and 5 % damping.
    window.findChild<QComboBox*>(QStringLiteral("cbb6"))->setCurrentIndex(1);
    window.findChild<QLineEdit*>(QStringLiteral("edt16"))->setText(QStringLiteral("2"));
    window.findChild<QLineEdit*>(QStringLiteral("edt17"))->setText(QStringLiteral("5"));
    window.btn11Click();
    window.Ductility()->ComputeButton()->click();
    // The constant-ductility tab is looked up instead of being written as a number.
    const int ductilityTab = spectraTabs->indexOf(window.Ductility());

    struct Case {
        int page;
        int spectraTab; // -1: leave it
        const char* suggested;
        const char* title;
        const char* axisTitle; // a text only that page's chart shows
    };
    const Case cases[] = {
        {0, -1, "ELCENTRO_TH.svg", "ELCENTRO.txt \u00B7 No correction", "Displacement"},
        {1, 0, "ELCENTRO_RS.svg", "ELCENTRO.txt \u00B7 No correction \u00B7 Damp. 2%, 5%",
         "Damp. 5%"},
        {1, ductilityTab, "ELCENTRO_CD.svg",
         "ELCENTRO.txt \u00B7 No correction \u00B7 Constant ductility \u00B7 Damp. 5%", "Elastic"},
        {2, -1, "ELCENTRO_GM.svg", "ELCENTRO.txt \u00B7 No correction", "Husid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suggested);
        pages->setCurrentIndex(c.page);
        if (c.spectraTab >= 0) {
            spectraTabs->setCurrentIndex(c.spectraTab);
        }
        // Clearing the recorded calls for each case means ChooseSaveFile is seen exactly once per
        // export, which is why a size of 1 is required.
        platform.calls.clear();
        ScriptSvg(c.suggested);
        MenuEntry()->trigger();
        const std::vector<QString> suggested = platform.Texts("ChooseSaveFile");
        ASSERT_EQ(suggested.size(), 1U);
        EXPECT_TRUE(suggested[0].endsWith(QString::fromLatin1(c.suggested)))
            << suggested[0].toStdString();
        // No message box means the export went through without a warning or an error.
        EXPECT_TRUE(platform.Boxes().empty());
        // SVG is text, so the chart's title and the axis text can be searched for as plain
        // strings.
        const QString svg = ReadText(c.suggested);
        EXPECT_TRUE(svg.contains(QString::fromUtf8(c.title))) << c.title;
        EXPECT_TRUE(svg.contains(QString::fromUtf8(c.axisTitle))) << c.axisTitle;
    }
}

TEST_F(WindowChartExport, EveryChartOfTheWindowOffersTheCommandOnItsContextMenu) {
    const QList<QChartView*> views = window.findChildren<QChartView*>();
    // Three time-history plots, the spectra chart, Husid, Fourier, constant ductility.
    EXPECT_GE(views.size(), 7);
    for (QChartView* view : views) {
        SCOPED_TRACE(view->objectName().toStdString());
        // With ActionsContextMenu, a right click shows the widget's own actions as its menu, so
        // the action found below is what the user sees.
        EXPECT_EQ(view->contextMenuPolicy(), Qt::ActionsContextMenu);
        QAction* found = nullptr;
        for (QAction* action : view->actions()) {
            if (action->objectName() == QStringLiteral("actExportChart")) {
                found = action;
            }
        }
        ASSERT_NE(found, nullptr);
    }
    // Any of the three time-history plots exports the three as one picture.
    auto* plot = window.findChildren<QChartView*>().front();
    platform.modalScript = [](QDialog& dialog) {
        auto& exportDialog = dynamic_cast<ChartExportDialog&>(dialog);
        // Format 0 together with a .png path; the check below requires the saved image to have
        // exactly the 700 × 900 size that was asked for.
        exportDialog.FormatList()->setCurrentIndex(0);
        exportDialog.WidthField()->setText(QStringLiteral("700"));
        exportDialog.HeightField()->setText(QStringLiteral("900"));
        exportDialog.ResolutionField()->setText(QStringLiteral("96"));
        exportDialog.OkButton()->click();
        return dialog.result();
    };
    const fs::path png = folder / "plots.png";
    platform.saveAnswers.push_back(QString::fromStdString(png.string()));
    // Every action of the view is triggered; the export is the one that uses the queued save
    // answer.
    for (QAction* action : plot->actions()) {
        action->trigger();
    }
    // A missing or unreadable file gives a null image of size 0 × 0, which fails the size check.
    const QImage image(QString::fromStdString(png.string()));
    EXPECT_EQ(image.size(), QSize(700, 900));
}

} // namespace
