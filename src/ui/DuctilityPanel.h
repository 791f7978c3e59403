#pragma once

#include "ui/ChartExport.h"

#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/ConstantDuctility.h"

#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class Platform;
class QChartView;
class QComboBox;
class QLineEdit;
class QLineSeries;
class QPushButton;
class QValueAxis;
class StringGrid;

// The "Constant Ductility" tab of the spectra page: its own target ductilities
// (four fields, empty ones unused), damping and post-yield stiffness ratio, the
// "Compute" and "Export Checked" buttons, a chart of one of the five outputs against the period
// (one curve per ductility and the elastic curve) and a table with the columns of the <base>_CD.csv
// report. Computes on the record the page has chosen with the current analysis settings; holds no
// arithmetic of its own.
class DuctilityPanel : public QWidget {
    Q_OBJECT
public:
    using RecordSource = std::function<const TimeHistory*()>;
    using SettingsSource = std::function<AnalysisSettings()>;
    // Runs a command inside the window's guard (nullptr: directly).
    using CommandRunner = std::function<void(const std::function<void()>&)>;

    // Curves: up to four ductilities and the elastic one.
    static constexpr int SeriesCount = MaxDuctilityCount + 1;

    DuctilityPanel(Platform& platform, RecordSource record, SettingsSource settings,
                   const std::function<bool()>& pageShown, const CommandRunner& runner = nullptr,
                   QWidget* parent = nullptr);

    // "Compute": reads the fields, computes, then shows the result in the chart
    // and the table. A refused field or analysis is a warning, and the last
    // result stays shown.
    void Compute();

    // The tab's ductilities, damping and post-yield stiffness ratio as a
    // request; a refused field is a warning, focused, and no request.
    std::optional<DuctilityRequest> ReadRequest();

    // Redraws the chart for the output chosen in the Y list.
    void Draw();

    QLineEdit* DuctilityField(int index) const {
        return ductilityFields[static_cast<size_t>(index)];
    }
    QLineEdit* DampingField() const { return dampingField; }
    QLineEdit* PostYieldField() const { return postYieldField; }
    QPushButton* ComputeButton() const { return computeButton; }
    // "Export Checked": the window writes <base>_CD.csv of the spectra page's
    // checked records with this tab's request.
    QPushButton* ExportButton() const { return exportButton; }
    QComboBox* OutputList() const { return outputList; }
    QChartView* ChartView() const { return chartView; }
    QLineSeries* Series(int index) const { return series[static_cast<size_t>(index)]; }
    StringGrid* Table() const { return table; }
    const ConstantDuctilitySpectra& Spectra() const { return spectra; }
    // The chart as "Export Chart..." draws it, titled by the record, its
    // correction and the damping of the last computation.
    ChartPicture ExportPicture() const;

private:
    void FillTable();

    Platform& platform;
    RecordSource recordSource;
    SettingsSource settingsSource;
    std::array<QLineEdit*, MaxDuctilityCount> ductilityFields{};
    QLineEdit* dampingField;
    QLineEdit* postYieldField;
    QPushButton* computeButton;
    QPushButton* exportButton;
    QComboBox* outputList;
    QChartView* chartView;
    QValueAxis* axisX;
    QValueAxis* axisY;
    std::array<QLineSeries*, SeriesCount> series{};
    StringGrid* table;
    ConstantDuctilitySpectra spectra;
    QString spectraTitle;    // of the computation drawn; empty before one
    std::string spectraBase; // its record's name
};
