/*
 * Turns one or more charts into PNG, SVG or PDF bytes and writes them to a file.
 * RenderChartPicture picks a renderer by format; each renderer opens a painter on its own device
 * and hands it to PaintPicture, which fills the paper white, draws an optional title band and
 * stacks the charts below it. Every renderer lays out in layout pixels (96 per inch), which
 * LayoutSize derives from the requested pixels and resolution; PNG then scales its painter up to
 * the requested pixels. ExportChartPicture checks the settings, renders, treats empty bytes as a
 * drawing failure and only then writes the file. The title helpers build the text drawn in the
 * band.
 */
#include "ui/ChartExport.h"

#include "export/ReportHeader.h"
#include "record/Timeserie.h"
#include "text/NumberText.h"

#include <QBuffer>
#include <QChart>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace {

// The resolution the charts are laid out at, as on the screen.
constexpr double LayoutDpi = 96.0;
// Converts dpi to the dots per metre that a PNG stores: 96 / 0.0254 ≈ 3779.5, rounded to 3780.
constexpr double MetresPerInch = 0.0254;

// The paper of the picture in layout pixels (96 per inch).
QSizeF LayoutSize(const ChartImageSettings& settings) {
    // Assumes a positive Resolution, as the bounds check ensures. For 1600 x 1000 at 150 dpi the
    // scale is 0.64, giving 1024 x 640 layout pixels.
    const double scale = LayoutDpi / settings.Resolution;
    return {settings.Width * scale, settings.Height * scale};
}

// A chart resized for the drawing, given back its size (and layout) when done.
class ChartResize {
public:
    // The old size is read before Apply replaces it, so the destructor can restore it, also when
    // drawing throws (ExportChart catches std::bad_alloc).
    ChartResize(QChart& chart, const QSizeF& size) : chart_(chart), old_(chart.size()) {
        Apply(size);
    }
    ~ChartResize() { Apply(old_); }
    // Not copyable: a copy would restore the old size a second time through the same chart
    // reference.
    ChartResize(const ChartResize&) = delete;
    ChartResize& operator=(const ChartResize&) = delete;

private:
    void Apply(const QSizeF& size) {
        chart_.resize(size);
        // Lay out now, not on the next turn of the event loop: the drawing
        // follows at once.
        if (QGraphicsLayout* layout = chart_.layout()) {
            layout->activate();
        }
    }
    QChart& chart_;
    QSizeF old_;
};

// Draws the title line and the charts on `paper` (layout pixels).
void PaintPicture(QPainter& painter, const ChartPicture& picture, const QSizeF& paper) {
    // The paper is in layout pixels; any scaling to device pixels comes from the painter's
    // transform.
    painter.fillRect(QRectF(QPointF(0, 0), paper), Qt::white);
    // The title takes the first chart's title font family, forced to 11 pt bold; with no charts it
    // uses a default QFont.
    QFont font = picture.Charts.empty() ? QFont() : picture.Charts.front()->titleFont();
    font.setPointSizeF(11);
    font.setBold(true);
    const QFontMetricsF metrics(font);
    // Without a title the band is 0 and the charts get the full height. With a line height of 17
    // the band is ceil(30.6) = 31.
    const double band = picture.Title.isEmpty() ? 0.0 : std::ceil(metrics.height() * 1.8);
    if (band > 0) {
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, paper.width(), band), Qt::AlignCenter, picture.Title);
    }
    if (picture.Charts.empty()) {
        return;
    }
    // The charts share the rest equally: a paper 640 high with a 31 band and three charts gives
    // each 203.
    const double height = (paper.height() - band) / static_cast<double>(picture.Charts.size());
    double top = band;
    for (QChart* chart : picture.Charts) {
        const QSizeF size(paper.width(), height);
        // Lives for one loop turn only, so each chart gets its size back right after its scene is
        // rendered.
        const ChartResize resize(*chart, size);
        if (QGraphicsScene* scene = chart->scene()) {
            // Source and target rectangles have the same size, so no scaling happens here: the
            // scene area at the chart's position is copied to its slot at `top`.
            scene->render(&painter, QRectF(QPointF(0, top), size), QRectF(chart->scenePos(), size),
                          Qt::IgnoreAspectRatio);
        }
        top += height;
    }
}

QByteArray RenderPng(const ChartPicture& picture, const ChartImageSettings& settings) {
    QImage image(settings.Width, settings.Height, QImage::Format_ARGB32_Premultiplied);
    // Drawn at the layout's resolution, so that fonts in points come out at
    // the size the charts were laid out for; the file states the one asked.
    const int layoutDotsPerMetre = static_cast<int>(std::lround(LayoutDpi / MetresPerInch));
    image.setDotsPerMeterX(layoutDotsPerMetre);
    image.setDotsPerMeterY(layoutDotsPerMetre);
    image.fill(Qt::white);
    {
        // The painter lives in its own block so painting ends before the resolution changes and
        // the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // At 150 dpi the scale is 1.5625, so the 1024 x 640 layout paper fills the 1600 x 1000
        // image.
        const double scale = settings.Resolution / LayoutDpi;
        painter.scale(scale, scale);
        PaintPicture(painter, picture, LayoutSize(settings));
    }
    // Once drawing is done, the requested resolution replaces the layout one in the file: 150 dpi
    // becomes 5906 dots per metre.
    const int dotsPerMetre = static_cast<int>(std::lround(settings.Resolution / MetresPerInch));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // An empty result is what ExportChartPicture reports as a drawing failure.
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray RenderSvg(const ChartPicture& picture, const ChartImageSettings& settings) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QSizeF paper = LayoutSize(settings);
    // Size and view box are both the layout paper rounded to whole pixels, so one drawing unit is
    // one layout pixel; the 96 dpi resolution lets the generator state the physical size.
    const QSize size(static_cast<int>(std::lround(paper.width())),
                     static_cast<int>(std::lround(paper.height())));
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    generator.setResolution(static_cast<int>(LayoutDpi));
    generator.setTitle(picture.Title);
    {
        // The painter must end, which completes the SVG in the buffer, before the bytes are
        // returned.
        QPainter painter(&generator);
        PaintPicture(painter, picture, paper);
    }
    return bytes;
}

QByteArray RenderPdf(const ChartPicture& picture, const ChartImageSettings& settings) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(picture.Title);
    writer.setCreator(QStringLiteral("VORSEN"));
    // At 96 dpi the writer's width() and height() are layout pixels, matching what PaintPicture
    // expects: 1600 x 1000 at 150 dpi is a 10.667 x 6.667 in page.
    writer.setResolution(static_cast<int>(LayoutDpi));
    // The page is the picture: Width / Resolution by Height / Resolution inches.
    const QSizeF inches(static_cast<double>(settings.Width) / settings.Resolution,
                        static_cast<double>(settings.Height) / settings.Resolution);
    writer.setPageSize(QPageSize(inches, QPageSize::Inch, QString(), QPageSize::ExactMatch));
    // Without margins the painted area is the whole page.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    {
        // Ending the painter finishes the PDF in the buffer before the bytes are returned.
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter's device is the page in the writer's pixels (96 per inch).
        PaintPicture(painter, picture, QSizeF(writer.width(), writer.height()));
    }
    return bytes;
}

} // namespace

QString RecordTitle(const TimeHistory& record) {
    QString correction = QStringLiteral("No correction");
    if (record.IsCorrected()) {
        // The stored correction type is cast to the enum. For None, and for any value no case
        // matches, the text stays "No correction".
        switch (static_cast<BaselineCorrection>(record.GetCorrectionType())) {
        case BaselineCorrection::Linear:
            correction = QStringLiteral("Linear correction");
            break;
        case BaselineCorrection::Parabolic:
            correction = QStringLiteral("Parabolic correction");
            break;
        case BaselineCorrection::Processed:
            correction = QStringLiteral("Processed");
            break;
        case BaselineCorrection::None:
            break;
        }
    }
    // JoinTitle drops an empty record name, leaving the correction alone.
    return JoinTitle({QString::fromLocal8Bit(record.GetName()), correction});
}

// No ratios gives an empty string, which JoinTitle leaves out. Fractions become percents with up
// to 3 decimals: 0.05 gives "5%" and 0.025 gives "2.5%".
QString DampingTitle(const std::vector<double>& ratios, char decimalSeparator) {
    if (ratios.empty()) {
        return {};
    }
    QStringList percents;
    for (const double ratio : ratios) {
        percents << QString::fromStdString(FormatUpTo(ratio * 100.0, 3, decimalSeparator)) + "%";
    }
    return QStringLiteral("Damp. ") + percents.join(QStringLiteral(", "));
}

// Empty parts are skipped so the joined title never starts, ends or doubles with " · ".
QString JoinTitle(const QStringList& parts) {
    QStringList shown;
    for (const QString& part : parts) {
        if (!part.isEmpty()) {
            shown << part;
        }
    }
    return shown.join(QString::fromUtf8(" \u00B7 "));
}

// An empty record name gives "chart" plus the suffix, as in "chart_RS".
QString PictureFileBase(const std::string& recordName, const char* suffix) {
    const QString base = recordName.empty() ? QStringLiteral("chart")
                                            : QString::fromLocal8Bit(ReportBaseName(recordName));
    return base + QLatin1String(suffix);
}

std::optional<QString> CheckChartImageSettings(const ChartImageSettings& settings) {
    if (std::optional<std::string> refusal =
            CheckChartImageSize(settings.Width, settings.Height, settings.Resolution)) {
        return QString::fromStdString(*refusal);
    }
    return std::nullopt;
}

// Any value outside the three cases falls back to "png", matching RenderChartPicture's default.
QString ChartImageExtension(ChartImageFormat format) {
    switch (format) {
    case ChartImageFormat::Png:
        return QStringLiteral("png");
    case ChartImageFormat::Svg:
        return QStringLiteral("svg");
    case ChartImageFormat::Pdf:
        return QStringLiteral("pdf");
    }
    return QStringLiteral("png");
}

// Png, and any value the cases do not name, goes to RenderPng.
QByteArray RenderChartPicture(const ChartPicture& picture, const ChartImageSettings& settings) {
    switch (settings.Format) {
    case ChartImageFormat::Svg:
        return RenderSvg(picture, settings);
    case ChartImageFormat::Pdf:
        return RenderPdf(picture, settings);
    case ChartImageFormat::Png:
        break;
    }
    return RenderPng(picture, settings);
}

// The order is check, then render, then write. Rendering happens only for settings within bounds,
// and the file is touched only once there are bytes.
std::optional<QString> ExportChartPicture(const QString& path, const ChartPicture& picture,
                                          const ChartImageSettings& settings,
                                          ReportFileSystem& fileSystem) {
    if (std::optional<QString> refusal = CheckChartImageSettings(settings)) {
        return refusal;
    }
    const QByteArray bytes = RenderChartPicture(picture, settings);
    // For example "Cannot draw the chart as SVG.".
    if (bytes.isEmpty()) {
        return QStringLiteral("Cannot draw the chart as ") +
               ChartImageExtension(settings.Format).toUpper() + QStringLiteral(".");
    }
    // The whole picture goes to the writer as one block.
    const std::optional<std::string> error = WriteReportBlocks(
        path.toLocal8Bit().toStdString(),
        {std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))}, fileSystem);
    if (error) {
        return QString::fromLocal8Bit(*error);
    }
    return std::nullopt;
}
