#pragma once

#include "measures/FourierSpectrum.h"
#include "processing/ProcessingTexts.h"
#include "record/Timeserie.h"

#include <QDialog>

#include <memory>

class FourierChart;
class Platform;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TimeHistoryPlots;

// "Processing": the processing chain of one record - mean removal, polynomial
// detrend, cosine taper, Butterworth filter, each switched on or off - with a
// preview of the record before (coloured lines) and after (grey lines)
// processing, and of their Fourier amplitudes on log-log axes (before
// coloured, after grey). "Preview" redraws it for the chain in the fields; "Apply"
// processes the record (its corrected series become the processed ones) and
// closes the window; "Cancel" closes it leaving the record as it was. Opens
// with the record's chain when it is processed, else with the defaults, and
// previews that chain at once.
class ProcessingForm : public QDialog {
    Q_OBJECT
public:
    // gravity: cm/s², for the velocity and displacement of the preview and of
    // the processed record.
    ProcessingForm(TimeHistory& record, double gravity, Platform& platform, char decimalSeparator,
                   QWidget* parent = nullptr);
    ~ProcessingForm() override;

    QCheckBox* chkMean;        // "Remove the mean"
    QLineEdit* edtPreEvent;    // "of the first (s), 0 = whole record"
    QCheckBox* chkDetrend;     // "Remove a polynomial trend"
    QSpinBox* spnDetrend;      // "Order", 0 ... 6
    QCheckBox* chkTaper;       // "Cosine taper at both ends"
    QLineEdit* edtTaper;       // "Each end (%)"
    QCheckBox* chkHighPass;    // "High-pass (low-cut)"
    QLineEdit* edtLowCut;      // Hz
    QCheckBox* chkLowPass;     // "Low-pass (high-cut)"
    QLineEdit* edtHighCut;     // Hz
    QSpinBox* spnOrder;        // "Order", 1 ... 8
    QRadioButton* rbZeroPhase; // "Zero-phase (forward and backward)"
    QRadioButton* rbCausal;    // "Causal (forward only)"
    QLabel* lblPreview;        // the previewed chain, or why it cannot be previewed
    QPushButton* btnPreview;
    QPushButton* btnApply;
    QPushButton* btnCancel;
    TimeHistoryPlots* Preview; // before and after
    FourierChart* Fourier;     // the Fourier amplitude before (curve 0) and after (curve 1)

public slots:
    void PreviewClick();
    void ApplyClick();

private:
    ProcessingTexts Texts() const;
    void ShowTexts(const ProcessingTexts& texts);
    QLineEdit* FieldEdit(ProcessingField field) const;
    void EnableFields();

    TimeHistory& record;
    double gravity;
    Platform& platform;
    char decimalSeparator;
    std::unique_ptr<TimeHistory>
        previewRecord;           // a copy of the record, processed into its corrected series
    FourierSpectrum RawSpectrum; // of the record's own acceleration
};
