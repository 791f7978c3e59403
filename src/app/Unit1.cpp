/*
 * Builds the program's main window with three tabs for time histories, elastic response spectra
 * and ground motion parameters, plus a menu and a status bar. Every command runs through
 * RunCommand, which turns any exception into an error report on the Platform. Workspace_.Records
 * is shown row by row in two check lists (lst1, lst3) and two combo boxes (cbb4, cbbSecond), so
 * row i in any of them means Workspace_.Records[i]; ClearRecords and RefreshRecordLists keep them
 * aligned, and an import always clears before it fills. Spectra analyses and spectra exports go
 * through RunAnalysisJob: small jobs run in place under a busy cursor, large ones on a worker
 * behind a progress dialog. An analysis writes into a separate store that replaces the shown one
 * only on success.
 */
#include "app/Unit1.h"

#include "app/BusyCursor.h"
#include "export/DuctilityReport.h"

#include "export/GroundMotionReport.h"
#include "export/ReportHeader.h"
#include "export/SpectraReport.h"
#include "export/TimeHistoryReport.h"
#include "import/InputFileForm.h"
#include "import/RecordImport.h"
#include "info/About.h"
#include "info/DonationForm.h"
#include "info/HoverLabel.h"
#include "info/Links.h"
#include "processing/ProcessingForm.h"
#include "record/BaselineCorrection.h"
#include "record/Integration.h"
#include "spectra/AnalysisSettingForm.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/RotD.h"
#include "spectra/SpectraAnalysis.h"
#include "spectra/TargetSpectrumForm.h"
#include "ui/ChartExportDialog.h"
#include "ui/GroundMotionPage.h"
#include "ui/RotDPanel.h"
#include "ui/SpectraChart.h"
#include "ui/THData.h"
#include "ui/TimeHistoryPlots.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <limits>
#include <new>

namespace {

// Starts at "0", the same text ClearRecords writes back. CountChecked and RefreshRecordLists fill
// in the real counts later.
QLineEdit* CountBox(const char* name, QWidget* parent) {
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    box->setMaximumWidth(60);
    return box;
}

// Each button gets an object name so it can be found by name, and has autoDefault turned off.
QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

// A check list of the records. The copy key does nothing: the view's own copy
// would put the row's name on the clipboard, where the user expects the last
// table selection copied. A list that keeps its selection never lets the user
// clear it (a click below the rows, Ctrl+click or Ctrl+Space on the selected
// row): its selected row is what the commands act on and what the plots show.
class RecordList : public QListWidget {
public:
    // lst1 on the time-history page is built with keepsSelection true. lst3 on the spectra page is
    // built with it false.
    RecordList(bool keepsSelection, QWidget* parent)
        : QListWidget(parent), keepsSelection(keepsSelection) {}

protected:
    // Example: lst1 has row 2 selected and the user Ctrl+clicks row 2. The base command carries
    // Toggle, so NoUpdate is returned and row 2 stays selected. A click below the rows has an
    // invalid index and is refused the same way. While nothing is selected the base command passes
    // through, so the first selection can still be made.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override {
        const QItemSelectionModel::SelectionFlags command =
            QListWidget::selectionCommand(index, event);
        if (keepsSelection && !selectedItems().isEmpty() &&
            (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect) ||
             command.testFlag(QItemSelectionModel::Toggle))) {
            return QItemSelectionModel::NoUpdate;
        }
        return command;
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Only the copy key stops here. Every other key, Ctrl+Space included, goes to the base
        // handler, where selectionCommand guards the selection.
        if (event->matches(QKeySequence::Copy)) {
            event->accept();
            return;
        }
        QListWidget::keyPressEvent(event);
    }

private:
    // Set once at construction and never changed afterwards.
    bool keepsSelection;
};

// The object names of a check list and of its two count boxes.
struct RecordListNames {
    // Read with QString::fromLatin1, so these names are expected to be plain ASCII.
    const char* List;
    const char* Checked; // "Number of Checked"
    const char* Records; // "Number of Records"
};

// A check list of the records with its "Number of Checked" and "Number of
// Records" boxes below it.
void AddRecordList(QVBoxLayout& column, QWidget& group, const RecordListNames& names,
                   bool keepsSelection, QListWidget*& list, QLineEdit*& checked,
                   QLineEdit*& records) {
    // The list and both boxes are parented to the group, so Qt deletes them with it. The caller
    // keeps its own pointers through the reference parameters.
    list = new RecordList(keepsSelection, &group);
    list->setObjectName(QString::fromLatin1(names.List));
    // Stretch 1 gives the list all the spare height of the column, and the count grid sits below
    // it.
    column.addWidget(list, 1);
    // Labels go in column 0 and the boxes in column 1: checked count on row 0, record count on row
    // 1.
    auto* counts = new QGridLayout;
    checked = CountBox(names.Checked, &group);
    records = CountBox(names.Records, &group);
    counts->addWidget(new QLabel(QStringLiteral("Number of Checked"), &group), 0, 0);
    counts->addWidget(checked, 0, 1);
    counts->addWidget(new QLabel(QStringLiteral("Number of Records"), &group), 1, 0);
    counts->addWidget(records, 1, 1);
    column.addLayout(counts);
}

} // namespace

// The order of construction matters. BuildSpectraPage creates pgc2 and Chart_, which
// setCurrentIndex and ClearSpectraChart below need. BuildStatusBar creates TipLabel before
// PageChanged can ever run. GroundMotion_ must exist before any record arrives, because
// RefreshRecordLists and ClearRecords call into it.
TForm1::TForm1(Platform& platform, QWidget* parent) : QMainWindow(parent), Platform_(platform) {
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("VORSEN v1.0 (by Halvik)(") +
                   QString::fromStdString(Workspace_.SoftwareEdition) + QStringLiteral(")"));

    BuildMenu();
    pgc1 = new QTabWidget(this);
    pgc1->setObjectName(QStringLiteral("pgc1"));
    auto* timeHistoryPage = new QWidget(pgc1);
    auto* spectraPage = new QWidget(pgc1);
    BuildTimeHistoryPage(timeHistoryPage);
    BuildSpectraPage(spectraPage);
    pgc1->addTab(timeHistoryPage, QStringLiteral("Time History Records"));
    pgc1->addTab(spectraPage, QStringLiteral("Elastic Response Spectra"));
    // The ground motion page is given this window's platform, engine, records and analysis
    // settings, and is added as the third tab (index 2). ShownChartPicture and PageChanged both
    // rely on that index.
    GroundMotion_ = new GroundMotionPage(Platform_, Engine_, Workspace_.Records,
                                         Workspace_.AnalysisSettings, pgc1);
    pgc1->addTab(GroundMotion_, QStringLiteral("Ground Motion Parameters"));
    // The page owns the button, but the export itself is handled here so it can share
    // CheckedForExport and ChooseExportFolder.
    connect(GroundMotion_->ExportButton(), &QPushButton::clicked, this,
            [this] { RunCommand([this] { ExportCheckedGroundMotion(); }); });
    setCentralWidget(pgc1);
    BuildStatusBar();

    pgc1->setCurrentIndex(0);
    pgc2->setCurrentIndex(0);
    // The spectra chart starts empty, because Workspace_.SpectraStore has not been filled yet.
    ClearSpectraChart();
    // Connected after the first setCurrentIndex so that start-up does not run PageChanged, and
    // TipLabel keeps the text BuildStatusBar gave it.
    connect(pgc1, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });

    // ChooseExportFolder replaces this with the last folder the user picked.
    ExportFolder = QCoreApplication::applicationDirPath();
    // Resets the settings that the page constructors were given, before the window is shown.
    Workspace_.AnalysisSettings = AnalysisSettings{};

    // 1054 x 545 client area, centred on the screen.
    resize(1054, 545 + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    // primaryScreen can be null, for example with no display attached, in which case the window
    // stays where Qt puts it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

// The viewer is handed Workspace_.Records, so it is deleted before ClearRecords destroys them. The
// test covers the cases where no viewer was ever opened or it has already gone.
TForm1::~TForm1() {
    if (Viewer_) {
        delete Viewer_.data();
    }
    ClearRecords();
    ClearSpectra(Workspace_.SpectraStore);
}

// The error never travels further, so a failed command leaves the window running. A std::exception
// reports its what() text decoded as local 8-bit. Any other thrown object reports an empty text.
void TForm1::RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        Platform_.ErrorReport(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        Platform_.ErrorReport(QString());
    }
}

// Most actions go through RunCommand. The two link actions call OpenLink directly.
void TForm1::BuildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
    QAction* import = file->addAction(QStringLiteral("Import Time History Records"));
    import->setObjectName(QStringLiteral("ImportTimeHistoryRecords1"));
    // Connected without RunCommand because OpenImportDialog already wraps its own body in it.
    connect(import, &QAction::triggered, this, &TForm1::OpenImportDialog);
    QAction* exportChart = file->addAction(QStringLiteral("Export Chart..."));
    exportChart->setObjectName(QStringLiteral("ExportChart1"));
    connect(exportChart, &QAction::triggered, this,
            [this] { RunCommand([this] { ExportChart(Platform_, this, ShownChartPicture()); }); });

    QMenu* options = menuBar()->addMenu(QStringLiteral("Options"));
    QAction* settings = options->addAction(QStringLiteral("Analysis Settings"));
    settings->setObjectName(QStringLiteral("Setting1"));
    connect(settings, &QAction::triggered, this,
            [this] { RunCommand([this] { Setting1Click(); }); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    QAction* about = help->addAction(QStringLiteral("About VORSEN"));
    // Each dialog is a local that lives only while RunModal runs, so a new one is built on every
    // click.
    connect(about, &QAction::triggered, this, [this] {
        RunCommand([this] {
            TAboutBox box(Platform_, this);
            Platform_.RunModal(box);
        });
    });
    QAction* donation = help->addAction(QString::fromUtf8("Donation (捐助)"));
    connect(donation, &QAction::triggered, this, [this] {
        RunCommand([this] {
            TDonationBox box(Platform_, this);
            Platform_.RunModal(box);
        });
    });
    // The action's caption is the web address itself.
    QAction* site = help->addAction(QString::fromLatin1(Links::HomePage));
    connect(site, &QAction::triggered, this,
            [this] { OpenLink(Platform_, QString::fromLatin1(Links::HomePage)); });
    QAction* howTo = help->addAction(QStringLiteral("How to use?"));
    connect(howTo, &QAction::triggered, this,
            [this] { OpenLink(Platform_, QString::fromLatin1(Links::HowToUsePage)); });
}

// TForm3 edits Workspace_.AnalysisSettings directly. The dialog result is not checked, so the
// ground motion page is invalidated whether the user accepted or cancelled.
void TForm1::Setting1Click() {
    TForm3 dialog(Workspace_.AnalysisSettings, Platform_, Platform_.DecimalSeparator(), this);
    Platform_.RunModal(dialog);
    GroundMotion_->Invalidate();
}

// On the left is a record column fixed at 230 px. On the right is the graph group, which takes all
// the remaining width through stretch 1.
void TForm1::BuildTimeHistoryPage(QWidget* page) {
    auto* layout = new QHBoxLayout(page);
    auto* records = new QGroupBox(QStringLiteral("Time History Records"), page);
    records->setFixedWidth(230);
    auto* column = new QVBoxLayout(records);

    auto* buttons = new QHBoxLayout;
    btnImport = Button(QStringLiteral("Import Data"), "btnImport", records);
    btnClear = Button(QStringLiteral("Clear Data"), "btnClear", records);
    buttons->addWidget(btnImport);
    buttons->addWidget(btnClear);
    column->addLayout(buttons);

    // lst1 keeps its selection once it has one. edt3 shows the checked count and edt1 the record
    // count.
    AddRecordList(*column, *records, {"lst1", "edt3", "edt1"}, true, lst1, edt3, edt1);

    btnDetailed = Button(QStringLiteral("Detailed Data"), "btnDetailed", records);
    column->addWidget(btnDetailed);

    auto* correction = new QGroupBox(QStringLiteral("Base Line Correction"), records);
    auto* correctionLayout = new QVBoxLayout(correction);
    rbLinear = new QRadioButton(QStringLiteral("Linear"), correction);
    rbLinear->setObjectName(QStringLiteral("rbLinear"));
    // Linear is the correction chosen at start-up. If neither Linear nor Parabolic is checked,
    // ApplyBaselineCorrectionCommand treats that as None.
    rbLinear->setChecked(true);
    rbParabolic = new QRadioButton(QStringLiteral("Parabolic"), correction);
    rbParabolic->setObjectName(QStringLiteral("rbParabolic"));
    rbNone = new QRadioButton(QStringLiteral("No Baseline Correction"), correction);
    rbNone->setObjectName(QStringLiteral("rbNone"));
    btnApplyCorrection =
        Button(QStringLiteral("Apply Baseline Correction"), "btnApplyCorrection", correction);
    correctionLayout->addWidget(rbLinear);
    correctionLayout->addWidget(rbParabolic);
    correctionLayout->addWidget(rbNone);
    correctionLayout->addWidget(btnApplyCorrection);
    btnProcessing = Button(QStringLiteral("Processing…"), "btnProcessing", correction);
    correctionLayout->addWidget(btnProcessing);
    column->addWidget(correction);

    btnExportData = Button(QStringLiteral("Export Checked Data"), "btnExportData", records);
    column->addWidget(btnExportData);
    layout->addWidget(records);

    auto* graph = new QGroupBox(QStringLiteral("Graph"), page);
    graph->setObjectName(QStringLiteral("GraphGroup"));
    auto* graphLayout = new QVBoxLayout(graph);
    graphLayout->setContentsMargins(2, 2, 2, 2);
    // What the file's header says about the plotted record.
    lblRecordInfo = new QLabel(graph);
    lblRecordInfo->setObjectName(QStringLiteral("lblRecordInfo"));
    lblRecordInfo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    graphLayout->addWidget(lblRecordInfo);
    Plots_ = new TimeHistoryPlots(Platform_.DecimalSeparator(), graph);
    graphLayout->addWidget(Plots_);
    // The three charts, 0 to 2, each get an export action that produces the same three-chart
    // picture from TimeHistoryPicture.
    for (int chart = 0; chart < 3; ++chart) {
        AddChartExportAction(*Plots_->ChartView(chart), Platform_,
                             [this] { return TimeHistoryPicture(); });
    }
    layout->addWidget(graph, 1);

    // One menu serves both lst1 and lst3. SetAllChecks chooses its target from the current tab,
    // which matches the list that opened the menu because each list sits on its own tab.
    RecordListMenu = new QMenu(this);
    RecordListMenu->setObjectName(QStringLiteral("RecordListMenu"));
    QAction* checkAll = RecordListMenu->addAction(QStringLiteral("Check All"));
    QAction* checkNone = RecordListMenu->addAction(QStringLiteral("Check None"));
    QAction* invert = RecordListMenu->addAction(QStringLiteral("Invert Check"));
    connect(checkAll, &QAction::triggered, this, &TForm1::CheckAll);
    connect(checkNone, &QAction::triggered, this, &TForm1::CheckNone);
    connect(invert, &QAction::triggered, this, &TForm1::InvertCheck);
    lst1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lst1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { RecordListMenu->popup(lst1->viewport()->mapToGlobal(at)); });

    connect(btnImport, &QPushButton::clicked, this, &TForm1::OpenImportDialog);
    connect(btnDetailed, &QPushButton::clicked, this,
            [this] { RunCommand([this] { ShowDetailedData(); }); });
    connect(btnExportData, &QPushButton::clicked, this,
            [this] { RunCommand([this] { ExportCheckedData(); }); });
    connect(btnApplyCorrection, &QPushButton::clicked, this,
            [this] { RunCommand([this] { ApplyBaselineCorrectionCommand(); }); });
    connect(btnProcessing, &QPushButton::clicked, this,
            [this] { RunCommand([this] { ProcessingCommand(); }); });
    connect(btnClear, &QPushButton::clicked, this, [this] { RunCommand([this] { ClearData(); }); });
    // itemChanged fires for each check toggled by the user. SetAllChecks blocks it and recounts
    // once at the end.
    connect(lst1, &QListWidget::itemChanged, this, [this] { CountChecked(lst1, edt3); });
    // Replots only when SelectedRecord finds a row that is both current and selected. Because lst1
    // keeps its selection, this is null only while the list is empty or before its first
    // selection.
    connect(lst1, &QListWidget::itemSelectionChanged, this, [this] {
        RunCommand([this] {
            if (SelectedRecord() != nullptr) {
                ClearTimeHistoryPlots();
                PlotSelectedRecord();
            }
        });
    });
}

void TForm1::BuildSpectraPage(QWidget* page) {
    auto* layout = new QHBoxLayout(page);
    auto* records = new QGroupBox(QStringLiteral("Time History Records"), page);
    records->setFixedWidth(230);
    auto* column = new QVBoxLayout(records);

    // "Record", and below it the second horizontal component of a RotD50 /
    // RotD100 analysis: off by default, its list aligned under "Record"'s.
    auto* chooser = new QGridLayout;
    // Row 0 holds "Record" and its combo. Row 1 holds the check box across both columns. Row 2
    // puts the second combo under the first, in column 1.
    chooser->addWidget(new QLabel(QStringLiteral("Record"), records), 0, 0);
    cbb4 = new QComboBox(records);
    cbb4->setObjectName(QStringLiteral("cbb4"));
    cbb4->setEditable(false);
    chooser->addWidget(cbb4, 0, 1);
    chkTwoComponents = new QCheckBox(QStringLiteral("Two components"), records);
    chkTwoComponents->setObjectName(QStringLiteral("chkTwoComponents"));
    chooser->addWidget(chkTwoComponents, 1, 0, 1, 2);
    cbbSecond = new QComboBox(records);
    cbbSecond->setObjectName(QStringLiteral("cbbSecond"));
    cbbSecond->setEditable(false);
    cbbSecond->setEnabled(false);
    chooser->addWidget(cbbSecond, 2, 1);
    chooser->setColumnStretch(1, 1);
    column->addLayout(chooser);

    // lst3 lets its selection be cleared. edt15 shows its checked count and edt14 its record
    // count.
    AddRecordList(*column, *records, {"lst3", "edt15", "edt14"}, false, lst3, edt15, edt14);

    auto* damping = new QGroupBox(QStringLiteral("Viscous Damping Values (%)"), records);
    auto* dampingLayout = new QGridLayout(damping);
    dampingLayout->addWidget(new QLabel(QStringLiteral("No.of Damping Values"), damping), 0, 0, 1,
                             2);
    // Item i holds the number i+1, so currentIndex() + 1 is the count of damping fields in use.
    cbb6 = new QComboBox(damping);
    cbb6->setObjectName(QStringLiteral("cbb6"));
    for (int i = 1; i <= 9; ++i) {
        cbb6->addItem(QString::number(i));
    }
    dampingLayout->addWidget(cbb6, 0, 2);
    // Initial percentages for the nine fields. Only the first field is enabled, to match cbb6's
    // starting index 0, which means one value.
    const char* initial[9] = {"5", "10", "15", "20", "30", "35", "40", "50", "60"};
    for (int i = 0; i < 9; ++i) {
        auto* field = new QLineEdit(QString::fromLatin1(initial[i]), damping);
        // Named edt16 to edt24, so field i = 0 is edt16 and i = 8 is edt24.
        field->setObjectName(QStringLiteral("edt%1").arg(16 + i));
        field->setEnabled(i == 0);
        DampingFields[static_cast<std::size_t>(i)] = field;
        // Three fields per grid row, from grid row 1 on. For example, i = 4 goes to row 2, column
        // 1.
        dampingLayout->addWidget(field, 1 + i / 3, i % 3);
    }
    column->addWidget(damping);

    btn11 = Button(QStringLiteral("Analyze and Refresh"), "btn11", records);
    column->addWidget(btn11);
    btnExportSpectra = Button(QStringLiteral("Export Checked"), "btnExportSpectra", records);
    column->addWidget(btnExportSpectra);
    layout->addWidget(records);

    pgc2 = new QTabWidget(page);
    pgc2->setObjectName(QStringLiteral("pgc2"));
    // The chart draws straight from Workspace_.SpectraStore, which is why btn11Click replaces the
    // store only after the analysis succeeds.
    Chart_ = new SpectraChart(Workspace_.SpectraStore, Platform_.DecimalSeparator(), pgc2);
    pgc2->addTab(Chart_, QStringLiteral("Graph"));
    AddChartExportAction(*Chart_->ChartView(), Platform_, [this] { return SpectraPicture(); });
    // A table's Ctrl+A / Ctrl+C work only while the spectra page shows it.
    Grids_ = AddSpectraTableTabs(*pgc2, Platform_, [this] { return pgc1->currentIndex() == 1; });
    // Beside the five tables of the same analysis; "Constant Ductility", a
    // computation of its own, stays last.
    RotD_ = new RotDPanel(
        Platform_, [this] { return pgc1->currentIndex() == 1; }, pgc2);
    pgc2->addTab(RotD_, QStringLiteral("RotD"));
    // The record getter follows cbb4. It returns null when the combo is empty (index -1) or the
    // index has no record. The settings are copied on each call, and the panel's commands run
    // through RunCommand.
    Ductility_ = new DuctilityPanel(
        Platform_,
        [this]() -> const TimeHistory* {
            const int chosen = cbb4->currentIndex();
            return chosen >= 0 && chosen < static_cast<int>(Workspace_.Records.size())
                       ? Workspace_.Records[static_cast<std::size_t>(chosen)].get()
                       : nullptr;
        },
        [this] { return Workspace_.AnalysisSettings; },
        [this] { return pgc1->currentIndex() == 1; },
        [this](const std::function<void()>& command) { RunCommand(command); }, pgc2);
    pgc2->addTab(Ductility_, QStringLiteral("Constant Ductility"));
    layout->addWidget(pgc2, 1);

    connect(btn11, &QPushButton::clicked, this, [this] { RunCommand([this] { btn11Click(); }); });
    // The second component can be chosen only while "Two components" is checked. btn11Click
    // ignores cbbSecond otherwise.
    connect(chkTwoComponents, &QCheckBox::toggled, cbbSecond, &QComboBox::setEnabled);
    connect(btnExportSpectra, &QPushButton::clicked, this,
            [this] { RunCommand([this] { ExportCheckedSpectra(); }); });
    connect(Chart_->CompareBox(), &QCheckBox::toggled, this,
            [this] { RunCommand([this] { CompareCheckedRecords(); }); });
    // A new comparison damping value triggers a rerun only while comparing. With the box off there
    // is nothing to refresh.
    connect(Chart_->CompareDampingField(), &QLineEdit::editingFinished, this, [this] {
        if (Chart_->CompareBox()->isChecked()) {
            RunCommand([this] { CompareCheckedRecords(); });
        }
    });
    connect(Chart_->TargetButton(), &QPushButton::clicked, this,
            [this] { RunCommand([this] { ChooseTargetSpectrum(); }); });
    connect(Ductility_->ExportButton(), &QPushButton::clicked, this,
            [this] { RunCommand([this] { ExportCheckedDuctility(); }); });

    lst3->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lst3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { RecordListMenu->popup(lst3->viewport()->mapToGlobal(at)); });
    connect(lst3, &QListWidget::itemChanged, this, [this] { CountChecked(lst3, edt15); });
    // The row the user selects, by mouse or keys, and a click on the row already
    // selected, choose the same record in "Record". The focus arriving in the
    // list (Qt then makes its first row current without selecting it) does not.
    connect(lst3, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = lst3->selectedItems();
        if (!selected.isEmpty()) {
            // lst3 rows and cbb4 items are filled in the same order, so a row number is also a
            // combo index.
            cbb4->setCurrentIndex(lst3->row(selected.front()));
        }
    });
    // Clicking the row that is already selected changes no selection, so itemSelectionChanged does
    // not fire. This handler covers that case.
    connect(lst3, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { cbb4->setCurrentIndex(lst3->row(item)); });
    connect(cbb6, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Example: index 2 means three values, so fields 0 to 2 are enabled and fields 3 to 8 are
        // disabled.
        const int count = index + 1;
        for (int i = 0; i < 9; ++i) {
            DampingFields[static_cast<std::size_t>(i)]->setEnabled(i < count);
        }
    });
}

void TForm1::BuildStatusBar() {
    // The labels are added in order, and TipLabel gets stretch 1 so it takes the rest of the bar.
    auto* author = new HoverLabel(QStringLiteral("Halvik"), LabelLooks::NameHover(),
                                  LabelLooks::NameLeave(), this);
    author->setObjectName(QStringLiteral("AuthorLabel"));
    auto* welcome = new QLabel(QStringLiteral("  Welcome to my Website :"), this);
    welcome->setObjectName(QStringLiteral("WelcomeLabel"));
    auto* site = new HoverLabel(QString::fromLatin1(Links::HomePage), LabelLooks::StatusHover(),
                                LabelLooks::StatusLeave(), this);
    site->setObjectName(QStringLiteral("SiteLabel"));
    site->setCursor(Qt::PointingHandCursor);
    // Clicking the address opens the same page as the Help menu's link action.
    connect(site, &HoverLabel::clicked, this,
            [this] { OpenLink(Platform_, QString::fromLatin1(Links::HomePage)); });
    TipLabel = new QLabel(QStringLiteral("Tips: grey line is corrected results!"), this);
    TipLabel->setObjectName(QStringLiteral("TipLabel"));
    statusBar()->addWidget(author);
    statusBar()->addWidget(welcome);
    statusBar()->addWidget(site);
    statusBar()->addWidget(TipLabel, 1);
}

// Tab 0 gets the time-history tip. Tab 1 and tab 2 both get the spectra tip.
void TForm1::PageChanged(int index) {
    TipLabel->setText(
        index == 0
            ? QStringLiteral("Tips: Grey line is corrected results!")
            : QStringLiteral("Tips: Response spectra analysis is based on corrected results."));
}

// The base handler runs first, so the splitters are placed against the new size.
void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    PlaceSplitters();
}

// Placing them again on show covers the first display, when the final geometry only becomes known.
void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    PlaceSplitters();
}

void TForm1::PlaceSplitters() {
    Plots_->PlaceSplitters();
}

// Only appends items, so callers clear first, as ImportRecordFiles does through ClearData. Signals
// are blocked so that new items fire no count or selection handlers. Every item starts unchecked,
// so the checked-count boxes can stay at "0".
void TForm1::RefreshRecordLists() {
    for (const auto& record : Workspace_.Records) {
        // Record names are decoded as local 8-bit, the same encoding used for names everywhere
        // else in this window.
        const QString name = QString::fromLocal8Bit(record->GetName());
        const QString description = QString::fromStdString(DescribeRecord(*record));
        for (QListWidget* list : {lst1, lst3}) {
            const QSignalBlocker blocker(list);
            auto* item = new QListWidgetItem(name, list);
            item->setToolTip(description);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        const QSignalBlocker blocker(cbb4);
        cbb4->addItem(name);
        cbbSecond->addItem(name);
    }
    const QString count = QString::number(Workspace_.Records.size());
    edt1->setText(count);
    edt14->setText(count);
    // The ground motion page rebuilds its own record list from the shared records.
    GroundMotion_->RefreshRecords();
}

// The widgets are emptied, with signals blocked, before the records are destroyed. That way no
// handler runs and no item outlives its record. The lists must be empty again before the next
// RefreshRecordLists.
void TForm1::ClearRecords() {
    for (QListWidget* list : {lst1, lst3}) {
        const QSignalBlocker blocker(list);
        list->clear();
    }
    {
        const QSignalBlocker blocker(cbb4);
        cbb4->clear();
        cbbSecond->clear();
    }
    for (QLineEdit* box : {edt1, edt3, edt14, edt15}) {
        box->setText(QStringLiteral("0"));
    }
    GroundMotion_->Clear();
    // First to last, then the list itself.
    for (auto& record : Workspace_.Records) {
        record.reset();
    }
    Workspace_.Records.clear();
}

// The order matters: the viewer and the comparison let go of the records first, then the records,
// plots, spectra store, titles, tables and chart are emptied.
void TForm1::ClearData() {
    // The viewer lets go of the records before they are destroyed.
    if (Viewer_) {
        Viewer_->ResetViewer();
    }
    StopComparison();
    ClearRecords();
    ClearTimeHistoryPlots();
    ClearSpectra(Workspace_.SpectraStore);
    SpectraTitle.clear();
    SpectraBase.clear();
    ClearSpectraTables();
    ClearSpectraChart();
}

// Example: with a cap of 20 and 30 files chosen, the first 20 are read and the user is told that
// 10 were left out.
void TForm1::ImportRecordFiles(const ImportChoice& choice, const QStringList& files) {
    ClearData();
    const int count = std::min<int>(static_cast<int>(files.size()), MaxImportFiles);
    ImportRequest request;
    request.Format = choice.Format;
    request.Options.FreeType = choice.FreeType;
    request.Options.Gravity = Workspace_.AnalysisSettings.Gravity;
    request.Options.DecimalSeparator = Platform_.DecimalSeparator();
    request.Front = ImportFront::Window;
    std::string warning;
    // The records are gathered aside and become the workspace's at once, so
    // that whatever stops the import leaves Records and the lists agreeing.
    std::vector<std::unique_ptr<TimeHistory>> imported;
    {
        const BusyCursor busy;
        // Reading stops at the first file that returns a warning. Records that file did return are
        // still kept, along with those from earlier files.
        for (int i = 0; i < count && warning.empty(); ++i) {
            const QFileInfo file(files[i]);
            try {
                FileImport import =
                    ImportFile_(file.absoluteFilePath().toLocal8Bit().toStdString(), request);
                warning = std::move(import.Warning);
                imported.reserve(imported.size() + import.Records.size());
                for (std::unique_ptr<TimeHistory>& record : import.Records) {
                    imported.push_back(std::move(record));
                }
            } catch (const std::bad_alloc&) {
                warning =
                    "Not enough memory to read " + file.fileName().toLocal8Bit().toStdString();
            }
        }
    }
    // Every record becomes the workspace's at this point, and only after the whole loop has
    // finished.
    Workspace_.Records = std::move(imported);
    const bool failed = !warning.empty();
    if (failed) {
        Platform_.Warning(QString::fromLocal8Bit(warning));
    }
    RefreshRecordLists();
    // The first row is made current with signals blocked, so the plot is drawn once, by
    // PlotSelectedRecord below.
    if (lst1->count() > 0) {
        const QSignalBlocker blocker(lst1);
        lst1->setCurrentRow(0);
    }
    if (cbb4->count() > 0) {
        cbb4->setCurrentIndex(0);
        // The record after the first: a pair imported together is ready.
        cbbSecond->setCurrentIndex(std::min(1, cbbSecond->count() - 1));
    }
    PlotSelectedRecord();
    // Shown only when nothing failed, so a warning and this note never come together.
    if (!failed && files.size() > count) {
        const qsizetype left = files.size() - count;
        Platform_.Information(
            QStringLiteral("%1 files were chosen: the first %2 were imported, %3 "
                           "left out (one import reads at most %2 files).")
                .arg(files.size())
                .arg(count)
                .arg(left == 1 ? QStringLiteral("1 was") : QStringLiteral("%1 were").arg(left)));
    }
}

void TForm1::OpenImportDialog() {
    RunCommand([this] {
        TForm2 dialog(
            Platform_, QCoreApplication::applicationDirPath(), Platform_.DecimalSeparator(),
            [this](const ImportChoice& choice, const QStringList& files) {
                ImportRecordFiles(choice, files);
            },
            this);
        Platform_.RunModal(dialog);
    });
}

namespace {
// The rows of a record list whose box is checked, in list order.
std::vector<int> CheckedRows(const QListWidget* list) {
    // Returns nothing for an empty list. The rows follow list order, which is also the order of
    // Workspace_.Records.
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) {
            rows.push_back(i);
        }
    }
    return rows;
}
} // namespace

void TForm1::CountChecked(QListWidget* list, QLineEdit* countBox) {
    countBox->setText(QString::number(CheckedRows(list).size()));
}

// The list and its count box come from the current tab: tab 0 uses lst1 and edt3, any other tab
// uses lst3 and edt15.
void TForm1::SetAllChecks(const std::function<Qt::CheckState(Qt::CheckState)>& change) {
    const bool firstPage = pgc1->currentIndex() == 0;
    QListWidget* list = firstPage ? lst1 : lst3;
    QLineEdit* countBox = firstPage ? edt3 : edt15;
    {
        // Blocking signals keeps itemChanged from recounting once per row. The count is written
        // once, after the loop.
        const QSignalBlocker blocker(list);
        for (int i = 0; i < list->count(); ++i) {
            list->item(i)->setCheckState(change(list->item(i)->checkState()));
        }
    }
    CountChecked(list, countBox);
}

void TForm1::CheckAll() {
    SetAllChecks([](Qt::CheckState) { return Qt::Checked; });
}

void TForm1::CheckNone() {
    SetAllChecks([](Qt::CheckState) { return Qt::Unchecked; });
}

void TForm1::InvertCheck() {
    // Checked becomes unchecked and anything else becomes checked.
    SetAllChecks(
        [](Qt::CheckState state) { return state == Qt::Checked ? Qt::Unchecked : Qt::Checked; });
}

// Returns null when there is no current row, when the row is past the last record, or when the
// current row is not selected. The last case happens when focus alone has made a row current.
TimeHistory* TForm1::SelectedRecord() const {
    const int row = lst1->currentRow();
    if (row < 0 || row >= static_cast<int>(Workspace_.Records.size()) ||
        lst1->selectedItems().isEmpty()) {
        return nullptr;
    }
    return Workspace_.Records[static_cast<std::size_t>(row)].get();
}

void TForm1::ApplyBaselineCorrectionCommand() {
    TimeHistory* record = SelectedRecord();
    if (record == nullptr) {
        return;
    }
    // Falls back to None when neither Linear nor Parabolic is checked.
    const BaselineCorrection choice = rbLinear->isChecked()      ? BaselineCorrection::Linear
                                      : rbParabolic->isChecked() ? BaselineCorrection::Parabolic
                                                                 : BaselineCorrection::None;
    const BaselineOutcome outcome =
        ApplyBaselineCorrection(*record, Workspace_.AnalysisSettings.Gravity, choice);
    // Nothing to correct, so nothing is redrawn and no warning is shown.
    if (outcome == BaselineOutcome::NoSamples) {
        return;
    }
    // A failed correction is reported, but the plots, the viewer and the ground motion page are
    // still refreshed afterwards.
    if (outcome == BaselineOutcome::Failed) {
        Platform_.Warning(QString::fromLatin1(BaselineCorrectionFailedText));
    }
    ClearTimeHistoryPlots();
    PlotSelectedRecord();
    // The open viewer is told which row changed, so it can show the corrected data.
    if (Viewer_) {
        Viewer_->RecordChanged(lst1->currentRow());
    }
    GroundMotion_->Invalidate();
}

// Only a selected record that has samples opens the dialog. The plots and viewer are refreshed
// only if the dialog was accepted.
void TForm1::ProcessingCommand() {
    TimeHistory* record = SelectedRecord();
    if (record == nullptr || record->Count() <= 0) {
        return;
    }
    ProcessingForm dialog(*record, Workspace_.AnalysisSettings.Gravity, Platform_,
                          Platform_.DecimalSeparator(), this);
    if (Platform_.RunModal(dialog) != QDialog::Accepted) {
        return;
    }
    ClearTimeHistoryPlots();
    PlotSelectedRecord();
    if (Viewer_) {
        Viewer_->RecordChanged(lst1->currentRow());
    }
}

void TForm1::ClearTimeHistoryPlots() {
    Plots_->ClearTimeHistoryPlots();
    lblRecordInfo->clear();
}

void TForm1::PlotSelectedRecord() {
    // Does nothing when no row is both current and selected, leaving the cleared plots empty.
    if (const TimeHistory* record = SelectedRecord()) {
        Plots_->PlotRecord(*record);
        lblRecordInfo->setText(QString::fromStdString(DescribeRecord(*record)));
    }
}

void TForm1::ShowDetailedData() {
    // An existing viewer is brought to the front instead of opening a second one.
    if (Viewer_) {
        Viewer_->show();
        Viewer_->raise();
        Viewer_->activateWindow();
        return;
    }
    // The viewer is a window of its own that stays on top; it deletes itself on close.
    auto viewer =
        std::make_unique<TForm4>(Workspace_.Records, Platform_, Platform_.DecimalSeparator(), this);
    viewer->ResetViewer();
    viewer->FillViewerRecordList();
    viewer->ShowViewerRecord();
    Viewer_ = viewer.release();
    Viewer_->show();
}

bool TForm1::ReadDampingRatios() {
    std::vector<std::string> texts;
    // All nine fields are read, but only the first cbb6 + 1 of them are passed on as ratios.
    for (QLineEdit* field : DampingFields) {
        texts.push_back(field->text().toStdString());
    }
    DOUBLEVECTOR& ratios = Workspace_.SpectraStore.DampingRatios;
    const std::optional<DampingFailure> failure =
        ::ReadDampingRatios(ratios, texts, cbb6->currentIndex() + 1, Platform_.DecimalSeparator());
    // On a failure the store is left without ratios, a warning is shown, and the focus goes to the
    // field at fault.
    if (failure) {
        ratios.clear();
        Platform_.Warning(QString::fromStdString(failure->Message));
        DampingFields[static_cast<std::size_t>(failure->FieldIndex)]->setFocus();
        return false;
    }
    return true;
}

void TForm1::btn11Click() {
    // An empty combo gives index -1, and then nothing happens.
    const int chosen = cbb4->currentIndex();
    const int recordCount = static_cast<int>(Workspace_.Records.size());
    if (chosen < 0 || chosen >= recordCount) {
        return;
    }
    const int other = cbbSecond->currentIndex();
    // The pair is analysed only while "Two components" is checked and cbbSecond points at an
    // existing record.
    const TimeHistory* second = chkTwoComponents->isChecked() && other >= 0 && other < recordCount
                                    ? Workspace_.Records[static_cast<std::size_t>(other)].get()
                                    : nullptr;
    // A copy of the ratios now in the store, put back if the user cancels.
    const DOUBLEVECTOR shownRatios = Workspace_.SpectraStore.DampingRatios;
    // ReadDampingRatios fills the store's vector, so it starts out empty.
    Workspace_.SpectraStore.DampingRatios.clear();
    if (!ReadDampingRatios()) {
        return;
    }
    const TimeHistory& record = *Workspace_.Records[static_cast<std::size_t>(chosen)];
    const AnalysisSettings& settings = Workspace_.AnalysisSettings;
    SpectraStore& store = Workspace_.SpectraStore;
    // The analysis fills a store of its own (a worker must not write what the
    // window may be drawing), which replaces this one once it has succeeded.
    SpectraStore analysed;
    analysed.DampingRatios = store.DampingRatios;
    SpectraOutcome outcome;
    std::optional<RotDOutcome> rotd;
    std::optional<std::string> rotdFailure;
    SpectraProgress progress;
    const char separator = Platform_.DecimalSeparator();
    // Adds with saturation instead of wrap-around. Example: work = max − 5 and more = 10 give
    // min(max − 5, max − 10) + 10 = max.
    std::uint64_t work = EstimateAnalysisWork(record, settings, store.DampingRatios);
    std::string label = record.GetName();
    if (second != nullptr) {
        const std::uint64_t more = EstimateRotDWork(record, *second, settings, store.DampingRatios);
        work = std::min(work, std::numeric_limits<std::uint64_t>::max() - more) + more;
        label += " and " + second->GetName();
    }
    try {
        // The job may run on a worker thread. It writes only locals captured by reference
        // (outcome, rotd, rotdFailure, analysed), none of which the window draws from.
        RunAnalysisJob(QString::fromLocal8Bit("Analyzing " + label + " ..."), work, progress, [&] {
            outcome = Analyze_(Engine_, record, settings, analysed, separator, &progress);
            // RotD is computed only for a pair, and only if the elastic analysis was not refused.
            if (second == nullptr || outcome.Refusal) {
                return;
            }
            // On the grid and ratios the elastic analysis has just prepared.
            try {
                rotd = ComputeRotDCurves(record, *second, settings, analysed.DampingRatios,
                                         analysed.Periods, analysed.RotD, Engine_.ThreadCount(),
                                         separator, &progress);
            } catch (const std::bad_alloc&) {
                analysed.RotD = RotDCurves{};
                rotdFailure = "Not enough memory to analyse " + label;
            }
        });
    } catch (const std::bad_alloc&) {
        // The analysis computes aside: the store, the chart and the tables keep the last one.
        Platform_.Warning(
            QString::fromLocal8Bit("Not enough memory to analyse " + record.GetName()));
        return;
    }
    // A cancel in either stage throws away the whole run.
    if (outcome.Cancelled || (rotd && rotd->Cancelled)) {
        // Asked for: the store (its ratios too), the chart and the tables keep
        // the last analysis.
        store.DampingRatios = shownRatios;
        return;
    }
    if (outcome.Refusal) {
        // Nothing was computed: the store, the chart and the tables keep the last analysis.
        Platform_.Warning(QString::fromStdString(*outcome.Refusal));
        return;
    }
    // A RotD refusal does not stop the elastic spectra from being shown. It becomes the closing
    // warning instead.
    if (rotd && rotd->Refusal) {
        rotdFailure = *rotd->Refusal;
    }
    // The note is rebuilt on every successful run. It is left empty unless RotD curves were
    // produced, which requires a second record.
    RotDNote.clear();
    if (!analysed.RotD.RotD50PSA.empty()) {
        RotDNote = QString::fromLocal8Bit("RotD50 and RotD100 of " + record.GetName() + " and " +
                                          second->GetName() + "; angles in degrees from " +
                                          record.GetName() + " towards " + second->GetName() + ".");
        if (rotd->Extension) {
            RotDNote += QString::fromLocal8Bit(" " + *rotd->Extension + ".");
        }
    }
    // The store is replaced only here, after every early return has been passed.
    store = std::move(analysed);
    // For example, the record's title, then " and " with the second record's name, joined with the
    // damping title.
    SpectraTitle = JoinTitle(
        {RecordTitle(record) + (second != nullptr ? QStringLiteral(" and ") +
                                                        QString::fromLocal8Bit(second->GetName())
                                                  : QString()),
         DampingTitle(store.DampingRatios, separator)});
    SpectraBase = record.GetName();
    // The old tables and chart are cleared, the analysis messages are shown, and then the new
    // results are drawn.
    ClearSpectraTables();
    ClearSpectraChart();
    for (const std::string& message : outcome.Messages) {
        Platform_.Message(QString::fromStdString(message));
    }
    DrawSpectraChart();
    FillSpectraTables();
    if (rotdFailure) {
        // The elastic spectra are shown; only the pair could not be analysed.
        Platform_.Warning(QString::fromLocal8Bit(*rotdFailure));
    }
}

// Signals are blocked so that unchecking the box does not call CompareCheckedRecords again through
// its toggled handler.
void TForm1::StopComparison() {
    {
        const QSignalBlocker quiet(Chart_->CompareBox());
        Chart_->CompareBox()->setChecked(false);
    }
    // The chart lets go of the comparison before Workspace_.Comparison is reset under it.
    Chart_->SetComparison(nullptr, {});
    Workspace_.Comparison = SuiteSpectra{};
    Workspace_.ComparisonNames.clear();
}

// Compares the records checked in lst3 at a single damping ratio, read from the chart's own field.
void TForm1::CompareCheckedRecords() {
    if (!Chart_->CompareBox()->isChecked()) {
        StopComparison();
        return;
    }
    std::vector<const TimeHistory*> records;
    QStringList names;
    for (const int row : CheckedRows(lst3)) {
        // Rows past the last record are skipped.
        if (row < static_cast<int>(Workspace_.Records.size())) {
            records.push_back(Workspace_.Records[static_cast<std::size_t>(row)].get());
            names.append(QString::fromLocal8Bit(records.back()->GetName()));
        }
    }
    if (records.empty()) {
        StopComparison();
        Platform_.Information(QStringLiteral("Check the Time History Record first!"));
        return;
    }
    const char separator = Platform_.DecimalSeparator();
    DOUBLEVECTOR ratio;
    if (const std::optional<DampingFailure> failure = ::ReadDampingRatios(
            ratio, {Chart_->CompareDampingField()->text().toStdString()}, 1, separator)) {
        StopComparison();
        Platform_.Warning(QString::fromStdString(failure->Message));
        Chart_->CompareDampingField()->setFocus();
        return;
    }
    const AnalysisSettings& settings = Workspace_.AnalysisSettings;
    SuiteSpectra suite;
    SpectraOutcome outcome;
    SpectraProgress progress;
    RunAnalysisJob(QStringLiteral("Analyzing the checked records ..."),
                   EstimateSuiteWork(records, settings, ratio[0]), progress, [&] {
                       outcome = ComputeSuiteSpectra(Engine_, records, settings, ratio[0], suite,
                                                     separator, &progress);
                   });
    // Both a cancel and a refusal switch comparison off. Only a refusal is reported.
    if (outcome.Cancelled || outcome.Refusal) {
        StopComparison();
        if (!outcome.Cancelled) {
            Platform_.Warning(QString::fromStdString(*outcome.Refusal));
        }
        return;
    }
    // The chart is handed a pointer to Workspace_.Comparison, which stays valid until
    // StopComparison resets it.
    Workspace_.Comparison = std::move(suite);
    Workspace_.ComparisonNames = names;
    Chart_->SetGravity(settings.Gravity);
    Chart_->SetComparison(&Workspace_.Comparison, Workspace_.ComparisonNames);
}

// The form edits Workspace_.Target in place. The chart is updated afterwards whatever the dialog
// returned.
void TForm1::ChooseTargetSpectrum() {
    TargetSpectrumForm form(Workspace_.Target, Platform_, Platform_.DecimalSeparator(), this);
    Platform_.RunModal(form);
    Chart_->SetGravity(Workspace_.AnalysisSettings.Gravity);
    Chart_->SetTarget(Workspace_.Target.Target, Workspace_.Target.FirstPeriod,
                      Workspace_.Target.LastPeriod);
}

// Redraws with the axis choices currently selected in the chart's own lists.
void TForm1::DrawSpectraChart() {
    Chart_->SetGravity(Workspace_.AnalysisSettings.Gravity);
    Chart_->DrawSpectraChart(Chart_->XAxisList()->currentIndex(),
                             Chart_->YAxisList()->currentIndex());
}

void TForm1::FillSpectraTables() {
    ::FillSpectraTables(Grids_, Workspace_.SpectraStore, Platform_.DecimalSeparator());
    RotD_->Fill(Workspace_.SpectraStore, RotDNote);
}

void TForm1::ClearSpectraTables() {
    ::ClearSpectraTables(Grids_);
    RotD_->Clear();
}

void TForm1::ClearSpectraChart() {
    Chart_->ClearSpectraChart();
}

ChartPicture TForm1::TimeHistoryPicture() const {
    ChartPicture picture;
    picture.Charts = {Plots_->Chart(TimeHistoryPlots::AccelerationChart),
                      Plots_->Chart(TimeHistoryPlots::VelocityChart),
                      Plots_->Chart(TimeHistoryPlots::DisplacementChart)};
    // Without a selected record there is no title, and the file base is built from an empty name.
    const TimeHistory* record = SelectedRecord();
    if (record != nullptr) {
        picture.Title = RecordTitle(*record);
    }
    picture.FileBase =
        PictureFileBase(record != nullptr ? record->GetName() : std::string(), "_TH");
    return picture;
}

ChartPicture TForm1::SpectraPicture() const {
    // While comparing, the picture is titled with the count of compared records and their single
    // damping ratio.
    if (Chart_->Comparing()) {
        // The compared records, as vorsen-cli plot rs --overlay titles and names them.
        return {{Chart_->ChartView()->chart()},
                JoinTitle({QStringLiteral("%1 records").arg(Workspace_.ComparisonNames.size()),
                           DampingTitle({Workspace_.Comparison.DampingRatio},
                                        Platform_.DecimalSeparator())}),
                PictureFileBase("suite", "_RS")};
    }
    // Otherwise the title and base come from the last successful btn11Click, and are empty after
    // ClearData.
    return {{Chart_->ChartView()->chart()}, SpectraTitle, PictureFileBase(SpectraBase, "_RS")};
}

ChartPicture TForm1::ShownChartPicture() const {
    // Tab 0 is time histories and tab 2 is ground motion. The spectra tab falls through to the
    // subtab check.
    switch (pgc1->currentIndex()) {
    case 0:
        return TimeHistoryPicture();
    case 2:
        return GroundMotion_->ExportPicture(nullptr);
    default:
        break;
    }
    // The ductility subtab exports its own picture. Every other spectra subtab, tables and RotD
    // included, exports the spectra chart.
    if (pgc2->currentWidget() == Ductility_) {
        return Ductility_->ExportPicture();
    }
    return SpectraPicture();
}

// Example: with MaxExportNumber at 50 and 51 rows checked, the limit message is shown and nothing
// is exported.
std::optional<std::vector<int>> TForm1::CheckedForExport(QListWidget* list,
                                                         const QString& limitMessage) {
    std::vector<int> rows = CheckedRows(list);
    if (rows.empty()) {
        Platform_.Information(QStringLiteral("Check the Time History Record first!"));
        return std::nullopt;
    }
    if (static_cast<std::int64_t>(rows.size()) > Workspace_.MaxExportNumber) {
        Platform_.Information(limitMessage);
        return std::nullopt;
    }
    return rows;
}

void TForm1::RunAnalysisJob(const QString& label, std::uint64_t work, SpectraProgress& progress,
                            const std::function<void()>& job) {
    // Small jobs run on this thread under a busy cursor. They cannot be cancelled and no dialog is
    // shown.
    if (work <= LongAnalysisWork_) {
        const BusyCursor busy;
        job();
        return;
    }
    // Because work is greater than LongAnalysisWork_ here, it is at least 1, so the division is
    // never by zero. The captures by reference stay valid because RunWithProgress returns only
    // after the job has returned.
    Platform_.RunWithProgress(
        label, job,
        [&progress, work] {
            // Clamped, because the estimate may fall short. Example: work 200 with 250 done shows
            // 100, and 50 done shows 25.
            const double done = static_cast<double>(std::min(progress.Done(), work));
            return static_cast<int>(done * 100 / static_cast<double>(work));
        },
        [&progress] { progress.RequestCancel(); });
}

std::optional<std::string> TForm1::ChooseExportFolder() {
    const std::optional<QString> folder = Platform_.ChooseFolder(ExportFolder);
    if (!folder) {
        return std::nullopt;
    }
    // The next export dialog starts in the folder chosen now.
    ExportFolder = *folder;
    // Converted to local 8-bit, the same form the file paths in ImportRecordFiles are given in.
    return folder->toLocal8Bit().toStdString();
}

void TForm1::ExportCheckedData() {
    const QString limit = QStringLiteral("INFORMATION: Maximum Export Number ( %1 ) was exceeded !")
                              .arg(Workspace_.MaxExportNumber);
    const std::optional<std::vector<int>> rows = CheckedForExport(lst1, limit);
    if (!rows) {
        return;
    }
    const std::optional<std::string> folder = ChooseExportFolder();
    if (!folder) {
        return;
    }
    // Records are written in list order, and the first error stops the loop without the "Done!"
    // message.
    for (int row : *rows) {
        const QDate today = Platform_.Today();
        const ReportDate date{today.year(), today.month(), today.day()};
        const std::optional<std::string> error =
            ExportTimeHistoryReport(*Workspace_.Records[static_cast<std::size_t>(row)],
                                    Workspace_.SoftwareEdition, date, *folder, *ReportFiles_);
        if (error) {
            Platform_.Warning(QString::fromLocal8Bit(*error));
            return;
        }
    }
    Platform_.Information(QStringLiteral("Done!"));
}

void TForm1::ExportCheckedSpectra() {
    const QString limit = QStringLiteral("INFORMATION: Maximum Export Number ( %1 ) was exceeded!")
                              .arg(Workspace_.MaxExportNumber);
    const std::optional<std::vector<int>> rows = CheckedForExport(lst3, limit);
    if (!rows) {
        return;
    }
    // The damping fields are checked before the folder dialog, so bad input never prompts for a
    // folder.
    SpectraStore& store = Workspace_.SpectraStore;
    store.DampingRatios.clear();
    if (!ReadDampingRatios()) {
        return;
    }
    const AnalysisSettings& settings = Workspace_.AnalysisSettings;
    // The period and frequency grid is written into the workspace store, and the reports below are
    // computed on it.
    PrepareSpectraGrid(settings, store.DampingRatios, store.Periods, store.Frequencies);
    const std::optional<std::string> folder = ChooseExportFolder();
    if (!folder) {
        return;
    }
    std::uint64_t work = 0;
    // The work of all checked records, summed with the same saturating addition as in btn11Click.
    for (int row : *rows) {
        const std::uint64_t more = SpectraWork(
            MakeSpectraInput(*Workspace_.Records[static_cast<std::size_t>(row)], settings),
            store.DampingRatios.size(), store.Periods);
        work = std::min(work, std::numeric_limits<std::uint64_t>::max() - more) + more;
    }
    const ReportDate date = ExportDate();
    const char separator = Platform_.DecimalSeparator();
    // The reports are written on the worker; what they have to say is shown
    // afterwards, in order.
    std::vector<std::string> messages;
    std::optional<std::string> error;
    std::size_t written = 0;
    bool cancelled = false;
    SpectraProgress progress;
    // May run on a worker. It only appends to locals, and nothing is shown until it has returned.
    RunAnalysisJob(QStringLiteral("Writing the spectra reports ..."), work, progress, [&] {
        for (int row : *rows) {
            SpectraExportResult result = ExportSpectraReport(
                Engine_, *Workspace_.Records[static_cast<std::size_t>(row)], settings,
                store.DampingRatios, store.Periods, Workspace_.SoftwareEdition, date, *folder,
                *ReportFiles_, separator, &progress);
            for (std::string& message : result.Messages) {
                messages.push_back(std::move(message));
            }
            // A cancel stops at the report in progress. The reports already written are kept.
            if (result.Cancelled) {
                cancelled = true;
                break;
            }
            if (result.Error) {
                error = std::move(result.Error);
                break;
            }
            ++written;
        }
    });
    std::optional<QString> stopped;
    if (cancelled) {
        // Example: cancelled during the fourth of five reports, this gives "3 of 5".
        stopped = QStringLiteral("Cancelled: %1 of %2 reports were written.")
                      .arg(written)
                      .arg(rows->size());
    }
    FinishExport(messages, stopped, error);
}

void TForm1::ExportCheckedDuctility() {
    const QString limit = QStringLiteral("INFORMATION: Maximum Export Number ( %1 ) was exceeded!")
                              .arg(Workspace_.MaxExportNumber);
    const std::optional<std::vector<int>> rows = CheckedForExport(lst3, limit);
    if (!rows) {
        return;
    }
    // A null request ends the command without choosing a folder.
    const std::optional<DuctilityRequest> request = Ductility_->ReadRequest();
    if (!request) {
        return;
    }
    const AnalysisSettings& settings = Workspace_.AnalysisSettings;
    // One damping ratio, the request's, fixes the grid used for every record.
    DOUBLEVECTOR ratios{request->DampingRatio};
    DOUBLEVECTOR periods, frequencies;
    PrepareSpectraGrid(settings, ratios, periods, frequencies);
    const std::optional<std::string> folder = ChooseExportFolder();
    if (!folder) {
        return;
    }
    const ReportDate date = ExportDate();
    const char separator = Platform_.DecimalSeparator();
    std::vector<std::string> messages;
    std::optional<std::string> error;
    {
        // Runs on this thread under a busy cursor, with no progress dialog and no cancel.
        const BusyCursor busy;
        for (int row : *rows) {
            DuctilityExportResult result = ExportDuctilityReport(
                *Workspace_.Records[static_cast<std::size_t>(row)], settings, *request, periods,
                Workspace_.SoftwareEdition, date, *folder, *ReportFiles_, separator);
            for (std::string& message : result.Messages) {
                messages.push_back(std::move(message));
            }
            if (result.Error) {
                error = std::move(result.Error);
                break;
            }
        }
    }
    FinishExport(messages, std::nullopt, error);
}

ReportDate TForm1::ExportDate() const {
    const QDate today = Platform_.Today();
    return ReportDate{today.year(), today.month(), today.day()};
}

// Messages are shown first, in order. Then a cancel note takes precedence over an error, and an
// error over "Done!".
void TForm1::FinishExport(const std::vector<std::string>& messages,
                          const std::optional<QString>& stopped,
                          const std::optional<std::string>& error) {
    for (const std::string& message : messages) {
        Platform_.Message(QString::fromStdString(message));
    }
    if (stopped) {
        Platform_.Information(*stopped);
        return;
    }
    if (error) {
        Platform_.Warning(QString::fromLocal8Bit(*error));
        return;
    }
    Platform_.Information(QStringLiteral("Done!"));
}

void TForm1::ExportCheckedGroundMotion() {
    const QString limit = QStringLiteral("INFORMATION: Maximum Export Number ( %1 ) was exceeded!")
                              .arg(Workspace_.MaxExportNumber);
    // The rows come from the ground motion page's own list, whose row order follows
    // Workspace_.Records.
    const std::optional<std::vector<int>> rows =
        CheckedForExport(GroundMotion_->RecordList(), limit);
    if (!rows) {
        return;
    }
    // A null result ends the command before any folder is chosen.
    const std::optional<GroundMotionSettings> measures = GroundMotion_->ReadMeasureSettings();
    if (!measures) {
        return;
    }
    const std::optional<std::string> folder = ChooseExportFolder();
    if (!folder) {
        return;
    }
    std::optional<std::string> error;
    {
        const BusyCursor busy;
        for (int row : *rows) {
            const QDate today = Platform_.Today();
            const ReportDate date{today.year(), today.month(), today.day()};
            GroundMotionExportResult result = ExportGroundMotionReports(
                Engine_, *Workspace_.Records[static_cast<std::size_t>(row)],
                Workspace_.AnalysisSettings, *measures, GroundMotionReportChoice{},
                Workspace_.SoftwareEdition, date, *folder, *ReportFiles_);
            // Unlike the spectra export, notes are shown right after each record's reports, while
            // the loop is still running.
            for (const std::string& note : result.Notes) {
                Platform_.Message(QString::fromLocal8Bit(note));
            }
            // The first error stops the loop. Reports for the records before it are kept.
            if (result.Error) {
                error = std::move(result.Error);
                break;
            }
        }
    }
    if (error) {
        Platform_.Warning(QString::fromLocal8Bit(*error));
        return;
    }
    Platform_.Information(QStringLiteral("Done!"));
}
