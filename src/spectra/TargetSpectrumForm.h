#pragma once

#include "import/TargetFile.h"

#include <QDialog>

class Platform;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// "Target Spectrum": chooses the target drawn over the spectra (none, a file,
// ASCE 7 or Eurocode 8) and the period range of the records' scale factors.
// Filled from `choice` on opening; "OK" reads every field through the core
// (ReadTargetTexts), writes `choice` and closes, or shows the first refusal
// and keeps the dialog open with the field focused; "Cancel" and the close box
// leave `choice` as it was.
class TargetSpectrumForm : public QDialog {
    Q_OBJECT
public:
    TargetSpectrumForm(TargetChoice& choice, Platform& platform, char decimalSeparator,
                       QWidget* parent = nullptr);

    QComboBox* cbbKind;        // "None", "From file", "ASCE 7", "Eurocode 8"
    QStackedWidget* stkKind;   // the fields of the chosen kind, one page each
    QLineEdit* edtFile;        // "File"
    QPushButton* btnReadFile;  // "Read from file..."
    QLineEdit* edtSds;         // "S_DS (g)"
    QLineEdit* edtSd1;         // "S_D1 (g)"
    QLineEdit* edtTl;          // "T_L (s)"
    QComboBox* cbbType;        // "Type 1", "Type 2"
    QComboBox* cbbGround;      // "A" ... "E"
    QLineEdit* edtAg;          // "a_g (g)"
    QLineEdit* edtImportance;  // "Importance factor"
    QLineEdit* edtDamping;     // "Damping (%)"
    QLineEdit* edtFirstPeriod; // "From period (s)", scale factor range
    QLineEdit* edtLastPeriod;  // "To period (s)"
    QPushButton* btnOk;        // "OK"
    QPushButton* btnCancel;    // "Cancel"

public slots:
    void btnOkClick();
    void btnCancelClick();
    void btnReadFileClick(); // "Read from file...": chooses the file and checks it

private:
    QWidget* FieldEdit(TargetField field) const;

    TargetChoice& choice;
    Platform& platform;
    char decimalSeparator;
};
