#pragma once

#include "ui/ChartExport.h"

#include <QDialog>

#include <functional>

class Platform;
class QAction;
class QChartView;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Export Chart": the picture's format (PNG, SVG, PDF), width and height in
// pixels and resolution in dpi. "OK" checks the fields (CheckChartImageSettings)
// and stays open with a warning naming the field when one is out of bounds.
class ChartExportDialog : public QDialog {
    Q_OBJECT
public:
    ChartExportDialog(Platform& platform, const ChartImageSettings& initial,
                      QWidget* parent = nullptr);

    // The settings read when "OK" was accepted.
    const ChartImageSettings& Settings() const { return settings; }

    QComboBox* FormatList() const { return formatList; }
    QLineEdit* WidthField() const { return widthField; }
    QLineEdit* HeightField() const { return heightField; }
    QLineEdit* ResolutionField() const { return resolutionField; }
    QPushButton* OkButton() const { return okButton; }

private:
    void OkClicked();

    Platform& platform;
    ChartImageSettings settings;
    QComboBox* formatList;
    QLineEdit* widthField;
    QLineEdit* heightField;
    QLineEdit* resolutionField;
    QPushButton* okButton;
};

// The command "Export Chart...": the dialog (starting from the settings of the
// last export of this run), then the file name through the platform's save
// chooser (the format's extension added when the name lacks it), then the
// one-piece write; a failed write is shown as a warning and leaves no file.
void ExportChart(Platform& platform, QWidget* parent, const ChartPicture& picture);

// Gives the chart view a context menu with "Export Chart..." (object name
// "actExportChart"), which exports the picture `picture` returns at that moment.
QAction* AddChartExportAction(QChartView& view, Platform& platform,
                              std::function<ChartPicture()> picture);
