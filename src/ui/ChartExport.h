#pragma once

#include "export/ChartImageSize.h"
#include "export/ReportWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

class QChart;
class TimeHistory;

// Pictures of the program's charts for reports: PNG, SVG or PDF, drawn from
// the charts' own scenes (the series, axes and legend the screen shows, not a
// grab of the window) at the size asked for, with a title line above.
//
// Sizes: a picture is Width x Height pixels at Resolution dpi, that is
// Width / Resolution by Height / Resolution inches. The charts are laid out on
// that paper as the screen lays them out at 96 dpi (fonts in points keep their
// printed size), then drawn scaled to the pixels: a 2400 x 1500 picture at
// 300 dpi is a sharp 8 x 5 in figure, not a small-print 25 x 16 in one.
// SVG and PDF are vector pictures of the same paper size (the SVG's width and
// height in mm, the PDF's page); PNG holds the pixels and its resolution.

enum class ChartImageFormat { Png, Svg, Pdf };

struct ChartImageSettings {
    ChartImageFormat Format = ChartImageFormat::Png;
    int Width = 1600;     // px
    int Height = 1000;    // px
    int Resolution = 150; // dpi
};

// What a chart's owner hands to the export: the charts of the picture (several
// are stacked top to bottom at equal heights, as the three time-history plots
// are on screen), the title naming the record(s), correction and damping, and
// the base of the suggested file name ("ELCENTRO_RS").
struct ChartPicture {
    std::vector<QChart*> Charts;
    QString Title;
    QString FileBase;
};

// The parts of a title, joined by " · ": the record and its correction
// ("ELCENTRO.txt · Linear correction", "· Processed", "· No correction") and
// the damping ratios of a spectra chart ("Damp. 2%, 5%"; fractions given).
QString RecordTitle(const TimeHistory& record);
QString DampingTitle(const std::vector<double>& ratios, char decimalSeparator = '.');
QString JoinTitle(const QStringList& parts);

// The base of a picture's file name: the record's name as its reports name it
// (ReportBaseName) and `suffix` ("ELCENTRO.txt", "_RS" -> "ELCENTRO_RS");
// "chart" + suffix before any record.
QString PictureFileBase(const std::string& recordName, const char* suffix);

// nullopt when the settings are within the bounds of CheckChartImageSize,
// else the message naming the field and its range.
std::optional<QString> CheckChartImageSettings(const ChartImageSettings& settings);

// "png", "svg", "pdf".
QString ChartImageExtension(ChartImageFormat format);

// The picture's file bytes. Each chart is resized for the drawing and given
// its size back afterwards. Needs settings within the bounds.
QByteArray RenderChartPicture(const ChartPicture& picture, const ChartImageSettings& settings);

// Renders the picture and writes it to `path` in one piece, as the reports are
// written (a temporary file, then the rename): on failure nothing is left at
// `path` but what was there, and the result is the message to show.
std::optional<QString> ExportChartPicture(const QString& path, const ChartPicture& picture,
                                          const ChartImageSettings& settings,
                                          ReportFileSystem& fileSystem = DefaultReportFileSystem());
