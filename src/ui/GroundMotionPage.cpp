/*
 * Shows ground-motion measures of the record chosen in cbbGM: a parameter table with notes, a
 * Husid plot with its 5, 75 and 95 % crossings, and a raw and a smoothed Fourier spectrum. The
 * chooser and both measure fields only call Invalidate. Invalidate marks the page stale and
 * recomputes at once when visible, otherwise on the next showEvent. Recompute reads the fields,
 * stores AnalyzeGroundMotion's result in Analysis_ and calls ShowAnalysis. ShowAnalysis always
 * starts from ClearResults before filling the table, notes and charts.
 */
#include "ui/GroundMotionPage.h"

#include "app/BusyCursor.h"
#include "app/Platform.h"
#include "text/NumberText.h"
#include "ui/ChartAxes.h"
#include "ui/ChartExportDialog.h"
#include "ui/FourierChart.h"
#include "ui/StringGrid.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QPen>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// At most this many points of a curve are drawn; a longer one is shown by
// every n-th point (its last one included).
constexpr std::size_t MaxDrawnPoints = 4000;

// Divides by 4000, rounding up and never below 1. For example, 4000 points give 1, 4001 give 2 and
// 10001 give 3.
std::size_t DrawStride(std::size_t count) {
    return std::max<std::size_t>(1, (count + MaxDrawnPoints - 1) / MaxDrawnPoints);
}

QChartView* NewChartView(const QString& title, const char* name, QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(2, 2, 2, 2));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

} // namespace

GroundMotionPage::GroundMotionPage(Platform& platform, SpectraEngine& engine,
                                   const std::vector<std::unique_ptr<TimeHistory>>& records,
                                   const AnalysisSettings& settings, QWidget* parent)
    : QWidget(parent), Platform_(platform), Engine_(engine), Records_(records),
      Settings_(settings) {
    setObjectName(QStringLiteral("GroundMotionPage"));
    auto* layout = new QHBoxLayout(this);

    auto* left = new QGroupBox(QStringLiteral("Time History Records"), this);
    left->setFixedWidth(230);
    auto* column = new QVBoxLayout(left);
    auto* chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("Record"), left));
    cbbGM = new QComboBox(left);
    cbbGM->setObjectName(QStringLiteral("cbbGM"));
    chooser->addWidget(cbbGM, 1);
    column->addLayout(chooser);
    lstGM = new QListWidget(left);
    lstGM->setObjectName(QStringLiteral("lstGM"));
    column->addWidget(lstGM, 1);

    auto* options = new QGroupBox(QStringLiteral("Settings"), left);
    auto* optionsLayout = new QGridLayout(options);
    const char separator = platform.DecimalSeparator();
    optionsLayout->addWidget(new QLabel(QStringLiteral("Bracketed Threshold (g)"), options), 0, 0);
    // The fields start from a default GroundMotionSettings, written with the same decimal
    // separator that ReadMeasureSettings parses with.
    edtGMThreshold = new QLineEdit(
        QString::fromStdString(FormatGeneral(GroundMotionSettings{}.BracketThreshold, separator)),
        options);
    edtGMThreshold->setObjectName(QStringLiteral("edtGMThreshold"));
    optionsLayout->addWidget(edtGMThreshold, 0, 1);
    optionsLayout->addWidget(new QLabel(QStringLiteral("Konno-Ohmachi b"), options), 1, 0);
    edtGMSmoothing = new QLineEdit(
        QString::fromStdString(FormatGeneral(GroundMotionSettings{}.SmoothingB, separator)),
        options);
    edtGMSmoothing->setObjectName(QStringLiteral("edtGMSmoothing"));
    optionsLayout->addWidget(edtGMSmoothing, 1, 1);
    column->addWidget(options);
    btnExportGM = new QPushButton(QStringLiteral("Export"), left);
    btnExportGM->setObjectName(QStringLiteral("btnExportGM"));
    column->addWidget(btnExportGM);
    layout->addWidget(left);

    auto* tableColumn = new QVBoxLayout;
    grdGM = new StringGrid(platform, this);
    grdGM->setObjectName(QStringLiteral("grdGM"));
    grdGM->SetSize(3, 17);
    grdGM->SetCell(0, 0, QStringLiteral("Parameter"));
    grdGM->SetCell(1, 0, QStringLiteral("Value"));
    grdGM->SetCell(2, 0, QStringLiteral("Unit"));
    grdGM->SetColWidth(0, 190);
    grdGM->SetColWidth(1, 90);
    grdGM->SetColWidth(2, 60);
    grdGM->setFixedWidth(370);
    grdGM->SetOwnShortcuts([this] { return isVisible(); });
    // Names and units come from the rows of empty parameters, so the table shows its labels before
    // any analysis. ClearResults rewrites them the same way.
    const std::vector<GroundMotionRow> rows = GroundMotionRows(GroundMotionParameters{});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grdGM->SetCell(0, row, QString::fromLatin1(rows[i].Name));
        grdGM->SetCell(2, row, QString::fromLatin1(rows[i].Unit));
    }
    tableColumn->addWidget(grdGM, 1);
    lblGMNotes = new QLabel(this);
    lblGMNotes->setObjectName(QStringLiteral("lblGMNotes"));
    lblGMNotes->setWordWrap(true);
    lblGMNotes->setFixedWidth(370);
    lblGMNotes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tableColumn->addWidget(lblGMNotes);
    layout->addLayout(tableColumn);

    auto* charts = new QVBoxLayout;
    chtHusid = NewChartView(QStringLiteral("Husid Plot"), "chtHusid", this);
    QChart* husid = chtHusid->chart();
    HusidSeries = new QLineSeries(husid);
    HusidSeries->setName(QStringLiteral("Normalized Arias Intensity"));
    CrossingSeries = new QScatterSeries(husid);
    CrossingSeries->setName(QStringLiteral("5 %, 75 %, 95 %"));
    CrossingSeries->setMarkerSize(8);
    husid->addSeries(HusidSeries);
    husid->addSeries(CrossingSeries);
    HusidTime = NewLinearAxis(separator, 8);
    HusidTime->setTitleText(QStringLiteral("Time (sec)"));
    HusidFraction = NewLinearAxis(separator, 5);
    HusidFraction->setTitleText(QStringLiteral("H"));
    // The fraction axis stays at 0 .. 1; only the time axis is refitted for each record.
    HusidFraction->setRange(0, 1);
    husid->addAxis(HusidTime, Qt::AlignBottom);
    husid->addAxis(HusidFraction, Qt::AlignLeft);
    for (QAbstractSeries* series : {static_cast<QAbstractSeries*>(HusidSeries),
                                    static_cast<QAbstractSeries*>(CrossingSeries)}) {
        series->attachAxis(HusidTime);
        series->attachAxis(HusidFraction);
    }
    UseDecimalSeparator(*husid, separator);
    charts->addWidget(chtHusid, 1);

    chtFourier = new FourierChart(QStringLiteral("Fourier Amplitude Spectrum"), "chtFourier", this);
    chtFourier->AddCurve(QStringLiteral("Fourier Amplitude"), QPen(QColor(170, 170, 170), 1));
    chtFourier->AddCurve(QStringLiteral("Smoothed (Konno-Ohmachi)"), QPen(QColor(0, 70, 200), 2));
    charts->addWidget(chtFourier, 1);
    layout->addLayout(charts, 1);
    // Each export passes its own view, which ExportPicture uses to choose the charts and the file
    // suffix.
    AddChartExportAction(*chtHusid, Platform_, [this] { return ExportPicture(chtHusid); });
    AddChartExportAction(*chtFourier, Platform_, [this] { return ExportPicture(chtFourier); });

    connect(cbbGM, &QComboBox::currentIndexChanged, this, [this] { Invalidate(); });
    connect(edtGMThreshold, &QLineEdit::editingFinished, this, [this] { Invalidate(); });
    connect(edtGMSmoothing, &QLineEdit::editingFinished, this, [this] { Invalidate(); });
    ClearResults();
}

GroundMotionPage::~GroundMotionPage() = default;

void GroundMotionPage::RefreshRecords() {
    // The blockers stop the list and chooser from emitting signals while they are rebuilt. A
    // single Invalidate follows once both are complete.
    const QSignalBlocker listBlocker(lstGM);
    const QSignalBlocker chooserBlocker(cbbGM);
    lstGM->clear();
    cbbGM->clear();
    for (const auto& record : Records_) {
        const QString name = QString::fromLocal8Bit(record->GetName());
        auto* item = new QListWidgetItem(name, lstGM);
        // The list and the chooser hold the records in the order of Records_. Recompute relies on
        // this when it maps the chooser index into Records_.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        cbbGM->addItem(name);
    }
    if (cbbGM->count() > 0) {
        cbbGM->setCurrentIndex(0);
    }
    Invalidate();
}

void GroundMotionPage::Clear() {
    {
        const QSignalBlocker listBlocker(lstGM);
        const QSignalBlocker chooserBlocker(cbbGM);
        lstGM->clear();
        cbbGM->clear();
    }
    Analysis_ = {};
    Stale_ = false;
    ClearResults();
}

void GroundMotionPage::Invalidate() {
    Stale_ = true;
    // While the page is hidden, only the flag is set; showEvent picks it up later.
    if (isVisible()) {
        Recompute();
    }
}

void GroundMotionPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Stale_) {
        Recompute();
    }
}

std::optional<GroundMotionSettings> GroundMotionPage::ReadMeasureSettings() {
    GroundMotionSettings settings;
    const char separator = Platform_.DecimalSeparator();
    for (const auto& [field, value] :
         {std::pair<QLineEdit*, double*>{edtGMThreshold, &settings.BracketThreshold},
          {edtGMSmoothing, &settings.SmoothingB}}) {
        // Both fields are parsed in order with the platform separator, and each number is written
        // into settings through its pointer. The first unreadable text warns, focuses its field
        // and stops. A refusal from CheckGroundMotionSettings warns without moving the focus.
        const std::string text = field->text().toStdString();
        const std::optional<double> number = ParseUserNumber(text, separator);
        if (!number) {
            Platform_.Warning(QString::fromStdString(NotAValidFloatingNumber(text)));
            field->setFocus();
            return std::nullopt;
        }
        *value = *number;
    }
    if (const std::optional<std::string> refusal = CheckGroundMotionSettings(settings)) {
        Platform_.Warning(QString::fromStdString(*refusal));
        return std::nullopt;
    }
    return settings;
}

ChartPicture GroundMotionPage::ExportPicture(const QChartView* view) const {
    ChartPicture picture;
    std::string name;
    const int index = cbbGM->currentIndex();
    if (index >= 0 && static_cast<std::size_t>(index) < Records_.size()) {
        const TimeHistory& record = *Records_[static_cast<std::size_t>(index)];
        picture.Title = RecordTitle(record);
        name = record.GetName();
    }
    // The Husid view exports only the Husid chart with "_Husid", and the Fourier view only the
    // Fourier chart with "_FAS". Any other view exports both charts with "_GM". With no record
    // chosen, the title and name stay empty.
    if (view != chtFourier) {
        picture.Charts.push_back(chtHusid->chart());
    }
    if (view != chtHusid) {
        picture.Charts.push_back(chtFourier->chart());
    }
    picture.FileBase = PictureFileBase(name, view == chtHusid     ? "_Husid"
                                             : view == chtFourier ? "_FAS"
                                                                  : "_GM");
    return picture;
}

void GroundMotionPage::Recompute() {
    // The flag is cleared first, so a refused field or a missing record does not trigger another
    // run on the next show.
    Stale_ = false;
    const int index = cbbGM->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= Records_.size()) {
        Analysis_ = {};
        ClearResults();
        return;
    }
    const std::optional<GroundMotionSettings> measures = ReadMeasureSettings();
    // A refused field keeps the earlier analysis on display.
    if (!measures) {
        return;
    }
    const TimeHistory& record = *Records_[static_cast<std::size_t>(index)];
    {
        const BusyCursor busy;
        try {
            Analysis_ = AnalyzeGroundMotion(Engine_, record, Settings_, *measures);
        } catch (const std::bad_alloc&) {
            Analysis_ = {};
            Analysis_.Refusal = "Not enough memory to analyse " + record.GetName();
        }
    }
    ShowAnalysis();
}

void GroundMotionPage::ClearResults() {
    // The grid is cleared from row 1 on, and then names and units are rewritten. A refusal
    // therefore leaves a table with labels and no values.
    grdGM->ClearRows(1, grdGM->RowCount() - 1);
    const std::vector<GroundMotionRow> rows = GroundMotionRows(GroundMotionParameters{});
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        grdGM->SetCell(0, row, QString::fromLatin1(rows[i].Name));
        grdGM->SetCell(2, row, QString::fromLatin1(rows[i].Unit));
    }
    lblGMNotes->clear();
    HusidSeries->clear();
    CrossingSeries->clear();
    chtFourier->ClearCurves();
    HusidTime->setRange(0, 1);
}

void GroundMotionPage::ShowAnalysis() {
    ClearResults();
    if (Analysis_.Refusal) {
        lblGMNotes->setText(QString::fromLocal8Bit(*Analysis_.Refusal));
        return;
    }
    const char separator = Platform_.DecimalSeparator();
    const GroundMotionParameters& p = Analysis_.Parameters;
    const std::vector<GroundMotionRow> rows = GroundMotionRows(p);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // A row with no value keeps the empty cell left by ClearResults.
        if (rows[i].Value) {
            grdGM->SetCell(
                1, static_cast<int>(i) + 1,
                QString::fromStdString(FormatSignificant(*rows[i].Value, 6, -4, 7, separator)));
        }
    }
    QStringList notes;
    for (const std::string& note : p.Notes) {
        notes << QString::fromLocal8Bit(note);
    }
    lblGMNotes->setText(notes.join(QLatin1Char('\n')));
    ShowHusid();
    ShowFourier();
}

void GroundMotionPage::ShowHusid() {
    const GroundMotionParameters& p = Analysis_.Parameters;
    const std::size_t count = p.Husid.size();
    // An empty Husid curve leaves the series and the time axis as ClearResults set them.
    if (count > 0) {
        QList<QPointF> points;
        const std::size_t stride = DrawStride(count);
        for (std::size_t i = 0; i < count; i += stride) {
            points.append(QPointF(static_cast<double>(i) * p.Dt, p.Husid[i]));
        }
        // The last sample is added when the stride skips it. For example, 10001 samples with
        // stride 3 stop at index 9999, and 10000 % 3 is 1, so index 10000 is appended.
        if ((count - 1) % stride != 0) {
            points.append(QPointF(static_cast<double>(count - 1) * p.Dt, p.Husid.back()));
        }
        HusidSeries->replace(points);
        QList<QPointF> crossings;
        for (const auto& [time, level] :
             {std::pair{p.Time5, 0.05}, std::pair{p.Time75, 0.75}, std::pair{p.Time95, 0.95}}) {
            // A crossing time that is absent gets no marker.
            if (time) {
                crossings.append(QPointF(*time, level));
            }
        }
        CrossingSeries->replace(crossings);
        FitAxis(*HusidTime, 0, static_cast<double>(count - 1) * p.Dt, 8);
    }
}

void GroundMotionPage::ShowFourier() {
    const FourierSpectrum& spectrum = Analysis_.Spectrum;
    // Values follow the order of AddCurve in the constructor: raw amplitudes on the grey curve,
    // smoothed ones on the blue curve.
    chtFourier->ShowCurves(spectrum.Frequencies, {&spectrum.Amplitudes, &spectrum.Smoothed});
}
