/*
 * Draws the plot subcommand's pictures offscreen with the desktop program's chart widgets.
 * PlotSession's constructor sets the Qt platform and message handler before it builds the
 * QApplication that the widgets need. DrawPlot and DrawSuitePlot turn a CliPlot into
 * ChartImageSettings and return empty bytes when those settings are refused. Otherwise they set a
 * chart up as the Graph tab would and pass it to RenderChartPicture.
 */
#include "cli/PlotPicture.h"

#include "record/Timeserie.h"
#include "ui/ChartExport.h"
#include "ui/SpectraChart.h"
#include "ui/TimeHistoryPlots.h"

#include <QApplication>
#include <QChartView>
#include <QComboBox>

#include <cstdio>

// argc and argv are declared before app, so both are initialised before QApplication is
// constructed with references to them.
struct PlotSession::Application {
    // QApplication keeps references to its arguments for its whole life.
    int argc = 1;
    // Eleven chars hold the ten letters of "vorsen-cli" and the terminating null; argv ends with
    // nullptr, as the convention requires.
    char name[11] = "vorsen-cli";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

namespace {
// Qt's notes about its own set-up (no runtime folder on a server, say) are
// not the user's business on a command line; its critical messages stay.
void DropQtNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    // Debug, info and warning messages are dropped silently; only critical and fatal ones reach
    // standard error.
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "vorsen-cli: %s\n",
                     qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// Called before the application is made: the platform it starts on.
bool UseOffscreenUnlessChosen() {
    // A QT_QPA_PLATFORM already set by the user is kept, so an explicit platform still wins over
    // offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(DropQtNotes);
    return true;
}

ChartImageSettings ImageSettings(const CliPlot& plot) {
    ChartImageSettings settings;
    switch (plot.Image) {
    case CliImageFormat::Png:
        settings.Format = ChartImageFormat::Png;
        break;
    case CliImageFormat::Svg:
        settings.Format = ChartImageFormat::Svg;
        break;
    case CliImageFormat::Pdf:
        settings.Format = ChartImageFormat::Pdf;
        break;
    }
    settings.Width = plot.Width;
    settings.Height = plot.Height;
    settings.Resolution = plot.Resolution;
    return settings;
}

// The copy uses the array's size, so PNG or PDF data holding zero bytes is kept whole.
std::string Bytes(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}
} // namespace

// The comma operator runs UseOffscreenUnlessChosen before make_unique, so the environment and
// handler are in place when QApplication reads them.
PlotSession::PlotSession()
    : application((UseOffscreenUnlessChosen(), std::make_unique<Application>())) {}

PlotSession::~PlotSession() = default;

// The extension comes through ImageSettings, so it follows the same format mapping that the
// drawing functions use.
std::string PlotExtension(CliImageFormat format) {
    CliPlot plot;
    plot.Image = format;
    return ChartImageExtension(ImageSettings(plot).Format).toStdString();
}

namespace {
// The chart as the "Graph" tab draws it after the axis and view choices.
void ChooseViews(SpectraChart& chart, const CliPlot& plot, double gravity) {
    chart.SetGravity(gravity);
    chart.XAxisList()->setCurrentIndex(plot.XAxis);
    chart.YAxisList()->setCurrentIndex(plot.Quantity);
    chart.SetXScale(plot.LogX ? SpectraChart::Scale::Logarithmic : SpectraChart::Scale::Linear);
    chart.SetYScale(plot.LogY ? SpectraChart::Scale::Logarithmic : SpectraChart::Scale::Linear);
    chart.SetTripartite(plot.Tripartite);
    chart.SetTarget(plot.Target, plot.ScaleFirst, plot.ScaleLast);
}
} // namespace

std::string DrawSuitePlot(const CliPlot& plot, const SuiteSpectra& suite,
                          const std::vector<std::string>& names, double gravity) {
    const ChartImageSettings settings = ImageSettings(plot);
    // A truthy result refuses the settings; the empty return tells the caller that no picture was
    // drawn.
    if (CheckChartImageSettings(settings)) {
        return {};
    }
    // The chart reads no curves from this store, since SetComparison supplies them; it is declared
    // before the chart, so it outlives it.
    const SpectraStore empty;
    SpectraChart chart(empty, '.');
    ChooseViews(chart, plot, gravity);
    QStringList titles;
    for (const std::string& name : names) {
        titles.append(QString::fromLocal8Bit(name));
    }
    chart.SetComparison(&suite, titles);
    // With three names the title joins "3 records" with the damping title of the suite's single
    // ratio.
    const ChartPicture picture{{chart.ChartView()->chart()},
                               JoinTitle({QStringLiteral("%1 records").arg(names.size()),
                                          DampingTitle({suite.DampingRatio})}),
                               {}};
    return Bytes(RenderChartPicture(picture, settings));
}

std::string DrawPlot(const CliPlot& plot, const TimeHistory& record, const SpectraStore& spectra,
                     double gravity) {
    const ChartImageSettings settings = ImageSettings(plot);
    if (CheckChartImageSettings(settings)) {
        return {};
    }
    if (plot.Kind == CliPlotKind::TimeHistory) {
        TimeHistoryPlots plots('.');
        plots.PlotRecord(record);
        const ChartPicture picture{{plots.Chart(TimeHistoryPlots::AccelerationChart),
                                    plots.Chart(TimeHistoryPlots::VelocityChart),
                                    plots.Chart(TimeHistoryPlots::DisplacementChart)},
                                   RecordTitle(record),
                                   {}};
        return Bytes(RenderChartPicture(picture, settings));
    }
    SpectraChart chart(spectra, '.');
    ChooseViews(chart, plot, gravity);
    // The chart is cleared first so that only this record's spectra appear before DrawSpectraChart
    // draws them on the chosen axes.
    chart.ClearSpectraChart();
    chart.DrawSpectraChart(plot.XAxis, plot.Quantity);
    const ChartPicture picture{
        {chart.ChartView()->chart()},
        JoinTitle({RecordTitle(record), DampingTitle(spectra.DampingRatios)}),
        {}};
    return Bytes(RenderChartPicture(picture, settings));
}
