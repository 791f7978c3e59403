#include "ui/SpectraChart.h"

#include "spectra/SpectraStore.h"
#include "text/NumberText.h"
#include "ui/ChartAxes.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
// The X axis choices of cbb5, in list order: item, bottom axis title, the first
// index drawn (the period 0 has no finite frequency, so "Frequency" starts at
// 1), where curve u takes its X values, and whether the RotD curves can be
// drawn against it (not against the elastic displacement of one component).
struct XChoice {
    const char* item;
    const char* title;
    std::size_t first;
    const DOUBLEVECTOR& (*values)(const SpectraStore& store, std::size_t curve);
    bool rotd;
};
const XChoice XChoices[] = {
    {"Period", "Period [sec]", 0,
     [](const SpectraStore& s, std::size_t) -> const DOUBLEVECTOR& { return s.CurvePeriods(); }, true},
    {"Frequency", "Frequency [HZ]", 1,
     [](const SpectraStore& s, std::size_t) -> const DOUBLEVECTOR& { return s.CurveFrequencies(); }, true},
    {"Displacement", "Displacement [cm]", 0,
     [](const SpectraStore& s, std::size_t u) -> const DOUBLEVECTOR& {
         return s.DisplacementCurves[u];
     },
     false},
};
constexpr int XChoiceCount = static_cast<int>(std::size(XChoices));

// The Y axis choices of cbb7, in list order: item, left axis title, the curves,
// and the RotD50 and RotD100 curves of the same quantity (none for SV, SA, PSV).
using RotDTable = std::vector<DOUBLEVECTOR> RotDCurves::*;
struct YChoice {
    const char* item;
    const char* title;
    SpectrumQuantity quantity;
    RotDTable rotd50;
    RotDTable rotd100;
};
const YChoice YChoices[] = {
    {"Displacement", "Response Displacement [cm]", SpectrumQuantity::Displacement,
     &RotDCurves::RotD50SD, &RotDCurves::RotD100SD},
    {"Velocity", "Response Velocity [cm/sec]", SpectrumQuantity::Velocity, nullptr, nullptr},
    {"Acceleration", "Response Acceleration [g]", SpectrumQuantity::Acceleration, nullptr, nullptr},
    {"Pseudo-Velocity", "Pseudo-Velocity [cm/sec]", SpectrumQuantity::PseudoVelocity, nullptr,
     nullptr},
    {"Pseudo-Acceleration", "Pseudo-Acceleration [g]", SpectrumQuantity::PseudoAcceleration,
     &RotDCurves::RotD50PSA, &RotDCurves::RotD100PSA},
};
constexpr int YChoiceCount = static_cast<int>(std::size(YChoices));

// The axis scales, in the order of SpectraChart::Scale and of the scale lists:
// item, a new axis of that scale, which values it can show, how it fits a
// range of shown values, and its range when the chart is empty.
struct ScaleChoice {
    const char* item;
    QAbstractAxis* (*make)(char decimalSeparator);
    bool (*shows)(double value);
    void (*fit)(QAbstractAxis& axis, double low, double high);
    void (*empty)(QAbstractAxis& axis);
};
const ScaleChoice ScaleChoices[] = {
    {"Linear",
     [](char decimalSeparator) -> QAbstractAxis* { return NewLinearAxis(decimalSeparator, 8); },
     [](double) { return true; },
     [](QAbstractAxis& axis, double low, double high) {
         FitAxis(static_cast<QValueAxis&>(axis), low, high, 8);
     },
     [](QAbstractAxis& axis) { FitAxis(static_cast<QValueAxis&>(axis), 0.0, 1.0, 5); }},
    {"Logarithmic",
     [](char) -> QAbstractAxis* {
         auto* axis = new QLogValueAxis();
         axis->setBase(10.0);
         // Labels at the decades (0.01, 0.1, 1, 10), grid lines at 2 .. 9 between.
         axis->setLabelFormat(QStringLiteral("%.6g"));
         axis->setMinorTickCount(8);
         axis->setRange(1.0, 10.0);
         return axis;
     },
     [](double value) { return value > 0.0 && std::isfinite(value); },
     [](QAbstractAxis& axis, double low, double high) {
         FitLogAxis(static_cast<QLogValueAxis&>(axis), low, high);
     },
     [](QAbstractAxis& axis) { FitLogAxis(static_cast<QLogValueAxis&>(axis), 1.0, 10.0); }},
};

const ScaleChoice& ScaleOf(SpectraChart::Scale scale) {
    return ScaleChoices[static_cast<int>(scale)];
}

const char* const SeriesColors[SpectraChart::SeriesCount] = {"#E007FE", "#FF1428", "#FF8C00",
                                                             "#FFFF00", "#00FF00", "#00FFFF",
                                                             "#00BFFF", "#0000FF", "#0A9BC8"};
constexpr qreal SeriesWidth = 2.0; // px

// A RotD curve: the colour of its damping ratio's elastic curve, RotD50 dashed
// and RotD100 dotted, so that the three curves of a ratio read as one family.
QPen RotDPen(std::size_t curve, SpectraChart::RotDLine which) {
    QPen pen(QColor(QString::fromLatin1(SeriesColors[curve])), SeriesWidth);
    pen.setStyle(which == SpectraChart::RotDLine::RotD50 ? Qt::DashLine : Qt::DotLine);
    return pen;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QComboBox* MakeList(const char* name, const QStringList& items) {
    auto* list = new QComboBox();
    list->setObjectName(QString::fromLatin1(name));
    list->addItems(items);
    list->setCurrentIndex(0);
    return list;
}

// Whether value lies in min .. max, bounds included; the small allowance
// absorbs the rounding of a logarithmic axis's mapping at its ends.
bool Within(double value, const AxisBounds& bounds) {
    const double allowance = 1e-12 * std::max(std::fabs(bounds.min), std::fabs(bounds.max));
    return value >= bounds.min - allowance && value <= bounds.max + allowance;
}
} // namespace

SpectraChart::SpectraChart(const SpectraStore& store, char decimalSeparator, QWidget* parent)
    : QWidget(parent), store(store), separator(decimalSeparator) {
    QStringList xItems;
    for (const XChoice& choice : XChoices) {
        xItems.append(QString::fromLatin1(choice.item));
    }
    QStringList yItems;
    for (const YChoice& choice : YChoices) {
        yItems.append(QString::fromLatin1(choice.item));
    }
    QStringList scaleItems;
    for (const ScaleChoice& choice : ScaleChoices) {
        scaleItems.append(QString::fromLatin1(choice.item));
    }
    auto* xLabel = new QLabel(QStringLiteral("X-Axis"));
    cbb5 = MakeList("cbb5", xItems);
    cbbXScale = MakeList("cbbXScale", scaleItems);
    auto* yLabel = new QLabel(QStringLiteral("Y-Axis"));
    cbb7 = MakeList("cbb7", yItems);
    cbbYScale = MakeList("cbbYScale", scaleItems);
    lbl2 = new QLabel(QStringLiteral("X : 0      Y : 0"));
    lbl2->setObjectName(QStringLiteral("lbl2"));
    QFont bold = lbl2->font();
    bold.setBold(true);
    lbl2->setFont(bold);
    QPalette magenta = lbl2->palette();
    magenta.setColor(QPalette::WindowText, QColor(255, 0, 255));
    lbl2->setPalette(magenta);

    auto* chart = new QChart();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignRight);
    UseDecimalSeparator(*chart, separator);
    chart->legend()->show();
    axisX = ScaleOf(xScale).make(separator);
    axisX->setTitleText(QString::fromLatin1(XChoices[0].title));
    axisY = ScaleOf(yScale).make(separator);
    axisY->setTitleText(QString::fromLatin1(YChoices[0].title));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    for (int u = 0; u < SeriesCount; ++u) {
        auto* line = new QLineSeries();
        line->setPen(QPen(QColor(QString::fromLatin1(SeriesColors[u])), SeriesWidth));
        chart->addSeries(line);
        line->attachAxis(axisX);
        line->attachAxis(axisY);
        series[static_cast<std::size_t>(u)] = line;
    }
    for (RotDLine which : {RotDLine::RotD50, RotDLine::RotD100}) {
        for (int u = 0; u < SeriesCount; ++u) {
            auto* line = new QLineSeries();
            line->setPen(RotDPen(static_cast<std::size_t>(u), which));
            chart->addSeries(line);
            line->attachAxis(axisX);
            line->attachAxis(axisY);
            rotdSeries[static_cast<std::size_t>(which)][static_cast<std::size_t>(u)] = line;
        }
    }

    cht4 = new QChartView(chart);
    cht4->setObjectName(QStringLiteral("cht4"));
    cht4->setMouseTracking(true);
    cht4->viewport()->setMouseTracking(true);
    cht4->viewport()->installEventFilter(this);

    auto* row = new QHBoxLayout();
    row->addWidget(xLabel);
    row->addWidget(cbb5);
    row->addWidget(cbbXScale);
    row->addSpacing(16);
    row->addWidget(yLabel);
    row->addWidget(cbb7);
    row->addWidget(cbbYScale);
    row->addSpacing(16);
    row->addWidget(lbl2);
    row->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(row);
    layout->addWidget(cht4, 1);

    connect(cbb5, &QComboBox::currentIndexChanged, this, &SpectraChart::XAxisChanged);
    connect(cbb7, &QComboBox::currentIndexChanged, this, &SpectraChart::YAxisChanged);
    connect(cbbXScale, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetXScale(static_cast<Scale>(index)); });
    connect(cbbYScale, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetYScale(static_cast<Scale>(index)); });

    ClearSpectraChart();
}

QLineSeries* SpectraChart::Series(int index) const {
    return index >= 0 && index < SeriesCount ? series[static_cast<std::size_t>(index)] : nullptr;
}

QLineSeries* SpectraChart::RotDSeries(RotDLine which, int index) const {
    return index >= 0 && index < SeriesCount
               ? rotdSeries[static_cast<std::size_t>(which)][static_cast<std::size_t>(index)]
               : nullptr;
}

std::vector<QLineSeries*> SpectraChart::AllSeries() const {
    std::vector<QLineSeries*> all(series.begin(), series.end());
    for (const auto& pool : rotdSeries) {
        all.insert(all.end(), pool.begin(), pool.end());
    }
    return all;
}

void SpectraChart::ClearSpectraChart() {
    for (QLineSeries* line : AllSeries()) {
        line->clear();
        line->hide();
    }
    ScaleOf(xScale).empty(*axisX);
    ScaleOf(yScale).empty(*axisY);
}

void SpectraChart::DrawSpectraChart(int xAxis, int quantity) {
    if (xAxis < 0 || quantity < 0 || xAxis >= XChoiceCount || quantity >= YChoiceCount) {
        return;
    }
    const XChoice& xChoice = XChoices[xAxis];
    const std::vector<DOUBLEVECTOR>& yCurves = store.Curves(YChoices[quantity].quantity);
    const std::size_t curves =
        std::min({store.DisplacementCurves.size(), yCurves.size(), store.CurveRatios().size(),
                  static_cast<std::size_t>(SeriesCount)});
    const ScaleChoice& xShown = ScaleOf(xScale);
    const ScaleChoice& yShown = ScaleOf(yScale);

    bool any = false;
    double xLow = 0.0;
    double xHigh = 0.0;
    double yLow = 0.0;
    double yHigh = 0.0;
    // Draws y against x into `line` (each up to the shorter list), widening the
    // bounds of the drawn points.
    auto draw = [&](QLineSeries* line, const DOUBLEVECTOR& x, const DOUBLEVECTOR& y,
                    const QString& name) {
        const std::size_t count = std::min(x.size(), y.size());
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(count));
        for (std::size_t i = xChoice.first; i < count; ++i) {
            if (!xShown.shows(x[i]) || !yShown.shows(y[i])) {
                continue; // e.g. the period 0 on a logarithmic axis
            }
            points.append(QPointF(x[i], y[i]));
            if (!any) {
                xLow = xHigh = x[i];
                yLow = yHigh = y[i];
                any = true;
            } else {
                xLow = std::min(xLow, x[i]);
                xHigh = std::max(xHigh, x[i]);
                yLow = std::min(yLow, y[i]);
                yHigh = std::max(yHigh, y[i]);
            }
        }
        line->replace(points);
        line->setName(name);
        line->show();
    };
    auto percent = [this](std::size_t u) {
        return Text(FormatUpTo(store.CurveRatios()[u] * 100.0, 3, separator)) + QStringLiteral("%");
    };
    for (std::size_t u = 0; u < curves; ++u) {
        draw(series[u], xChoice.values(store, u), yCurves[u],
             QStringLiteral("Damp. ") + percent(u));
    }
    const YChoice& yChoice = YChoices[quantity];
    if (xChoice.rotd && yChoice.rotd50 != nullptr) {
        const std::vector<DOUBLEVECTOR>& rotd50 = store.RotD.*yChoice.rotd50;
        const std::vector<DOUBLEVECTOR>& rotd100 = store.RotD.*yChoice.rotd100;
        const std::size_t rotdCurves =
            std::min({rotd50.size(), rotd100.size(), store.CurveRatios().size(),
                      static_cast<std::size_t>(SeriesCount)});
        for (std::size_t u = 0; u < rotdCurves; ++u) {
            const DOUBLEVECTOR& x = xChoice.values(store, u);
            draw(rotdSeries[0][u], x, rotd50[u], QStringLiteral("RotD50 ") + percent(u));
            draw(rotdSeries[1][u], x, rotd100[u], QStringLiteral("RotD100 ") + percent(u));
        }
    }
    if (any) {
        xShown.fit(*axisX, xLow, xHigh);
        yShown.fit(*axisY, yLow, yHigh);
    }
}

void SpectraChart::XAxisChanged(int index) {
    if (index >= 0 && index < XChoiceCount) {
        axisX->setTitleText(QString::fromLatin1(XChoices[index].title));
    }
    Redraw();
}

void SpectraChart::YAxisChanged(int index) {
    if (index >= 0 && index < YChoiceCount) {
        axisY->setTitleText(QString::fromLatin1(YChoices[index].title));
    }
    Redraw();
}

void SpectraChart::Redraw() {
    ClearSpectraChart();
    DrawSpectraChart(cbb5->currentIndex(), cbb7->currentIndex());
}

void SpectraChart::SetXScale(Scale scale) {
    SetScale(Qt::Horizontal, scale);
}

void SpectraChart::SetYScale(Scale scale) {
    SetScale(Qt::Vertical, scale);
}

void SpectraChart::SetScale(Qt::Orientation orientation, Scale scale) {
    const int index = static_cast<int>(scale);
    if (index < 0 || index >= static_cast<int>(std::size(ScaleChoices))) {
        return;
    }
    const bool horizontal = orientation == Qt::Horizontal;
    QComboBox* list = horizontal ? cbbXScale : cbbYScale;
    if (list->currentIndex() != index) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(index);
    }
    Scale& current = horizontal ? xScale : yScale;
    QAbstractAxis*& axis = horizontal ? axisX : axisY;
    if (current == scale) {
        return;
    }
    current = scale;

    // The new axis takes the old one's place for every series of the chart;
    // the curves go first, so that no point meets an axis that cannot show it.
    for (QLineSeries* line : AllSeries()) {
        line->clear();
    }
    QChart* chart = cht4->chart();
    QAbstractAxis* replacement = ScaleOf(scale).make(separator);
    replacement->setTitleText(axis->titleText());
    chart->removeAxis(axis);
    delete axis;
    axis = replacement;
    chart->addAxis(replacement, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    for (QAbstractSeries* each : chart->series()) {
        each->attachAxis(replacement);
    }
    Redraw();
}

void SpectraChart::UpdateReadOut(const QPoint& pos) {
    QChart* chart = cht4->chart();
    const QRectF plot = chart->plotArea();
    if (plot.width() <= 0.0 || plot.height() <= 0.0) {
        return;
    }
    const QPointF at = chart->mapFromScene(cht4->mapToScene(pos));
    const QPointF value = chart->mapToValue(at, series[0]);
    if (!Within(value.x(), Bounds(*axisX)) || !Within(value.y(), Bounds(*axisY))) {
        return;
    }
    lbl2->setText(QStringLiteral("X : ") + Text(FormatUpTo(value.x(), 9, separator)) +
                  QStringLiteral("      Y : ") + Text(FormatUpTo(value.y(), 9, separator)));
}

bool SpectraChart::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cht4->viewport() && event->type() == QEvent::MouseMove) {
        UpdateReadOut(static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}
