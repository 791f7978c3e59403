#pragma once

#include "ui/ChartExport.h"

#include "measures/GroundMotionParameters.h"
#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/SpectraEngine.h"
#include "ui/FourierChart.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class Platform;
class QChartView;
class QComboBox;
class QLabel;
class QLineEdit;
class QLineSeries;
class QListWidget;
class QPushButton;
class QScatterSeries;
class QValueAxis;
class StringGrid;

// The page "Ground Motion Parameters": a record chooser, the check list of
// the records for "Export", the two settings of the measures, the table of
// parameters (name, value, unit), the Husid plot with its 5 %, 75 % and 95 %
// crossings, and the Fourier amplitude spectrum, raw and smoothed, on log-log
// axes. The page reads the records and the analysis settings it is given and
// shows what AnalyzeGroundMotion computes for the chosen record; it computes
// again whenever Invalidate is called (the chosen record, its correction or
// the settings changed), at once while the page is shown, else when it is
// next shown.
class GroundMotionPage : public QWidget {
    Q_OBJECT
public:
    GroundMotionPage(Platform& platform, SpectraEngine& engine,
                     const std::vector<std::unique_ptr<TimeHistory>>& records,
                     const AnalysisSettings& settings, QWidget* parent = nullptr);
    ~GroundMotionPage() override;

    // Fills the chooser and the check list from the records (after an import).
    void RefreshRecords();
    // Empties the chooser, the list, the table and the charts.
    void Clear();
    // The shown results no longer hold for the chosen record.
    void Invalidate();

    // The two setting fields, read and checked; nullopt after a warning.
    std::optional<GroundMotionSettings> ReadMeasureSettings();

    QListWidget* RecordList() const { return lstGM; }
    QPushButton* ExportButton() const { return btnExportGM; }
    StringGrid* Table() const { return grdGM; }
    QChartView* HusidView() const { return chtHusid; }
    QChartView* FourierView() const { return chtFourier; }
    // The analysis shown (empty before the first one).
    const GroundMotionAnalysis& Shown() const { return Analysis_; }
    // The Husid and Fourier charts as "Export Chart..." draws them (`view` one
    // of the two; null: both, stacked), titled by the chosen record and its
    // correction.
    ChartPicture ExportPicture(const QChartView* view) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Recompute();
    void ShowAnalysis();
    void ShowHusid();
    void ShowFourier();
    void ClearResults();

    Platform& Platform_;
    SpectraEngine& Engine_;
    const std::vector<std::unique_ptr<TimeHistory>>& Records_;
    const AnalysisSettings& Settings_;
    GroundMotionAnalysis Analysis_;
    bool Stale_ = false;

    QComboBox* cbbGM = nullptr;
    QListWidget* lstGM = nullptr;
    QLineEdit* edtGMThreshold = nullptr;
    QLineEdit* edtGMSmoothing = nullptr;
    QPushButton* btnExportGM = nullptr;
    StringGrid* grdGM = nullptr;
    QLabel* lblGMNotes = nullptr;
    QChartView* chtHusid = nullptr;
    QLineSeries* HusidSeries = nullptr;
    QScatterSeries* CrossingSeries = nullptr;
    QValueAxis* HusidTime = nullptr;
    QValueAxis* HusidFraction = nullptr;
    FourierChart* chtFourier = nullptr;
};
