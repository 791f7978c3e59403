/*
 * Builds a modal dialog whose stacked pages follow the kind combo box, fills every field from the
 * shared `choice` through TargetChoiceTexts, and on "OK" gathers every field back into TargetTexts
 * for ReadTargetTexts. A refusal shows a warning and focuses the refused field through FieldEdit,
 * leaving `choice` unchanged. Only a successful read overwrites `choice`, just before accept().
 * "Read from file..." checks the chosen file at once and puts its path in the file field only when
 * it reads.
 */
#include "spectra/TargetSpectrumForm.h"

#include "app/Platform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

#include <variant>

namespace {

QLineEdit* Edit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

// With both auto-default and default off, pressing Enter in an edit presses neither "OK" nor "Read
// from file...", so the dialog only closes from a click.
QPushButton* Button(const QString& caption, const char* name, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

// Zero margins keep each page's rows aligned with the "Target" row of the enclosing form.
QFormLayout* PageLayout(QWidget* page) {
    auto* layout = new QFormLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// Numbers go through UTF-8 with fromStdString; the file path uses the local 8-bit encoding instead
// (see 137, 181, 217).
QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Std(const QLineEdit* edit) {
    return edit->text().toStdString();
}

} // namespace

TargetSpectrumForm::TargetSpectrumForm(TargetChoice& choice, Platform& platform,
                                       char decimalSeparator, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      choice(choice), platform(platform), decimalSeparator(decimalSeparator) {
    setWindowTitle("Target Spectrum");
    setModal(true);

    auto* targetGroup = new QGroupBox("Target (PSA in g against period in s)", this);
    cbbKind = new QComboBox(targetGroup);
    cbbKind->setObjectName("cbbKind");
    // In the order of TargetKind.
    cbbKind->addItems({"None", "From file", "ASCE 7", "Eurocode 8"});
    stkKind = new QStackedWidget(targetGroup);
    stkKind->setObjectName("stkKind");

    auto* nonePage = new QWidget(stkKind);

    auto* filePage = new QWidget(stkKind);
    edtFile = Edit("edtFile", filePage);
    btnReadFile = Button("Read from file...", "btnReadFile", filePage);
    auto* fileLayout = PageLayout(filePage);
    fileLayout->addRow("File", edtFile);
    fileLayout->addRow(QString(), btnReadFile);

    auto* ascePage = new QWidget(stkKind);
    edtSds = Edit("edtSds", ascePage);
    edtSd1 = Edit("edtSd1", ascePage);
    edtTl = Edit("edtTl", ascePage);
    auto* asceLayout = PageLayout(ascePage);
    asceLayout->addRow("S_DS (g)", edtSds);
    asceLayout->addRow("S_D1 (g)", edtSd1);
    asceLayout->addRow("T_L (s)", edtTl);

    auto* ec8Page = new QWidget(stkKind);
    cbbType = new QComboBox(ec8Page);
    cbbType->setObjectName("cbbType");
    cbbType->addItems({"Type 1", "Type 2"});
    cbbGround = new QComboBox(ec8Page);
    cbbGround->setObjectName("cbbGround");
    cbbGround->addItems({"A", "B", "C", "D", "E"});
    edtAg = Edit("edtAg", ec8Page);
    edtImportance = Edit("edtImportance", ec8Page);
    edtDamping = Edit("edtDamping", ec8Page);
    auto* ec8Layout = PageLayout(ec8Page);
    ec8Layout->addRow("Spectrum type", cbbType);
    ec8Layout->addRow("Ground type", cbbGround);
    ec8Layout->addRow("a_g (g)", edtAg);
    ec8Layout->addRow("Importance factor", edtImportance);
    ec8Layout->addRow("Damping (%)", edtDamping);

    // The pages are added in the combo box's item order, so combo index k shows page k; for
    // example, index 2 is the ASCE 7 page.
    stkKind->addWidget(nonePage);
    stkKind->addWidget(filePage);
    stkKind->addWidget(ascePage);
    stkKind->addWidget(ec8Page);
    auto* targetLayout = new QFormLayout(targetGroup);
    targetLayout->addRow("Target", cbbKind);
    targetLayout->addRow(stkKind);

    auto* rangeGroup = new QGroupBox("Period Range of the Scale Factors", this);
    edtFirstPeriod = Edit("edtFirstPeriod", rangeGroup);
    edtLastPeriod = Edit("edtLastPeriod", rangeGroup);
    auto* rangeLayout = new QFormLayout(rangeGroup);
    rangeLayout->addRow("From period (s)", edtFirstPeriod);
    rangeLayout->addRow("To period (s)", edtLastPeriod);

    btnOk = Button("OK", "btnOk", this);
    btnCancel = Button("Cancel", "btnCancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(targetGroup);
    layout->addWidget(rangeGroup);
    layout->addStretch();
    layout->addLayout(buttons);

    // Each change of kind shows the matching page; the other pages keep their texts, and "OK"
    // still reads them.
    connect(cbbKind, &QComboBox::currentIndexChanged, stkKind, &QStackedWidget::setCurrentIndex);
    connect(btnOk, &QPushButton::clicked, this, &TargetSpectrumForm::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TargetSpectrumForm::btnCancelClick);
    connect(btnReadFile, &QPushButton::clicked, this, &TargetSpectrumForm::btnReadFileClick);

    const TargetTexts texts = TargetChoiceTexts(choice, decimalSeparator);
    cbbKind->setCurrentIndex(static_cast<int>(texts.Kind));
    // The page is set directly because the signal does not fire when the index does not change;
    // "None" is already index 0.
    stkKind->setCurrentIndex(static_cast<int>(texts.Kind));
    edtFile->setText(QString::fromLocal8Bit(texts.File));
    edtSds->setText(Text(texts.Sds));
    edtSd1->setText(Text(texts.Sd1));
    edtTl->setText(Text(texts.Tl));
    cbbType->setCurrentIndex(texts.Type - 1);
    cbbGround->setCurrentIndex(texts.Ground - 'A');
    edtAg->setText(Text(texts.Ag));
    edtImportance->setText(Text(texts.Importance));
    edtDamping->setText(Text(texts.Damping));
    edtFirstPeriod->setText(Text(texts.FirstPeriod));
    edtLastPeriod->setText(Text(texts.LastPeriod));
}

// Maps the field that ReadTargetTexts refused to its widget so that the widget can take the focus;
// the return after the switch covers a value outside the enumeration.
QWidget* TargetSpectrumForm::FieldEdit(TargetField field) const {
    switch (field) {
    case TargetField::File:
        return edtFile;
    case TargetField::Sds:
        return edtSds;
    case TargetField::Sd1:
        return edtSd1;
    case TargetField::Tl:
        return edtTl;
    case TargetField::Type:
        return cbbType;
    case TargetField::Ground:
        return cbbGround;
    case TargetField::Ag:
        return edtAg;
    case TargetField::Importance:
        return edtImportance;
    case TargetField::Damping:
        return edtDamping;
    case TargetField::FirstPeriod:
        return edtFirstPeriod;
    case TargetField::LastPeriod:
        return edtLastPeriod;
    }
    return edtFirstPeriod;
}

// Every field is read whatever the kind, and ReadTargetTexts decides which fields matter.
void TargetSpectrumForm::btnOkClick() {
    TargetTexts texts;
    texts.Kind = static_cast<TargetKind>(cbbKind->currentIndex());
    texts.File = edtFile->text().toLocal8Bit().toStdString();
    texts.Sds = Std(edtSds);
    texts.Sd1 = Std(edtSd1);
    texts.Tl = Std(edtTl);
    texts.Type = cbbType->currentIndex() + 1;
    texts.Ground = static_cast<char>('A' + cbbGround->currentIndex());
    texts.Ag = Std(edtAg);
    texts.Importance = Std(edtImportance);
    texts.Damping = Std(edtDamping);
    texts.FirstPeriod = Std(edtFirstPeriod);
    texts.LastPeriod = Std(edtLastPeriod);

    auto outcome = ReadTargetTexts(texts, decimalSeparator);
    // On a refusal the dialog stays open and `choice` keeps its old value.
    if (const auto* failure = std::get_if<TargetFailure>(&outcome)) {
        platform.Warning(QString::fromLocal8Bit(failure->Message));
        FieldEdit(failure->Field)->setFocus();
        return;
    }
    // The outcome is moved out only once it is known to hold a TargetChoice, so std::get cannot
    // throw here.
    choice = std::get<TargetChoice>(std::move(outcome));
    accept();
}

void TargetSpectrumForm::btnCancelClick() {
    reject();
}

void TargetSpectrumForm::btnReadFileClick() {
    // An empty list means no file was chosen, and the field keeps its text.
    const QStringList files = platform.ChooseFiles(QString());
    if (files.isEmpty()) {
        return;
    }
    // Two or more files are refused without reading any of them.
    if (files.size() > 1) {
        platform.Warning("Choose one file of the target spectrum! ");
        return;
    }
    // Checked at once, so that a wrong file is told before "OK".
    const auto read = ReadTargetFile(files.front().toLocal8Bit().toStdString());
    // A string in the result is the refusal message; the field keeps its previous path.
    if (const auto* message = std::get_if<std::string>(&read)) {
        platform.Warning(QString::fromLocal8Bit(*message));
        edtFile->setFocus();
        return;
    }
    // The field is only set once the file reads, so a wrong file never replaces a working path.
    edtFile->setText(files.front());
    edtFile->setFocus();
}
