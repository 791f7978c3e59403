#pragma once

// vorsen-cli's plot: the pictures of the desktop program's charts, drawn
// offscreen by the same widgets (TimeHistoryPlots, SpectraChart) and the same
// export (ChartExport). Its interface is Qt-free, so that main.cpp stays so.

#include "cli/CommandLine.h"
#include "spectra/SpectraStore.h"
#include "spectra/SuiteSpectra.h"

#include <memory>
#include <string>
#include <vector>

class TimeHistory;

// The Qt application the charts need, made only for plot: on Qt's offscreen
// platform unless QT_QPA_PLATFORM names another, so that no display is needed.
// One at a time, on the main thread, for as long as pictures are drawn.
class PlotSession {
public:
    PlotSession();
    ~PlotSession();
    PlotSession(const PlotSession&) = delete;
    PlotSession& operator=(const PlotSession&) = delete;

private:
    struct Application;
    std::unique_ptr<Application> application;
};

// "png", "svg", "pdf".
std::string PlotExtension(CliImageFormat format);

// The picture file's bytes: th the three time-history plots of `record`
// stacked, rs the spectra chart of `spectra` (the analysis of `record`) with
// the plot's axes; titled by the record, its correction and (rs) the damping.
// Empty when it could not be drawn. On the main thread, inside a PlotSession.
// gravity (cm/s²): of the tripartite lines and the target's conversions.
std::string DrawPlot(const CliPlot& plot, const TimeHistory& record, const SpectraStore& spectra,
                     double gravity);

// rs --overlay: the spectra chart of a suite (each record titled by its name,
// the statistics from three records on), titled by the number of records and
// the damping ratio.
std::string DrawSuitePlot(const CliPlot& plot, const SuiteSpectra& suite,
                          const std::vector<std::string>& names, double gravity);
