#pragma once

#include "record/Timeserie.h"

#include <QChartView>

#include <vector>

class QLineSeries;
class QLogValueAxis;
class QPen;

// A chart of Fourier amplitude curves on log-log axes: "Frequency (Hz)"
// against "cm/sec". Each curve shows only its positive values (a log axis has
// no place for the others), at most about 4000 points of it (every n-th bin).
class FourierChart : public QChartView {
    Q_OBJECT
public:
    FourierChart(const QString& title, const char* objectName, QWidget* parent = nullptr);

    // A new curve drawn with the pen, named in the legend.
    QLineSeries* AddCurve(const QString& name, const QPen& pen);

    // Curve i shows values[i][k] at frequencies[k] (a missing value counts as
    // zero; a null pointer empties the curve), and the axes are fitted to
    // whole decades around the frequencies and the positive values shown.
    void ShowCurves(const DOUBLEVECTOR& frequencies,
                    const std::vector<const DOUBLEVECTOR*>& values);
    // Empties every curve; the axes go back to 0.1 .. 100 Hz, 0.01 .. 100 cm/sec.
    void ClearCurves();

private:
    std::vector<QLineSeries*> Curves;
    QLogValueAxis* Frequency = nullptr;
    QLogValueAxis* Amplitude = nullptr;
};
