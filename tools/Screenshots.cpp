// Takes the screenshots of the README: the import dialog, the three pages of
// the main window (the spectra chart also on log-log axes) and the data viewer,
// with example records imported ("Detect from file": a PEER NGA file and a
// Free Type one), one corrected and analysed; then the processing pictures of
// one record (RECORD, else the example K-NET file): its time histories before
// and after the default processing chain, and the processing window; and the
// spectra page with the RotD50 / RotD100 curves of the PEER NGA example and a
// second horizontal component made here.
//   vorsen-screenshots OUTPUT_FOLDER [RECORD]
#include "app/Unit1.h"
#include "import/InputFileForm.h"
#include "processing/ProcessingForm.h"
#include "support/FakePlatform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <fstream>

namespace {

void Settle() {
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        // Items of replaced chart axes go by deferred deletion, which
        // processEvents alone leaves for the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool Save(QWidget& widget, const QString& path) {
    Settle();
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "vorsen-screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// A second horizontal component for the example quake (g, dt = 0.01 s, 20 s):
// the same build-up and decay, other frequencies and phases, so that the pair
// has a direction of strongest shaking that neither component is along.
bool WriteSecondComponent(const QString& path) {
    constexpr double pi = 3.14159265358979323846;
    const double components[][3] = {
        {1.2, 0.10, 1.9}, {2.1, 0.14, 0.3}, {4.3, 0.08, 2.8}, {0.8, 0.06, 1.2}};
    std::ofstream out(path.toLocal8Bit().toStdString(), std::ios::binary);
    for (int i = 0; i < 2000; ++i) {
        const double t = i * 0.01;
        const double envelope = t < 2.0 ? (t / 2.0) * (t / 2.0) : std::exp(-0.35 * (t - 2.0));
        double a = 0.0;
        for (const auto& [frequency, amplitude, phase] : components) {
            a += amplitude * std::sin(2 * pi * frequency * t + phase);
        }
        out << envelope * a << "\n";
    }
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: vorsen-screenshots OUTPUT_FOLDER [RECORD]\n", stderr);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString examples = QStringLiteral(VORSEN_SOURCE_DIR "/examples/");

    bool ok = true;
    FakePlatform platform;
    TForm1 window(platform);
    window.show();

    {
        TForm2 dialog(platform, examples, '.', [](const ImportChoice&, const QStringList&) {});
        dialog.findChild<QRadioButton*>("rb4")->setChecked(true);
        dialog.show();
        ok &= Save(dialog, out + "/import-dialog.png");
    }

    ImportChoice choice;
    choice.Format.reset(); // "Detect from file"
    choice.FreeType.TimeStep = 0.02;
    window.ImportRecordFiles(choice,
                             {examples + "synthetic-quake.AT2", examples + "short-pulse.txt"});
    window.findChild<QListWidget*>("lst1")->item(0)->setCheckState(Qt::Checked);
    window.findChild<QPushButton*>("btnApplyCorrection")->click();

    auto* pages = window.findChild<QTabWidget*>("pgc1");
    pages->setCurrentIndex(1);
    window.findChild<QComboBox*>("cbb6")->setCurrentIndex(2);
    window.findChild<QPushButton*>("btn11")->click();

    pages->setCurrentIndex(0);
    ok &= Save(window, out + "/time-history-page.png");
    pages->setCurrentIndex(1);
    ok &= Save(window, out + "/spectra-page.png");
    auto* spectraTabs = window.findChild<QTabWidget*>("pgc2");
    spectraTabs->setCurrentIndex(5);
    ok &= Save(window, out + "/spectra-table.png");
    if (auto* ductility = window.findChild<QWidget*>("tabDuctility")) {
        spectraTabs->setCurrentWidget(ductility);
        window.findChild<QPushButton*>("btnDuctility")->click();
        window.findChild<QComboBox*>("cbbDuctilityY")->setCurrentIndex(4);
        ok &= Save(window, out + "/constant-ductility.png");
    }
    spectraTabs->setCurrentIndex(0);
    pages->setCurrentIndex(2);
    ok &= Save(window, out + "/ground-motion-page.png");
    pages->setCurrentIndex(0);

    // Pseudo-acceleration against period on log-log axes.
    auto* yAxisList = window.findChild<QComboBox*>("cbb7");
    auto* xScale = window.findChild<QComboBox*>("cbbXScale");
    auto* yScale = window.findChild<QComboBox*>("cbbYScale");
    yAxisList->setCurrentIndex(4);
    xScale->setCurrentIndex(1);
    yScale->setCurrentIndex(1);
    ok &= Save(window, out + "/spectra-log-log.png");
    xScale->setCurrentIndex(0);
    yScale->setCurrentIndex(0);
    yAxisList->setCurrentIndex(0);

    window.ShowDetailedData();
    if (TForm4* viewer = window.Viewer()) {
        ok &= Save(*viewer, out + "/data-viewer.png");
    }
    if (TForm4* viewer = window.Viewer()) {
        viewer->close();
    }

    // Processing: a window of its own with the one record, read in its format.
    {
        const QString record =
            argc == 3 ? QString::fromLocal8Bit(argv[2]) : examples + "synthetic-quake.NS";
        TForm1 processing(platform);
        processing.resize(1100, 760);
        processing.show();
        ImportChoice detect;
        detect.Format.reset();
        processing.ImportRecordFiles(detect, {record});
        auto* list = processing.findChild<QListWidget*>("lst1");
        if (list->count() == 0) {
            std::fprintf(stderr, "vorsen-screenshots: cannot import %s\n", qPrintable(record));
            return 1;
        }
        list->setCurrentRow(0);
        ok &= Save(processing, out + "/processing-before.png");
        platform.modalScript = [&ok, &out](QDialog& dialog) {
            dialog.show();
            ok &= Save(dialog, out + "/processing-dialog.png");
            dialog.findChild<QPushButton*>("btnApply")->click();
            return dialog.result();
        };
        processing.findChild<QPushButton*>("btnProcessing")->click();
        platform.modalScript = nullptr;
        ok &= Save(processing, out + "/processing-after.png");
    }
    // RotD: the PEER NGA example and a second component, both at 0.01 s.
    {
        const QTemporaryDir temporary;
        const QString second = temporary.path() + "/synthetic-quake-EW.txt";
        if (!temporary.isValid() || !WriteSecondComponent(second)) {
            std::fprintf(stderr, "vorsen-screenshots: cannot write %s\n", qPrintable(second));
            return 1;
        }
        TForm1 pair(platform);
        pair.show();
        ImportChoice detect;
        detect.Format.reset();
        pair.ImportRecordFiles(detect, {examples + "synthetic-quake.AT2", second});
        pair.findChild<QTabWidget*>("pgc1")->setCurrentIndex(1);
        pair.findChild<QComboBox*>("cbb6")->setCurrentIndex(1); // 5 % and 10 %
        pair.findChild<QCheckBox*>("chkTwoComponents")->setChecked(true);
        pair.findChild<QComboBox*>("cbbSecond")->setCurrentIndex(1);
        pair.findChild<QComboBox*>("cbb7")->setCurrentIndex(4); // Pseudo-Acceleration
        pair.findChild<QPushButton*>("btn11")->click();
        ok &= Save(pair, out + "/spectra-rotd.png");

        // The tripartite view of the first record's spectra.
        pair.findChild<QCheckBox*>("chkTwoComponents")->setChecked(false);
        pair.findChild<QComboBox*>("cbb6")->setCurrentIndex(2); // 2 %, 5 % and 10 %
        pair.findChild<QPushButton*>("btn11")->click();
        pair.findChild<QCheckBox*>("chkTripartite")->setChecked(true);
        ok &= Save(pair, out + "/spectra-tripartite.png");
        pair.findChild<QCheckBox*>("chkTripartite")->setChecked(false);

        // Three records on log-log axes, their geometric mean and mean ± σ,
        // and an ASCE 7 target with each record's scale factor.
        TForm1 suite(platform);
        suite.show();
        suite.ImportRecordFiles(
            detect, {examples + "synthetic-quake.AT2", second, examples + "short-pulse.txt"});
        suite.findChild<QTabWidget*>("pgc1")->setCurrentIndex(1);
        auto* list = suite.findChild<QListWidget*>("lst3");
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setCheckState(Qt::Checked);
        }
        suite.findChild<QComboBox*>("cbb7")->setCurrentIndex(4);
        suite.findChild<QComboBox*>("cbbXScale")->setCurrentIndex(1);
        suite.findChild<QComboBox*>("cbbYScale")->setCurrentIndex(1);
        suite.findChild<QCheckBox*>("chkCompare")->setChecked(true);
        platform.modalScript = [](QDialog& dialog) {
            dialog.findChild<QComboBox*>("cbbKind")->setCurrentIndex(2); // ASCE 7
            dialog.findChild<QLineEdit*>("edtSds")->setText("0.8");
            dialog.findChild<QLineEdit*>("edtSd1")->setText("0.4");
            dialog.findChild<QLineEdit*>("edtTl")->setText("8");
            dialog.findChild<QPushButton*>("btnOk")->click();
            return dialog.result();
        };
        suite.findChild<QPushButton*>("btnTarget")->click();
        platform.modalScript = nullptr;
        ok &= Save(suite, out + "/spectra-suite-target.png");
    }
    for (const FakePlatform::Call& box : platform.Boxes()) {
        std::fprintf(stderr, "vorsen-screenshots: unexpected message: %s\n", qPrintable(box.text));
        ok = false;
    }
    return ok ? 0 : 1;
}
