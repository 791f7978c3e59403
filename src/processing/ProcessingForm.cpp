/*
 * Builds the modal processing dialog: a fixed-width column of step controls and buttons beside a
 * preview made of the record's three time-history plots and a Fourier amplitude chart. The fields
 * hold texts, which ReadProcessingTexts turns into a chain for ApplyProcessing to check and run.
 * Previews run on previewRecord, a copy of the record's raw acceleration made once in the
 * constructor; each preview clears its corrected series and fills them again. In this form only
 * ApplyClick hands the record itself to ApplyProcessing. RawSpectrum is also computed once and
 * drawn as the "before" curve of every preview, so the constructor must set both members up before
 * its closing PreviewClick call.
 */
#include "processing/ProcessingForm.h"

#include "app/Platform.h"
#include "processing/RecordProcessing.h"
#include "record/Integration.h"
#include "ui/ChartExportDialog.h"
#include "ui/FourierChart.h"
#include "ui/TimeHistoryPlots.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPen>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <variant>

namespace {

// An 80-pixel line edit with an object name, so it can be found by name with findChild.
QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaximumWidth(80);
    return edit;
}

QCheckBox* Check(const QString& caption, const char* name, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The spin box clamps its value to [low, high]. Texts() therefore always reads an order inside the
// range the chain checks allow.
QSpinBox* Spin(int low, int high, const char* name, QWidget* parent) {
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(low, high);
    spin->setMaximumWidth(80);
    return spin;
}

// Enter in a field must not press a button.
QPushButton* PlainButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // In a QDialog every push button is auto-default unless told otherwise, and would become the
    // default button when it has focus. Both flags are cleared for that reason.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// Builds the controls and fills them from the record's chain or from the defaults. It then copies
// the record for the preview and runs a first preview. The record's corrected series are not
// changed here.
ProcessingForm::ProcessingForm(TimeHistory& record, double gravity, Platform& platform,
                               char decimalSeparator, QWidget* parent)
    : QDialog(parent), record(record), gravity(gravity), platform(platform),
      decimalSeparator(decimalSeparator) {
    setWindowTitle("Processing");
    setModal(true);
    resize(1100, 860);

    auto* meanGroup = new QGroupBox("Mean Removal", this);
    chkMean = Check("Remove the mean", "chkMean", meanGroup);
    edtPreEvent = Edit("edtPreEvent", meanGroup);
    auto* meanLayout = new QFormLayout(meanGroup);
    meanLayout->addRow(chkMean);
    meanLayout->addRow("of the first (s), 0 = whole record", edtPreEvent);

    auto* detrendGroup = new QGroupBox("Detrend", this);
    chkDetrend = Check("Remove a least-squares polynomial", "chkDetrend", detrendGroup);
    spnDetrend = Spin(0, 6, "spnDetrend", detrendGroup);
    auto* detrendLayout = new QFormLayout(detrendGroup);
    detrendLayout->addRow(chkDetrend);
    detrendLayout->addRow("Order (0 to 6)", spnDetrend);

    auto* taperGroup = new QGroupBox("Taper", this);
    chkTaper = Check("Cosine taper at both ends", "chkTaper", taperGroup);
    edtTaper = Edit("edtTaper", taperGroup);
    auto* taperLayout = new QFormLayout(taperGroup);
    taperLayout->addRow(chkTaper);
    // The field is a percent of the record at each end. ReadProcessingTexts divides it by 100, so
    // "5" becomes a TaperFraction of 0.05.
    taperLayout->addRow("Each end (% of the record)", edtTaper);

    auto* filterGroup = new QGroupBox("Butterworth Filter", this);
    chkHighPass = Check("High-pass, low-cut (Hz)", "chkHighPass", filterGroup);
    edtLowCut = Edit("edtLowCut", filterGroup);
    chkLowPass = Check("Low-pass, high-cut (Hz)", "chkLowPass", filterGroup);
    edtHighCut = Edit("edtHighCut", filterGroup);
    spnOrder = Spin(1, 8, "spnOrder", filterGroup);
    rbZeroPhase = new QRadioButton("Zero-phase (forward, then backward)", filterGroup);
    rbZeroPhase->setObjectName("rbZeroPhase");
    rbCausal = new QRadioButton("Causal (forward only)", filterGroup);
    rbCausal->setObjectName("rbCausal");
    // The pad length it describes is the one FilterPadSamples uses. For example, order 4 with a
    // 0.1 Hz low-cut gives 1.5 × 4 / 0.1 = 60 s of zeros at each end.
    auto* zeroPhaseNote =
        new QLabel("Zero-phase runs the filter twice, so the effective order doubles "
                   "(order 4 filters as order 8) and the phase is kept. Both ends are padded "
                   "with zeros for 1.5 x order / low-cut seconds while filtering.",
                   filterGroup);
    zeroPhaseNote->setObjectName("lblZeroPhase");
    zeroPhaseNote->setWordWrap(true);
    auto* filterLayout = new QFormLayout(filterGroup);
    // Each row pairs a step's check box with its corner field, so EnableFields can grey out the
    // field beside it.
    filterLayout->addRow(chkHighPass, edtLowCut);
    filterLayout->addRow(chkLowPass, edtHighCut);
    filterLayout->addRow("Order of each (1 to 8)", spnOrder);
    // Both radio buttons share filterGroup as parent, so Qt makes them mutually exclusive.
    // ShowTexts still sets both explicitly.
    filterLayout->addRow(rbZeroPhase);
    filterLayout->addRow(rbCausal);
    filterLayout->addRow(zeroPhaseNote);

    btnPreview = PlainButton("Preview", "btnPreview", this);
    btnApply = PlainButton("Apply", "btnApply", this);
    btnCancel = PlainButton("Cancel", "btnCancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnApply);
    buttons->addWidget(btnCancel);

    auto* steps = new QVBoxLayout;
    steps->addWidget(meanGroup);
    steps->addWidget(detrendGroup);
    steps->addWidget(taperGroup);
    steps->addWidget(filterGroup);
    steps->addStretch(1);
    steps->addLayout(buttons);
    auto* stepsWidget = new QWidget(this);
    stepsWidget->setLayout(steps);
    stepsWidget->setFixedWidth(330);

    auto* previewGroup = new QGroupBox("Preview: before (coloured) and after (grey)", this);
    lblPreview = new QLabel(previewGroup);
    lblPreview->setObjectName("lblPreview");
    lblPreview->setWordWrap(true);
    lblPreview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Preview = new TimeHistoryPlots(decimalSeparator, previewGroup);
    auto* previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(lblPreview);
    // With stretch factors 3 and 2, the time-history plots take three fifths of the preview's
    // height and the Fourier chart two fifths.
    previewLayout->addWidget(Preview, 3);
    Fourier = new FourierChart("Fourier Amplitude", "chtPreviewFourier", previewGroup);
    Fourier->AddCurve("Before", QPen(QColor(255, 127, 255), 1));
    Fourier->AddCurve("After", QPen(QColor(128, 128, 128), 1));
    Fourier->setMinimumHeight(240);
    previewLayout->addWidget(Fourier, 2);
    // The preview's charts export as the main window's do: the three plots as
    // one picture, the Fourier chart on its own.
    const auto title = [this] {
        return JoinTitle(
            {QString::fromLocal8Bit(this->record.GetName()), QStringLiteral("Processing preview")});
    };
    // All three plot views get the same action. Whichever plot it is started from, the picture
    // holds all three charts, with "_Preview_TH" added to the file base name.
    for (int chart = 0; chart < 3; ++chart) {
        AddChartExportAction(*Preview->ChartView(chart), platform, [this, title] {
            return ChartPicture{{Preview->Chart(0), Preview->Chart(1), Preview->Chart(2)},
                                title(),
                                PictureFileBase(this->record.GetName(), "_Preview_TH")};
        });
    }
    // The Fourier chart exports alone, under the "_Preview_FAS" suffix.
    AddChartExportAction(*Fourier, platform, [this, title] {
        return ChartPicture{
            {Fourier->chart()}, title(), PictureFileBase(this->record.GetName(), "_Preview_FAS")};
    });

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(stepsWidget);
    layout->addWidget(previewGroup, 1);

    // Any switch toggled re-runs EnableFields. A step's fields are then editable only while that
    // step is on.
    for (QCheckBox* box : {chkMean, chkDetrend, chkTaper, chkHighPass, chkLowPass}) {
        connect(box, &QCheckBox::toggled, this, [this] { EnableFields(); });
    }
    connect(btnPreview, &QPushButton::clicked, this, &ProcessingForm::PreviewClick);
    connect(btnApply, &QPushButton::clicked, this, &ProcessingForm::ApplyClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Only a record corrected with the Processed type shows its stored chain. A record corrected
    // any other way, or not corrected, opens with the default chain instead.
    const bool processed =
        record.IsCorrected() &&
        record.GetCorrectionType() == static_cast<std::int32_t>(BaselineCorrection::Processed);
    ShowTexts(ProcessingChainTexts(processed ? record.GetProcessing() : ProcessingChain{},
                                   decimalSeparator));

    // The record as it is, into which each preview puts its processed series.
    previewRecord = std::make_unique<TimeHistory>(record.GetName(), record.GetDt());
    // Only the raw acceleration and the time step are copied. Corrected series in the record never
    // reach the preview.
    for (const double value : record.GetAcceleration()) {
        previewRecord->AddAcceleration(value);
    }
    // Integrates the raw series (argument false) so the preview can plot uncorrected velocity and
    // displacement. The flag is then set to match.
    IntegrateRecord(*previewRecord, gravity, false);
    previewRecord->SetIntegrated(true);
    // Computed from the record's own raw acceleration. It stays valid across previews, because
    // only previewRecord's corrected series change.
    RawSpectrum = ComputeFourierSpectrum(record.GetAcceleration(), record.GetDt(), gravity);
    PreviewClick();
}

ProcessingForm::~ProcessingForm() = default;

// Reads every field, including disabled ones. ReadProcessingTexts ignores the number texts of
// steps that are off.
ProcessingTexts ProcessingForm::Texts() const {
    ProcessingTexts texts;
    texts.RemoveMean = chkMean->isChecked();
    texts.PreEventSeconds = edtPreEvent->text().toStdString();
    texts.Detrend = chkDetrend->isChecked();
    texts.DetrendOrder = spnDetrend->value();
    texts.Taper = chkTaper->isChecked();
    texts.TaperPercent = edtTaper->text().toStdString();
    texts.HighPass = chkHighPass->isChecked();
    texts.LowCut = edtLowCut->text().toStdString();
    texts.LowPass = chkLowPass->isChecked();
    texts.HighCut = edtHighCut->text().toStdString();
    texts.FilterOrder = spnOrder->value();
    texts.ZeroPhase = rbZeroPhase->isChecked();
    return texts;
}

// Sets both radio buttons, not just one, so the pair is consistent even before Qt's exclusivity
// acts. It ends with EnableFields so the enabled states match the switches just set.
void ProcessingForm::ShowTexts(const ProcessingTexts& texts) {
    chkMean->setChecked(texts.RemoveMean);
    edtPreEvent->setText(Text(texts.PreEventSeconds));
    chkDetrend->setChecked(texts.Detrend);
    spnDetrend->setValue(texts.DetrendOrder);
    chkTaper->setChecked(texts.Taper);
    edtTaper->setText(Text(texts.TaperPercent));
    chkHighPass->setChecked(texts.HighPass);
    edtLowCut->setText(Text(texts.LowCut));
    chkLowPass->setChecked(texts.LowPass);
    edtHighCut->setText(Text(texts.HighCut));
    spnOrder->setValue(texts.FilterOrder);
    rbZeroPhase->setChecked(texts.ZeroPhase);
    rbCausal->setChecked(!texts.ZeroPhase);
    EnableFields();
}

// Maps a failed field to its edit, so ApplyClick can put the focus where the bad text is.
QLineEdit* ProcessingForm::FieldEdit(ProcessingField field) const {
    switch (field) {
    case ProcessingField::PreEventSeconds:
        return edtPreEvent;
    case ProcessingField::TaperPercent:
        return edtTaper;
    case ProcessingField::LowCut:
        return edtLowCut;
    case ProcessingField::HighCut:
        return edtHighCut;
    }
    // Reached only for a value outside the four enumerators; it falls back to the first field.
    return edtPreEvent;
}

// The filter order and phase controls stay enabled while either filter is on, since both filters
// share them.
void ProcessingForm::EnableFields() {
    edtPreEvent->setEnabled(chkMean->isChecked());
    spnDetrend->setEnabled(chkDetrend->isChecked());
    edtTaper->setEnabled(chkTaper->isChecked());
    edtLowCut->setEnabled(chkHighPass->isChecked());
    edtHighCut->setEnabled(chkLowPass->isChecked());
    const bool filtered = chkHighPass->isChecked() || chkLowPass->isChecked();
    spnOrder->setEnabled(filtered);
    rbZeroPhase->setEnabled(filtered);
    rbCausal->setEnabled(filtered);
}

// Clears the plots and previewRecord's correction first. A refused chain then leaves only the raw
// series to show. A text that is not a number and a chain ApplyProcessing refuses both end up as
// the refusal message. The chain is described only when neither refused.
void ProcessingForm::PreviewClick() {
    Preview->ClearTimeHistoryPlots();
    previewRecord->ClearCorrection();
    const auto read = ReadProcessingTexts(Texts(), decimalSeparator);
    std::string refusal;
    if (const auto* failure = std::get_if<ProcessingTextFailure>(&read)) {
        refusal = failure->Message;
    } else if (std::optional<std::string> message =
                   ApplyProcessing(*previewRecord, gravity, std::get<ProcessingChain>(read))) {
        refusal = *message;
    }
    lblPreview->setText(
        refusal.empty() ? Text("Processed: " + DescribeProcessingChain(
                                                   std::get<ProcessingChain>(read), record.GetDt()))
                        : Text("Not processed: " + refusal));
    // Plots previewRecord whether or not processing succeeded.
    Preview->PlotRecord(*previewRecord);
    // On success, the after curve is the spectrum of the series ApplyProcessing just stored. On
    // refusal it is passed as nullptr, so only the before curve is drawn.
    if (refusal.empty()) {
        const FourierSpectrum processed = ComputeFourierSpectrum(
            previewRecord->GetAccelerationSeries(true), record.GetDt(), gravity);
        Fourier->ShowCurves(RawSpectrum.Frequencies,
                            {&RawSpectrum.Amplitudes, &processed.Amplitudes});
    } else {
        Fourier->ShowCurves(RawSpectrum.Frequencies, {&RawSpectrum.Amplitudes, nullptr});
    }
}

// A text that is not a number raises a warning and focuses its field, and the dialog stays open. A
// refused chain raises a warning too, with ApplyProcessing having left or put back the record's
// corrected series. Only success calls accept.
void ProcessingForm::ApplyClick() {
    const auto read = ReadProcessingTexts(Texts(), decimalSeparator);
    if (const auto* failure = std::get_if<ProcessingTextFailure>(&read)) {
        platform.Warning(Text(failure->Message));
        FieldEdit(failure->Field)->setFocus();
        return;
    }
    if (std::optional<std::string> refusal =
            ApplyProcessing(record, gravity, std::get<ProcessingChain>(read))) {
        platform.Warning(Text(*refusal));
        return;
    }
    accept();
}
