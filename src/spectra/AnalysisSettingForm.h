#pragma once

#include "spectra/AnalysisSettings.h"

#include <QDialog>

class Platform;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

// "Analysis Settings": edits the main window's settings. Filled from them on
// opening; "Update" validates every field and writes them at once (the dialog
// stays open); "Program Defaults" changes only the fields; "Cancel" and the
// close box close it without undoing earlier updates. The period grid is
// chosen in cbbGrid; only the fields of the chosen grid are shown and read.
class TForm3 : public QDialog {
    Q_OBJECT
public:
    TForm3(AnalysisSettings& settings, Platform& platform, char decimalSeparator,
           QWidget* parent = nullptr);

    QComboBox* cbbGrid;            // "Period Grid": "Linear", "Logarithmic", "List"
    QStackedWidget* stkGrid;       // the fields of the chosen grid, one page each
    QLineEdit* edt1;               // "Min. Period (s)", s
    QLineEdit* edt2;               // "Max. Period (s)", s
    QLineEdit* edt3;               // "Period Step  (s)", s
    QLineEdit* edtFirstPeriod;     // "First Period (s)", s
    QLineEdit* edtLastPeriod;      // "Last Period (s)", s
    QLineEdit* edtPointsPerDecade; // "Points per Decade"
    QPlainTextEdit* memPeriods;    // "Periods (s)": the list, one a line or in rows
    QPushButton* btnReadPeriods;   // "Read from file..."
    QRadioButton* rb1;             // "Piecewise Exact Method"
    QRadioButton* rb2;             // "Newmark's Method "
    QLineEdit* edt4;               // "Maximum dt/T"
    QLineEdit* edt6;               // "Beta", enabled only with Newmark's method
    QLineEdit* edt5;               // "Gamma", enabled only with Newmark's method
    QLineEdit* edt7;               // "g (cm/s2)", cm/s²
    QPushButton* btn1;             // "Program Defaults"
    QPushButton* btn2;             // "Update"
    QPushButton* btn3;             // "Cancel"

public slots:
    void btn1Click();           // "Program Defaults"
    void btn2Click();           // "Update"
    void btn3Click();           // "Cancel"
    void rb1Click();            // "Piecewise Exact Method" chosen
    void rb2Click();            // "Newmark's Method " chosen
    void btnReadPeriodsClick(); // "Read from file...": the list from a text file

private:
    QWidget* FieldEdit(SettingsField field) const;
    void ShowGridTexts(const SettingsTexts& texts);

    AnalysisSettings& settings;
    Platform& platform;
    char decimalSeparator;
};
