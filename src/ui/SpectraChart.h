#pragma once

#include "spectra/TargetSpectrum.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QAbstractAxis;
class QChartView;
class QCheckBox;
class QComboBox;
class QGraphicsSimpleTextItem;
class QLabel;
class QLineEdit;
class QLineSeries;
class QPushButton;
struct SpectraStore;
struct SuiteSpectra;

// The "Graph" tab of the spectra page: the X-Axis list cbb5 ("Period",
// "Frequency", "Displacement"), the Y-Axis list cbb7 (the five quantities), a
// scale list beside each ("Linear", "Logarithmic"), the cursor read-out lbl2
// and the chart cht4 with a pool of nine line series, one per damping ratio of
// the store, and two more pools for the store's RotD50 and RotD100 curves
// (empty unless the analysis had a second component). Only reads the store.
//
// The axes are a small model: each axis choice is one row of a table (item,
// title, where its values come from), each axis has a scale, and the axis
// objects are whatever that scale needs (QValueAxis, QLogValueAxis), seen
// through QAbstractAxis. Pixel to value goes through the chart's own mapping.
class SpectraChart : public QWidget {
    Q_OBJECT
    Q_PROPERTY(Scale xScale READ XScale WRITE SetXScale)
    Q_PROPERTY(Scale yScale READ YScale WRITE SetYScale)
public:
    static constexpr int SeriesCount = 9;

    enum class Scale { Linear, Logarithmic };
    Q_ENUM(Scale)
    enum class RotDLine { RotD50, RotD100 };
    enum class Statistic { GeometricMean, MinusSigma, PlusSigma };

    // The store outlives the widget; decimalSeparator is used for titles and read-out.
    SpectraChart(const SpectraStore& store, char decimalSeparator, QWidget* parent = nullptr);

    // Every series emptied and hidden; the axes back to 0 .. 1 (a logarithmic
    // axis to 1 .. 10).
    void ClearSpectraChart();

    // Adds the store's curves to the (just cleared) series: series u gets the
    // points (X[i], Y[i]) in that order, titled "Damp. " + ratio x 100 ("0.###")
    // + "%", and is shown. The ratios, periods and frequencies are those the
    // curves were computed on (the store's CurveRatios(), CurvePeriods(),
    // CurveFrequencies()), so that a list rebuilt since never retitles or
    // shifts a curve. xAxis: 0 Period (from index 0), 1 Frequency (from index
    // 1), 2 Displacement (DisplacementCurves[u]);
    // quantity: the SpectrumQuantity index. Negative indices draw nothing.
    // A point a logarithmic axis cannot show (a value of zero or below, such
    // as the period 0) is left out of the curve.
    // A store whose lists disagree is drawn as far as all of them reach: the
    // curves u < min(count of DisplacementCurves, of the Y table, of the
    // ratios, 9), each up to the shorter of its X and Y lists, so
    // nothing past the end of any list is read.
    // With RotD curves in the store, the quantity Displacement or
    // Pseudo-Acceleration and the X axis Period or Frequency, the RotD50 and
    // RotD100 curves of ratio u go the same way into RotDSeries(RotD50, u) and
    // RotDSeries(RotD100, u), titled "RotD50 " / "RotD100 " + ratio x 100 +
    // "%", dashed and dotted in the colour of series u. Then fits the axes to
    // the drawn points, widened to readable tick steps (whole decades on a
    // logarithmic axis).
    void DrawSpectraChart(int xAxis, int quantity);

    // Tripartite view: pseudo-velocity against period (or frequency, the X
    // list's choice; Displacement falls back to Period) on logarithmic axes,
    // with the diagonal lines of constant displacement (cm) and constant
    // pseudo-acceleration (g) drawn and labelled. The Y list shows
    // Pseudo-Velocity and, like the scale lists, is disabled while it is on;
    // turning it off gives back the scales of before.
    void SetTripartite(bool on);
    bool Tripartite() const { return tripartite; }

    // The suite of records to compare (one damping ratio), drawn instead of
    // the store's curves, each titled by names[r]; with three records or
    // more, their geometric mean and exp(mean ± one standard deviation) of
    // the logarithms too. nullptr goes back to the store's curves. The suite
    // outlives its use here.
    void SetComparison(const SuiteSpectra* compared, const QStringList& names);
    bool Comparing() const { return suite != nullptr; }

    // The target spectrum drawn over the curves (PSA in g against period;
    // shown for SD, PSV and PSA, converted with gravity in cm/s²), and each
    // drawn curve's amplitude scale factor to it over firstPeriod ..
    // lastPeriod, written in the curve's title (" ×1.25"). nullopt: none.
    void SetTarget(const std::optional<TargetSpectrum>& shown, double firstPeriod,
                   double lastPeriod);
    // The gravity of the diagonal lines and of the target's conversions.
    void SetGravity(double cmPerSecondSquared) { gravity = cmPerSecondSquared; }

    // The scale factor of each drawn curve, in drawing order (the store's
    // curves or the suite's records), as last drawn: empty without a target,
    // nullopt for a curve with no usable period in the range.
    const std::vector<std::optional<double>>& ScaleFactors() const { return factors; }

    // The read-out for a pointer at pos (pixels of the chart view): the axis
    // values there, unless they lie outside either axis range (bounds
    // included), when the label is left as it is.
    void UpdateReadOut(const QPoint& pos);

    // Replaces the axis by one of the given scale (title kept) and redraws
    // from the lists' current choices; the scale lists follow.
    void SetXScale(Scale scale);
    void SetYScale(Scale scale);
    Scale XScale() const { return xScale; }
    Scale YScale() const { return yScale; }

    QComboBox* XAxisList() const { return cbb5; }
    QComboBox* YAxisList() const { return cbb7; }
    QComboBox* XScaleList() const { return cbbXScale; }
    QComboBox* YScaleList() const { return cbbYScale; }
    QLabel* ReadOut() const { return lbl2; }
    QCheckBox* TripartiteBox() const { return chkTripartite; }
    QCheckBox* CompareBox() const { return chkCompare; }
    QLineEdit* CompareDampingField() const { return edtCompareDamping; }
    QPushButton* TargetButton() const { return btnTarget; }
    const std::vector<QLineSeries*>& ComparisonSeries() const { return comparison; }
    QLineSeries* StatisticSeries(Statistic which) const;
    QLineSeries* TargetSeries() const { return targetSeries; }
    // The diagonal lines of the tripartite view and their labels.
    const std::vector<QLineSeries*>& GridLines() const { return gridLines; }
    QStringList GridLabels() const;
    QChartView* ChartView() const { return cht4; }
    QLineSeries* Series(int index) const;
    QLineSeries* RotDSeries(RotDLine which, int index) const;
    QAbstractAxis* XAxis() const { return axisX; }
    QAbstractAxis* YAxis() const { return axisY; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void XAxisChanged(int index);
    void YAxisChanged(int index);
    void SetScale(Qt::Orientation orientation, Scale scale);
    void Redraw();
    // The elastic series, then the RotD50 and RotD100 ones, then the
    // comparison's, the statistics', the target's and the diagonal lines.
    std::vector<QLineSeries*> AllSeries() const;
    struct Extent;
    void Plot(QLineSeries* line, const std::vector<double>& x, const std::vector<double>& y,
              std::size_t first, const QString& name, Extent& extent) const;
    void DrawAnalysis(int xAxis, int quantity, Extent& extent);
    void DrawComparison(int xAxis, int quantity, Extent& extent);
    void DrawTarget(int xAxis, int quantity, Extent& extent);
    void DrawGridLines();
    void PlaceGridLabels();
    QLineSeries* NewSeries(const QPen& pen, bool inLegend);
    // " ×1.25" for a PSA curve on `periods`, recorded in factors; empty without a target.
    QString FactorSuffix(const std::vector<double>& periods, const std::vector<double>& psa);

    const SpectraStore& store;
    char separator;
    QComboBox* cbb5;
    QComboBox* cbb7;
    QComboBox* cbbXScale;
    QComboBox* cbbYScale;
    QLabel* lbl2;
    QChartView* cht4;
    QAbstractAxis* axisX = nullptr;
    QAbstractAxis* axisY = nullptr;
    Scale xScale = Scale::Linear;
    Scale yScale = Scale::Linear;
    std::array<QLineSeries*, SeriesCount> series{};
    std::array<std::array<QLineSeries*, SeriesCount>, 2> rotdSeries{}; // [RotDLine][ratio]

    QCheckBox* chkTripartite;
    QCheckBox* chkCompare;
    QLineEdit* edtCompareDamping;
    QPushButton* btnTarget;
    bool tripartite = false;
    Scale scalesBeforeTripartite[2] = {Scale::Linear, Scale::Linear};
    const SuiteSpectra* suite = nullptr;
    QStringList suiteNames;
    std::vector<QLineSeries*> comparison;
    std::array<QLineSeries*, 3> statistics{};
    std::optional<TargetSpectrum> target;
    double scaleFirst = 0.1;
    double scaleLast = 3.0;
    double gravity = 980.0;
    std::vector<std::optional<double>> factors;
    QLineSeries* targetSeries = nullptr;
    std::vector<QLineSeries*> gridLines;
    // A diagonal line's label, where it is written (chart values) and the
    // line's direction there (a point further along it).
    struct GridLabel {
        QGraphicsSimpleTextItem* item;
        QPointF at;
        QPointF along;
    };
    std::vector<GridLabel> gridLabels;
};
