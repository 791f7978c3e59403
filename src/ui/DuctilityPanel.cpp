/*
 * Builds the constant-ductility tab and moves data through it in one direction. ReadRequest turns
 * the fields into a request, and Compute passes that request, the record and the analysis settings
 * to ComputeConstantDuctilitySpectra. Only a fully successful result replaces the stored spectra.
 * Draw and FillTable read only those stored spectra, so changing the Y list redraws without
 * recomputing.
 */
#include "ui/DuctilityPanel.h"

#include "app/BusyCursor.h"
#include "app/Platform.h"
#include "export/DuctilityReport.h"
#include "spectra/DampingAndPeriods.h"
#include "text/NumberText.h"
#include "ui/ChartAxes.h"
#include "ui/ChartExportDialog.h"
#include "ui/StringGrid.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace {

// The outputs of the Y list, in the order of a ductility's report columns.
const char* const OutputNames[5] = {"Acceleration [g]", "Velocity [cm/sec]", "Displacement [cm]",
                                    "Yield Acceleration [g]", "Strength Reduction Factor Ry"};
// The Y axis titles of the same outputs.
const char* const AxisTitles[5] = {"Acceleration [g]", "Velocity [cm/sec]", "Displacement [cm]",
                                   "Yield Acceleration [g]", "Ry"};

// Picks a point's output by the index shared with OutputNames, AxisTitles and the table columns.
// Any index other than 0 to 3, including a negative one, gives the strength reduction factor.
double Output(const DuctilityPoint& point, int output) {
    switch (output) {
    case 0:
        return point.Acceleration;
    case 1:
        return point.Velocity;
    case 2:
        return point.Displacement;
    case 3:
        return point.YieldAcceleration;
    default:
        return point.ReductionFactor;
    }
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

DuctilityPanel::DuctilityPanel(Platform& platform, RecordSource record, SettingsSource settings,
                               const std::function<bool()>& pageShown, const CommandRunner& runner,
                               QWidget* parent)
    : QWidget(parent), platform(platform), recordSource(std::move(record)),
      settingsSource(std::move(settings)) {
    setObjectName(QStringLiteral("tabDuctility"));
    auto* layout = new QVBoxLayout(this);
    auto* inputs = new QGroupBox(QStringLiteral("Bilinear Oscillator"), this);
    auto* grid = new QGridLayout(inputs);
    grid->addWidget(new QLabel(QStringLiteral("Ductility Values"), inputs), 0, 0);
    const char* initial[MaxDuctilityCount] = {"2", "4", "6", ""};
    for (int i = 0; i < MaxDuctilityCount; ++i) {
        auto* field = new QLineEdit(QString::fromLatin1(initial[i]), inputs);
        field->setObjectName(QStringLiteral("edtDuctility%1").arg(i + 1));
        field->setMaximumWidth(60);
        ductilityFields[static_cast<std::size_t>(i)] = field;
        grid->addWidget(field, 0, 1 + i);
    }
    grid->addWidget(new QLabel(QStringLiteral("Damping (%)"), inputs), 0, 5);
    dampingField = new QLineEdit(QStringLiteral("5"), inputs);
    dampingField->setObjectName(QStringLiteral("edtDuctilityDamping"));
    dampingField->setMaximumWidth(60);
    grid->addWidget(dampingField, 0, 6);
    grid->addWidget(new QLabel(QStringLiteral("Post-Yield Stiffness Ratio"), inputs), 0, 7);
    postYieldField = new QLineEdit(QStringLiteral("0"), inputs);
    postYieldField->setObjectName(QStringLiteral("edtPostYield"));
    postYieldField->setMaximumWidth(60);
    grid->addWidget(postYieldField, 0, 8);
    computeButton = new QPushButton(QStringLiteral("Compute"), inputs);
    computeButton->setObjectName(QStringLiteral("btnDuctility"));
    grid->addWidget(computeButton, 0, 9);
    exportButton = new QPushButton(QStringLiteral("Export Checked"), inputs);
    exportButton->setObjectName(QStringLiteral("btnDuctilityExport"));
    grid->addWidget(exportButton, 0, 10);
    grid->addWidget(new QLabel(QStringLiteral("Y-Axis"), inputs), 0, 11);
    outputList = new QComboBox(inputs);
    outputList->setObjectName(QStringLiteral("cbbDuctilityY"));
    for (const char* name : OutputNames) {
        outputList->addItem(QString::fromLatin1(name));
    }
    grid->addWidget(outputList, 0, 12);
    grid->setColumnStretch(13, 1);
    layout->addWidget(inputs);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    auto* chart = new QChart;
    chart->legend()->setAlignment(Qt::AlignRight);
    UseDecimalSeparator(*chart, platform.DecimalSeparator());
    axisX = NewLinearAxis(platform.DecimalSeparator(), 10);
    axisY = NewLinearAxis(platform.DecimalSeparator(), 8);
    axisX->setTitleText(QStringLiteral("Period [sec]"));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // The curves are created once, all hidden, and every Draw reuses them. Draw only refills,
    // renames and shows or hides each one.
    for (int i = 0; i < SeriesCount; ++i) {
        auto* line = new QLineSeries(chart);
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
        line->setVisible(false);
        series[static_cast<std::size_t>(i)] = line;
    }
    chartView = new QChartView(chart, splitter);
    chartView->setObjectName(QStringLiteral("chtDuctility"));
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(260);
    // The lambda calls ExportPicture only when the menu is used, so the export sees the latest
    // computation.
    AddChartExportAction(*chartView, platform, [this] { return ExportPicture(); });
    table = new StringGrid(platform, splitter);
    table->setObjectName(QStringLiteral("strngrdDuctility"));
    table->SetSize(2, 2);
    // The predicate is true only while this panel is visible and, when pageShown was given, that
    // callback also returns true.
    table->SetOwnShortcuts(
        [this, pageShown] { return isVisible() && (!pageShown || pageShown()); });
    splitter->addWidget(chartView);
    splitter->addWidget(table);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    layout->addWidget(splitter, 1);

    // The runner is copied into the lambda. When it is empty, the command runs directly.
    auto run = [runner](const std::function<void()>& command) {
        if (runner) {
            runner(command);
        } else {
            command();
        }
    };
    connect(computeButton, &QPushButton::clicked, this,
            [this, run] { run([this] { Compute(); }); });
    connect(outputList, &QComboBox::currentIndexChanged, this,
            [this, run] { run([this] { Draw(); }); });
    Draw();
}

void DuctilityPanel::Compute() {
    // A missing source counts as no record. This check comes before any field is read, so without
    // a record no field warning appears.
    const TimeHistory* record = recordSource ? recordSource() : nullptr;
    if (record == nullptr) {
        platform.Information(QStringLiteral("Check the Time History Record first!"));
        return;
    }
    const std::optional<DuctilityRequest> request = ReadRequest();
    if (!request) {
        return;
    }
    const char separator = platform.DecimalSeparator();
    DOUBLEVECTOR ratios{request->DampingRatio};
    const AnalysisSettings settings = settingsSource();
    DOUBLEVECTOR periods, frequencies;
    // The period grid comes from the settings and the single damping ratio. The frequencies filled
    // here are not used further.
    PrepareSpectraGrid(settings, ratios, periods, frequencies);
    ConstantDuctilitySpectra computed;
    DuctilityOutcome outcome;
    try {
        // The busy cursor lives only inside the try block, so it is restored whether the
        // computation returns or throws.
        const BusyCursor busy;
        outcome = ComputeConstantDuctilitySpectra(*record, settings, *request, periods, computed,
                                                  separator);
    } catch (const std::bad_alloc&) {
        platform.Warning(
            QString::fromLocal8Bit("Not enough memory to analyse " + record->GetName()));
        return;
    }
    // The result goes into a local object and is moved into spectra only after both the memory
    // failure and the refusal are ruled out. Any failure therefore leaves the previous spectra,
    // title and chart shown.
    if (outcome.Refusal) {
        platform.Warning(Text(*outcome.Refusal));
        return;
    }
    spectra = std::move(computed);
    spectraTitle = JoinTitle({RecordTitle(*record), QStringLiteral("Constant ductility"),
                              DampingTitle({request->DampingRatio}, separator)});
    spectraBase = record->GetName();
    for (const std::string& message : outcome.Messages) {
        platform.Message(Text(message));
    }
    Draw();
    FillTable();
}

ChartPicture DuctilityPanel::ExportPicture() const {
    // Before any computation, both the title and the record name are empty.
    return {{chartView->chart()}, spectraTitle, PictureFileBase(spectraBase, "_CD")};
}

std::optional<DuctilityRequest> DuctilityPanel::ReadRequest() {
    const char separator = platform.DecimalSeparator();
    DuctilityRequest request;
    std::vector<std::string> texts;
    for (QLineEdit* field : ductilityFields) {
        texts.push_back(field->text().trimmed().toStdString());
    }
    if (std::optional<std::string> failure =
            ReadDuctilities(texts, request.Ductilities, separator)) {
        platform.Warning(Text(*failure));
        ductilityFields[0]->setFocus();
        return std::nullopt;
    }
    DOUBLEVECTOR ratios;
    // The damping text is read as a list of exactly one entry. On success, its ratio is taken from
    // index 0.
    if (std::optional<DampingFailure> failure = ReadDampingRatios(
            ratios, {dampingField->text().trimmed().toStdString()}, 1, separator)) {
        platform.Warning(Text(failure->Message));
        dampingField->setFocus();
        return std::nullopt;
    }
    request.DampingRatio = ratios[0];
    // Fields are checked in the order ductilities, damping, post-yield. The first refusal stops
    // reading, so a call shows at most one warning.
    if (std::optional<std::string> failure = ReadPostYieldRatio(
            postYieldField->text().trimmed().toStdString(), request.PostYieldRatio, separator)) {
        platform.Warning(Text(*failure));
        postYieldField->setFocus();
        return std::nullopt;
    }
    return request;
}

void DuctilityPanel::Draw() {
    // currentIndex is -1 while the list is empty. Clamping it to 0 keeps the AxisTitles lookup and
    // Output inside their ranges.
    const int output = std::max(0, outputList->currentIndex());
    axisY->setTitleText(QString::fromLatin1(AxisTitles[output]));
    const char separator = platform.DecimalSeparator();
    double xMax = 0;
    double yMax = 0;
    const std::size_t curves = spectra.Points.size();
    for (std::size_t s = 0; s < series.size(); ++s) {
        QLineSeries* line = series[s];
        line->clear();
        // The ductilities first, then the elastic curve.
        const std::vector<DuctilityPoint>* points = nullptr;
        // Slots match curves by position. With two ductilities, series 0 and 1 show them, series 2
        // shows the elastic curve if it has points, and series 3 and 4 are hidden.
        if (s < curves) {
            points = &spectra.Points[s];
            line->setName(QStringLiteral("Duct. ") +
                          Text(FormatUpTo(spectra.Ductilities[s], 3, separator)));
        } else if (s == curves && !spectra.Elastic.empty()) {
            points = &spectra.Elastic;
            line->setName(QStringLiteral("Elastic"));
        }
        line->setVisible(points != nullptr);
        if (points == nullptr) {
            continue;
        }
        QList<QPointF> xy;
        // Only Computed points are plotted, and the loop stops at the shorter of the curve and the
        // period list. A gap in the computation is drawn as a straight segment between its
        // neighbours.
        for (std::size_t i = 0; i < points->size() && i < spectra.Periods.size(); ++i) {
            if ((*points)[i].Computed) {
                const double y = Output((*points)[i], output);
                xy.append(QPointF(spectra.Periods[i], y));
                xMax = std::max(xMax, spectra.Periods[i]);
                yMax = std::max(yMax, y);
            }
        }
        line->replace(xy);
    }
    // Both maxima start at 0 and cover every visible curve, so the axes always start at zero. They
    // fall back to 0 .. 1 when nothing positive was plotted.
    FitAxis(*axisX, 0, xMax > 0 ? xMax : 1, 10);
    FitAxis(*axisY, 0, yMax > 0 ? yMax : 1, 8);
}

void DuctilityPanel::FillTable() {
    const char separator = platform.DecimalSeparator();
    // The headings come from the report's column header, split at its commas. The column count
    // follows that header, not the spectra.
    const std::string header = DuctilityColumnHeader(spectra.Ductilities);
    std::vector<std::string> headings;
    for (std::size_t start = 0; start < header.size();) {
        const std::size_t comma = header.find(',', start);
        headings.push_back(header.substr(start, comma - start));
        start = comma + 1;
    }
    const int columns = static_cast<int>(headings.size());
    const int rows = static_cast<int>(spectra.Periods.size()) + 1;
    table->SetSize(columns, rows);
    for (int c = 0; c < columns; ++c) {
        table->SetCell(c, 0, Text(headings[static_cast<std::size_t>(c)]));
        table->SetColWidth(c, c == 0 ? 80 : 110);
    }
    for (std::size_t i = 0; i < spectra.Periods.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        table->SetCell(0, row, Text(FormatFixed(spectra.Periods[i], 6, separator)));
        for (std::size_t t = 0; t < spectra.Points.size(); ++t) {
            const DuctilityPoint& point = spectra.Points[t][i];
            // Each ductility takes five adjacent columns after the period column, in the order of
            // Output. For example, ductility t = 1, output 2 lands in column 1 + 1 × 5 + 2 = 8.
            // The elastic curve gets no columns, and an uncomputed point leaves its cells empty.
            for (int output = 0; output < 5; ++output) {
                table->SetCell(1 + static_cast<int>(t) * 5 + output, row,
                               point.Computed
                                   ? Text(FormatFixed(Output(point, output), 6, separator))
                                   : QString());
            }
        }
    }
}
