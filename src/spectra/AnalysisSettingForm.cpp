/*
 * Builds the modal "Analysis Settings" dialog and moves values between its fields and the
 * AnalysisSettings it edits by reference. The constructor lays out the period, method and gravity
 * groups and the button row, wires the radio buttons, buttons and grid selector, then fills the
 * fields from SettingsToTexts. "Update" gathers every field into a SettingsTexts and hands it to
 * UpdateAnalysisSettings. On success the result replaces the shared settings; on failure the
 * dialog warns and focuses the field the failure names. The Newmark fields follow the chosen
 * method, and a period list read from a file only changes the text until "Update".
 */
#include "spectra/AnalysisSettingForm.h"

#include "app/Platform.h"
#include "import/PeriodFile.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

#include <variant>

namespace {

// The edit is owned by parent, so Qt deletes it with that widget; its object name is the member's
// name.
QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// Enter in a field must not press "Program Defaults" and wipe what was typed.
QPushButton* PlainButton(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Field captions share one width so that the fields of all groups line up.
QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setMinimumWidth(110);
    return label;
}

// QString::fromStdString reads the bytes as UTF-8.
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

// The window flags give a title bar, system menu and close box but no minimize or maximize
// buttons. settings and platform are held by reference, so both must outlive the dialog.
TForm3::TForm3(AnalysisSettings& settings, Platform& platform, char decimalSeparator,
               QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      settings(settings), platform(platform), decimalSeparator(decimalSeparator) {
    setWindowTitle("Analysis Settings");
    setModal(true);
    setFixedSize(340, 490);

    auto* periodGroup = new QGroupBox("Period Range and Step (for Response Spectra)", this);
    cbbGrid = new QComboBox(periodGroup);
    cbbGrid->setObjectName("cbbGrid");
    // In the order of PeriodGridKind.
    cbbGrid->addItems({"Linear", "Logarithmic", "List"});
    // The pages are added in the same order as the combo items, and currentIndexChanged drives
    // setCurrentIndex, so page i always belongs to item i.
    stkGrid = new QStackedWidget(periodGroup);
    stkGrid->setObjectName("stkGrid");

    auto* linearPage = new QWidget(stkGrid);
    edt1 = Edit("edt1", linearPage);
    edt2 = Edit("edt2", linearPage);
    edt3 = Edit("edt3", linearPage);
    auto* linearLayout = new QFormLayout(linearPage);
    linearLayout->setContentsMargins(0, 0, 0, 0);
    linearLayout->addRow(Caption("Min. Period (s)", linearPage), edt1);
    linearLayout->addRow(Caption("Max. Period (s)", linearPage), edt2);
    linearLayout->addRow(Caption("Period Step  (s)", linearPage), edt3);

    auto* logPage = new QWidget(stkGrid);
    edtFirstPeriod = Edit("edtFirstPeriod", logPage);
    edtLastPeriod = Edit("edtLastPeriod", logPage);
    edtPointsPerDecade = Edit("edtPointsPerDecade", logPage);
    auto* logLayout = new QFormLayout(logPage);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addRow(Caption("First Period (s)", logPage), edtFirstPeriod);
    logLayout->addRow(Caption("Last Period (s)", logPage), edtLastPeriod);
    logLayout->addRow(Caption("Points per Decade", logPage), edtPointsPerDecade);

    auto* listPage = new QWidget(stkGrid);
    memPeriods = new QPlainTextEdit(listPage);
    memPeriods->setObjectName("memPeriods");
    // Tab moves to the next widget instead of typing a tab into the list.
    memPeriods->setTabChangesFocus(true);
    btnReadPeriods = PlainButton("Read from file...", "btnReadPeriods", listPage);
    auto* listLayout = new QFormLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addRow(Caption("Periods (s)", listPage), memPeriods);
    // The empty label puts the button under the field column rather than under the captions.
    listLayout->addRow(QString(), btnReadPeriods);

    stkGrid->addWidget(linearPage);
    stkGrid->addWidget(logPage);
    stkGrid->addWidget(listPage);
    // Every page as high as the list's, so that the dialog keeps its size.
    stkGrid->setFixedHeight(104);
    auto* periodLayout = new QFormLayout(periodGroup);
    periodLayout->addRow(Caption("Period Grid", periodGroup), cbbGrid);
    periodLayout->addRow(stkGrid);

    auto* methodGroup = new QGroupBox("Numerical Method Parameters", this);
    rb1 = new QRadioButton("Piecewise Exact Method", methodGroup);
    rb1->setObjectName("rb1");
    rb2 = new QRadioButton("Newmark's Method ", methodGroup);
    rb2->setObjectName("rb2");
    auto* methodChoice = new QButtonGroup(this);
    methodChoice->addButton(rb1);
    methodChoice->addButton(rb2);
    // The names do not follow the caption order: edt6 is Beta and edt5 is Gamma, and FieldEdit,
    // the filling code and btn2Click all rely on this pairing.
    edt4 = Edit("edt4", methodGroup);
    edt6 = Edit("edt6", methodGroup);
    edt5 = Edit("edt5", methodGroup);
    auto* methods = new QVBoxLayout;
    methods->setSpacing(2);
    methods->addWidget(rb1);
    methods->addWidget(rb2);
    auto* methodLayout = new QFormLayout(methodGroup);
    methodLayout->addRow(new QLabel("Type of Method", methodGroup));
    methodLayout->addRow(methods);
    methodLayout->addRow(Caption("Maximum dt/T", methodGroup), edt4);
    methodLayout->addRow(Caption("Beta", methodGroup), edt6);
    methodLayout->addRow(Caption("Gamma", methodGroup), edt5);

    auto* gravityGroup = new QGroupBox("Gravitational Acceleration", this);
    edt7 = Edit("edt7", gravityGroup);
    auto* gravityLayout = new QFormLayout(gravityGroup);
    gravityLayout->addRow(Caption("g (cm/s2)", gravityGroup), edt7);

    btn1 = PlainButton("Program Defaults", "btn1", this);
    btn2 = PlainButton("Update", "btn2", this);
    btn3 = PlainButton("Cancel", "btn3", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btn1);
    buttons->addStretch();
    buttons->addWidget(btn2);
    buttons->addWidget(btn3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(periodGroup);
    layout->addWidget(methodGroup);
    layout->addWidget(gravityGroup);
    layout->addStretch();
    layout->addLayout(buttons);

    // As created: the piecewise exact method, the Newmark fields disabled.
    rb1->setChecked(true);
    edt6->setEnabled(false);
    edt5->setEnabled(false);

    // A method is "clicked" whenever it becomes the chosen one, by the user or
    // by the dialog itself (filling, "Program Defaults").
    connect(rb1, &QRadioButton::toggled, this, [this](bool checked) {
        // toggled fires for the button that loses the check as well as for the one that gains it;
        // only the one that gains it acts, so one handler runs per change. These connections come
        // after rb1->setChecked(true) above, so that first check never calls rb1Click, while
        // rb2->setChecked(true) during filling does call rb2Click.
        if (checked) {
            rb1Click();
        }
    });
    connect(rb2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) {
            rb2Click();
        }
    });
    connect(btn1, &QPushButton::clicked, this, &TForm3::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TForm3::btn2Click);
    connect(btn3, &QPushButton::clicked, this, &TForm3::btn3Click);
    connect(btnReadPeriods, &QPushButton::clicked, this, &TForm3::btnReadPeriodsClick);
    // The stack starts on its first page, so filling with the Linear grid (index 0, no signal)
    // still shows the right page.
    connect(cbbGrid, &QComboBox::currentIndexChanged, stkGrid, &QStackedWidget::setCurrentIndex);

    // Fill from the current settings.
    const SettingsTexts current = SettingsToTexts(settings, decimalSeparator);
    // The grid comes first; checking rb2 then enables Beta and Gamma through rb2Click, and their
    // texts are set afterwards.
    ShowGridTexts(current);
    if (current.Method == SolverMethod::Newmark) {
        rb2->setChecked(true);
    }
    edt4->setText(Text(current.MaxDtOverT));
    edt6->setText(Text(current.Beta));
    edt5->setText(Text(current.Gamma));
    edt7->setText(Text(current.Gravity));
}

void TForm3::ShowGridTexts(const SettingsTexts& texts) {
    // The combo index is the PeriodGridKind value. All three pages are filled whatever the kind,
    // so switching the grid shows the stored values of the other grids.
    cbbGrid->setCurrentIndex(static_cast<int>(texts.GridKind));
    edt1->setText(Text(texts.MinPeriod));
    edt2->setText(Text(texts.MaxPeriod));
    edt3->setText(Text(texts.PeriodStep));
    edtFirstPeriod->setText(Text(texts.FirstPeriod));
    edtLastPeriod->setText(Text(texts.LastPeriod));
    edtPointsPerDecade->setText(Text(texts.PointsPerDecade));
    memPeriods->setPlainText(Text(texts.PeriodList));
}

// Maps the field a failure names to the widget that takes focus. The final return is reached only
// for a value outside the listed enumerators.
QWidget* TForm3::FieldEdit(SettingsField field) const {
    switch (field) {
    case SettingsField::MinPeriod:
        return edt1;
    case SettingsField::MaxPeriod:
        return edt2;
    case SettingsField::PeriodStep:
        return edt3;
    case SettingsField::FirstPeriod:
        return edtFirstPeriod;
    case SettingsField::LastPeriod:
        return edtLastPeriod;
    case SettingsField::PointsPerDecade:
        return edtPointsPerDecade;
    case SettingsField::PeriodList:
        return memPeriods;
    case SettingsField::MaxDtOverT:
        return edt4;
    case SettingsField::Beta:
        return edt6;
    case SettingsField::Gamma:
        return edt5;
    case SettingsField::Gravity:
        return edt7;
    }
    return edt1;
}

// Only the fields change; settings stays as it was until "Update". If rb2 was checked,
// rb1->setChecked fires rb1Click, which puts the stored Beta and Gamma back. The default texts are
// therefore written after the check, or the stored values would remain.
void TForm3::btn1Click() {
    const SettingsTexts defaults = DefaultSettingsTexts();
    ShowGridTexts(defaults);
    rb1->setChecked(true);
    edt6->setEnabled(false);
    edt5->setEnabled(false);
    edt4->setText(Text(defaults.MaxDtOverT));
    edt6->setText(Text(defaults.Beta));
    edt5->setText(Text(defaults.Gamma));
    edt7->setText(Text(defaults.Gravity));
}

// Every field is read, including those of the grids not chosen and the disabled Beta and Gamma.
// UpdateAnalysisSettings reads only those that apply.
void TForm3::btn2Click() {
    SettingsTexts texts;
    texts.GridKind = static_cast<PeriodGridKind>(cbbGrid->currentIndex());
    texts.MinPeriod = edt1->text().toStdString();
    texts.MaxPeriod = edt2->text().toStdString();
    texts.PeriodStep = edt3->text().toStdString();
    texts.FirstPeriod = edtFirstPeriod->text().toStdString();
    texts.LastPeriod = edtLastPeriod->text().toStdString();
    texts.PointsPerDecade = edtPointsPerDecade->text().toStdString();
    texts.PeriodList = memPeriods->toPlainText().toStdString();
    texts.Method = rb1->isChecked() ? SolverMethod::PiecewiseExact : SolverMethod::Newmark;
    texts.MaxDtOverT = edt4->text().toStdString();
    texts.Beta = edt6->text().toStdString();
    texts.Gamma = edt5->text().toStdString();
    texts.Gravity = edt7->text().toStdString();

    // On failure settings is not touched. On success the whole struct is replaced, and the dialog
    // stays open.
    const auto outcome = UpdateAnalysisSettings(settings, texts, decimalSeparator);
    if (const auto* failure = std::get_if<SettingsFailure>(&outcome)) {
        platform.Warning(Text(failure->Message));
        FieldEdit(failure->Field)->setFocus();
        return;
    }
    settings = std::get<AnalysisSettings>(outcome);
}

// Closes the dialog; settings written by an earlier "Update" remain.
void TForm3::btn3Click() {
    reject();
}

// Discards any Beta and Gamma typed since the last update and shows the stored ones. With the
// piecewise exact method UpdateAnalysisSettings keeps the current values anyway.
void TForm3::rb1Click() {
    const SettingsTexts stored = SettingsToTexts(settings, decimalSeparator);
    edt6->setText(Text(stored.Beta));
    edt5->setText(Text(stored.Gamma));
    edt6->setEnabled(false);
    edt5->setEnabled(false);
}

void TForm3::rb2Click() {
    edt6->setEnabled(true);
    edt5->setEnabled(true);
}

// An empty list means no file was chosen, and nothing happens. More than one file is refused, and
// the list is left as it was.
void TForm3::btnReadPeriodsClick() {
    const QStringList files = platform.ChooseFiles(QString());
    if (files.isEmpty()) {
        return;
    }
    if (files.size() > 1) {
        platform.Warning("Choose one file of periods! ");
        return;
    }
    // The path goes through the local 8-bit encoding, and the message comes back through
    // fromLocal8Bit.
    const auto read = ReadPeriodFile(files.front().toLocal8Bit().toStdString());
    if (const auto* message = std::get_if<std::string>(&read)) {
        platform.Warning(QString::fromLocal8Bit(*message));
        memPeriods->setFocus();
        return;
    }
    // Shown as the dialog shows numbers; "Update" makes them the grid.
    memPeriods->setPlainText(
        Text(PeriodListText(std::get<std::vector<double>>(read), decimalSeparator)));
    memPeriods->setFocus();
}
