/*
 * A modal dialog for format, width, height and resolution, plus the flow that exports a chart with
 * it. OkClicked reads the fields, checks them with CheckChartImageSettings and accepts only valid
 * settings, so Settings() after acceptance is within bounds. ExportChart seeds the dialog with the
 * settings last accepted in this run, asks for a save path starting in the folder last written to,
 * adds the extension when missing, then renders and writes, warning on any failure.
 * AddChartExportAction puts this on a chart view's context menu, building the picture only when
 * the action fires.
 */
#include "ui/ChartExportDialog.h"

#include "app/Platform.h"

#include <QAction>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <new>
#include <utility>

namespace {

// The settings of the last export of this run, offered again.
ChartImageSettings& RememberedSettings() {
    // A function-local static: one copy per run, starting from the ChartImageSettings defaults
    // (PNG, 1600 x 1000 at 150 dpi).
    static ChartImageSettings settings;
    return settings;
}

// The folder of the last picture written in this run (empty: the current one).
QString& RememberedFolder() {
    // While empty, ExportChart offers only the bare file name.
    static QString folder;
    return folder;
}

// Unmatched values get the PNG filter, as ChartImageExtension gives them "png".
QString FileFilter(ChartImageFormat format) {
    switch (format) {
    case ChartImageFormat::Svg:
        return QStringLiteral("SVG picture (*.svg)");
    case ChartImageFormat::Pdf:
        return QStringLiteral("PDF document (*.pdf)");
    case ChartImageFormat::Png:
        break;
    }
    return QStringLiteral("PNG image (*.png)");
}

QLineEdit* NumberField(int value, const char* name, QWidget* parent) {
    auto* field = new QLineEdit(QString::number(value), parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

// A whole number typed in a field; 0 (out of every bound) when it is none.
int ReadWholeNumber(const QLineEdit& field) {
    // Surrounding blanks are trimmed, so " 300 " reads 300; "300.5" or an empty field gives 0.
    bool ok = false;
    const int value = field.text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

ChartExportDialog::ChartExportDialog(Platform& platform, const ChartImageSettings& initial,
                                     QWidget* parent)
    : QDialog(parent), platform(platform), settings(initial) {
    setWindowTitle(QStringLiteral("Export Chart"));
    formatList = new QComboBox(this);
    formatList->setObjectName(QStringLiteral("cbbFormat"));
    formatList->addItems({QStringLiteral("PNG"), QStringLiteral("SVG"), QStringLiteral("PDF")});
    // The items follow the enum's order (Png, Svg, Pdf), because the index is cast straight to
    // ChartImageFormat both here and in OkClicked.
    formatList->setCurrentIndex(static_cast<int>(initial.Format));
    widthField = NumberField(initial.Width, "edtWidth", this);
    heightField = NumberField(initial.Height, "edtHeight", this);
    resolutionField = NumberField(initial.Resolution, "edtResolution", this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Format"), formatList);
    form->addRow(QStringLiteral("Width (px, %1 to %2)").arg(MinChartPixels).arg(MaxChartPixels),
                 widthField);
    form->addRow(QStringLiteral("Height (px, %1 to %2)").arg(MinChartPixels).arg(MaxChartPixels),
                 heightField);
    form->addRow(QStringLiteral("Resolution (dpi, %1 to %2)")
                     .arg(MinChartResolution)
                     .arg(MaxChartResolution),
                 resolutionField);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    okButton->setObjectName(QStringLiteral("btnOK"));
    okButton->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // OK does not accept directly: OkClicked validates first. As the default button it also
    // answers Enter.
    connect(okButton, &QPushButton::clicked, this, [this] { OkClicked(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ChartExportDialog::OkClicked() {
    ChartImageSettings read;
    // This cast relies on the combo items keeping the enum's order.
    read.Format = static_cast<ChartImageFormat>(formatList->currentIndex());
    read.Width = ReadWholeNumber(*widthField);
    read.Height = ReadWholeNumber(*heightField);
    read.Resolution = ReadWholeNumber(*resolutionField);
    if (std::optional<QString> refusal = CheckChartImageSettings(read)) {
        platform.Warning(*refusal);
        const auto inPixels = [](int value) {
            return value >= MinChartPixels && value <= MaxChartPixels;
        };
        // Focus goes to the first field outside the pixel bounds; when width and height are both
        // in range, the refusal is taken to be the resolution's. Width 0 focuses the width field.
        QLineEdit* field = !inPixels(read.Width)    ? widthField
                           : !inPixels(read.Height) ? heightField
                                                    : resolutionField;
        field->setFocus();
        return;
    }
    // Stored only after the check passes, so a refused attempt leaves the dialog's settings as
    // they were.
    settings = read;
    accept();
}

void ExportChart(Platform& platform, QWidget* parent, const ChartPicture& picture) {
    ChartExportDialog dialog(platform, RememberedSettings(), parent);
    if (platform.RunModal(dialog) != QDialog::Accepted) {
        return;
    }
    const ChartImageSettings& settings = dialog.Settings();
    // Remembered as soon as the dialog is accepted, even if the file choice is then cancelled or
    // writing fails.
    RememberedSettings() = settings;
    const QString extension = ChartImageExtension(settings.Format);
    const QString base = picture.FileBase.isEmpty() ? QStringLiteral("chart") : picture.FileBase;
    const QString suggested = QDir(RememberedFolder()).filePath(base + "." + extension);
    std::optional<QString> chosen =
        platform.ChooseSaveFile(RememberedFolder().isEmpty() ? base + "." + extension : suggested,
                                FileFilter(settings.Format));
    if (!chosen) {
        return;
    }
    QString path = *chosen;
    // The extension check ignores case: "plot.PNG" stays as it is, "plot" becomes "plot.png", and
    // "plot.svg" with PNG chosen becomes "plot.svg.png".
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0) {
        path += "." + extension;
    }
    std::optional<QString> error;
    // A large picture may throw std::bad_alloc while rendering; ChartResize gives the charts their
    // sizes back as the stack unwinds.
    try {
        error = ExportChartPicture(path, picture, settings);
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("Not enough memory to draw the chart at %1 x %2 pixels.")
                    .arg(settings.Width)
                    .arg(settings.Height);
    }
    if (error) {
        platform.Warning(*error);
        return;
    }
    // The folder is remembered only after a successful write.
    RememberedFolder() = QFileInfo(path).absolutePath();
}

QAction* AddChartExportAction(QChartView& view, Platform& platform,
                              std::function<ChartPicture()> picture) {
    auto* action = new QAction(QStringLiteral("Export Chart..."), &view);
    action->setObjectName(QStringLiteral("actExportChart"));
    view.addAction(action);
    // Actions from other helpers on the same view (such as Reset Zoom) share this menu, as every
    // added action is listed.
    view.setContextMenuPolicy(Qt::ActionsContextMenu);
    // The picture is built at each trigger, so the export reflects the charts and title at that
    // moment. The view and platform are captured by reference, so the platform must outlive the
    // view.
    QObject::connect(action, &QAction::triggered, &view,
                     [&view, &platform, source = std::move(picture)] {
                         ExportChart(platform, &view, source());
                     });
    return action;
}
