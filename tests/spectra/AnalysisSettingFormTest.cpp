/*
 * Drives the analysis settings dialog through its real widgets and mouse clicks, and checks both
 * what it shows and what it writes back into the settings object it was built on. Each test opens
 * the dialog on the fixture's own AnalysisSettings and a FakePlatform that records message boxes
 * and file choices, then types into edits found by object name and clicks buttons. The settings
 * change only on "Update" (btn2). "Program Defaults" (btn1), choosing a method and choosing a grid
 * touch only the fields, and Cancel (btn3) hides the dialog. A refused update must raise exactly
 * one warning, focus the offending field and leave the settings as they were.
 */
#include "spectra/AnalysisSettingForm.h"

#include "support/FakePlatform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Exact equality over all thirteen fields, grid fields included. The doubles are compared with ==,
// so a value that passes through the dialog's text must read back as the very same double.
bool SameSettings(const AnalysisSettings& a, const AnalysisSettings& b) {
    return a.Gravity == b.Gravity && a.MinPeriod == b.MinPeriod && a.MaxPeriod == b.MaxPeriod &&
           a.PeriodStep == b.PeriodStep && a.Method == b.Method && a.MaxDtOverT == b.MaxDtOverT &&
           a.NewmarkBeta == b.NewmarkBeta && a.NewmarkGamma == b.NewmarkGamma &&
           a.GridKind == b.GridKind && a.FirstPeriod == b.FirstPeriod &&
           a.LastPeriod == b.LastPeriod && a.PointsPerDecade == b.PointsPerDecade &&
           a.PeriodList == b.PeriodList;
}

// Settings that differ from the defaults in every field.
AnalysisSettings Custom(std::int32_t method) {
    // Only the method and the eight solver, period and gravity values are set. GridKind,
    // FirstPeriod, LastPeriod, PointsPerDecade and PeriodList keep a default AnalysisSettings'
    // values, so every test built on Custom starts from the linear grid.
    AnalysisSettings settings;
    settings.Gravity = 981.5;
    settings.MinPeriod = 0.05;
    settings.MaxPeriod = 10;
    settings.PeriodStep = 0.01;
    settings.Method = method;
    settings.MaxDtOverT = 0.1;
    // 1/6 has no short decimal form; the dialog shows it rounded to 15 significant digits as
    // 0.166666666666667, which the tests compare against.
    settings.NewmarkBeta = 1.0 / 6.0;
    settings.NewmarkGamma = 0.6;
    return settings;
}

class AnalysisSettingFormTest : public ::testing::Test {
protected:
    // Declared before dialog, so the dialog is destroyed before the platform and settings it was
    // built on.
    FakePlatform platform;
    // The object the dialog writes into; the tests read it after clicks to see what was stored.
    AnalysisSettings settings;
    std::unique_ptr<TForm3> dialog;

    // Copies stored into the fixture's settings before building the dialog on them. Assigning a
    // new dialog destroys the previous one, so a test may reopen as often as it likes. The ASSERT
    // only ends Open, not the calling test.
    void Open(const AnalysisSettings& stored, char decimalSeparator = '.') {
        settings = stored;
        dialog = std::make_unique<TForm3>(settings, platform, decimalSeparator);
        dialog->show();
        dialog->activateWindow();
        // Waits for the window to become active before any typing, clicking or focus check.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }

    // EXPECT rather than ASSERT so the helper can still return the pointer; the name goes into the
    // failure message.
    QLineEdit* Edit(const char* name) {
        auto* edit = dialog->findChild<QLineEdit*>(name);
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    QRadioButton* Radio(const char* name) { return dialog->findChild<QRadioButton*>(name); }
    void Click(const char* name) {
        QAbstractButton* button = dialog->findChild<QAbstractButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        // On the indicator: a radio button answers only on its indicator and text.
        const QPoint where = qobject_cast<QRadioButton*>(button) != nullptr
                                 ? QPoint(6, button->height() / 2)
                                 : button->rect().center();
        // The point is in the button's own coordinates: x = 6 at mid-height for a radio button,
        // the centre for any other button.
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, where);
    }

    // The seven texts in the order of the form: min, max, step, dt/T, beta, gamma, g.
    std::vector<QString> Texts() {
        // edt6 holds beta and edt5 holds gamma, so the names run out of order here.
        return {Edit("edt1")->text(), Edit("edt2")->text(), Edit("edt3")->text(),
                Edit("edt4")->text(), Edit("edt6")->text(), Edit("edt5")->text(),
                Edit("edt7")->text()};
    }
    // The beta and gamma edits must be enabled and disabled together. The helper returns beta's
    // state and records a failure if gamma's state differs.
    bool NewmarkFieldsEnabled() {
        const bool beta = Edit("edt6")->isEnabled();
        EXPECT_EQ(Edit("edt5")->isEnabled(), beta);
        return beta;
    }
};

// Equal minimum and maximum sizes make the dialog fixed. The radio text is compared with its
// trailing blank.
TEST_F(AnalysisSettingFormTest, IsAFixedDialogWithOnlyACloseBox) {
    Open(AnalysisSettings{});
    EXPECT_EQ(dialog->windowTitle(), "Analysis Settings");
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowMinMaxButtonsHint));
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(Radio("rb2")->text(), "Newmark's Method ");
}

// Three openings: the defaults; Custom(1), where method 1 checks rb2 and 1/6 is shown to 15
// digits; and Custom(0) with ',' as separator, where every shown decimal uses ','. Under method 0
// the Newmark edits are disabled but still show the stored values.
TEST_F(AnalysisSettingFormTest, OpensWithTheStoredSettings) {
    Open(AnalysisSettings{});
    EXPECT_EQ(Texts(), (std::vector<QString>{"0.02", "6", "0.02", "0.02", "0.25", "0.5", "980"}));
    EXPECT_TRUE(Radio("rb1")->isChecked());
    EXPECT_FALSE(NewmarkFieldsEnabled());

    Open(Custom(1));
    EXPECT_EQ(Texts(), (std::vector<QString>{"0.05", "10", "0.01", "0.1", "0.166666666666667",
                                             "0.6", "981.5"}));
    EXPECT_TRUE(Radio("rb2")->isChecked());
    EXPECT_TRUE(NewmarkFieldsEnabled());

    Open(Custom(0), ',');
    EXPECT_EQ(Texts(), (std::vector<QString>{"0,05", "10", "0,01", "0,1", "0,166666666666667",
                                             "0,6", "981,5"}));
    EXPECT_FALSE(NewmarkFieldsEnabled());
}

// Choosing rb1 discards what was typed into beta and gamma and shows the stored values again.
// Choosing rb2 afterwards keeps them. Since no Update happened, settings stay Custom(0).
TEST_F(AnalysisSettingFormTest, ChoosingAMethodEnablesOrResetsBetaAndGamma) {
    Open(Custom(0));
    Click("rb2");
    EXPECT_TRUE(NewmarkFieldsEnabled());
    Edit("edt6")->setText("0.3");
    Edit("edt5")->setText("0.7");

    Click("rb1");
    EXPECT_FALSE(NewmarkFieldsEnabled());
    EXPECT_EQ(Edit("edt6")->text(), "0.166666666666667");
    EXPECT_EQ(Edit("edt5")->text(), "0.6");

    Click("rb2");
    EXPECT_TRUE(NewmarkFieldsEnabled());
    EXPECT_EQ(Edit("edt6")->text(), "0.166666666666667");
    EXPECT_EQ(Edit("edt5")->text(), "0.6");
    EXPECT_TRUE(SameSettings(settings, Custom(0)));
}

TEST_F(AnalysisSettingFormTest, ProgramDefaultsChangeOnlyTheFields) {
    Open(Custom(1));
    Edit("edt6")->setText("0.4");

    // btn1 resets all seven texts and the method radio to the program defaults, but it stores
    // nothing.
    Click("btn1");
    EXPECT_EQ(Texts(), (std::vector<QString>{"0.02", "6", "0.02", "0.02", "0.25", "0.5", "980"}));
    EXPECT_TRUE(Radio("rb1")->isChecked());
    EXPECT_FALSE(NewmarkFieldsEnabled());

    Click("btn3");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(SameSettings(settings, Custom(1)));
    // No message box or file choice was recorded for either click.
    EXPECT_TRUE(platform.calls.empty());

    // Followed by "Update", they become the settings (the stored beta and gamma
    // stay, since the piecewise exact method is chosen).
    Open(Custom(1));
    Click("btn1");
    // After btn1, rb1 is checked, so Update does not read the beta and gamma texts and keeps
    // Custom(1)'s stored pair. Every other field becomes its default.
    Click("btn2");
    AnalysisSettings expected;
    expected.NewmarkBeta = Custom(1).NewmarkBeta;
    expected.NewmarkGamma = Custom(1).NewmarkGamma;
    EXPECT_TRUE(SameSettings(settings, expected));
}

// One case of an update that must be refused. With newmark set, the test opens on Custom(1), so
// the beta and gamma edits are enabled and read.
struct RefusedUpdate {
    const char* field;   // edit typed into
    const char* text;    // its text
    bool newmark;        // method chosen
    const char* message; // the exact warning
};

class RefusedUpdateTest : public AnalysisSettingFormTest,
                          public ::testing::WithParamInterface<RefusedUpdate> {};

// The range edits are first set to the valid 1, 6 and 0.5, so that only the case's own text can
// fail. That text then overwrites one of them. For example, edt3 = 5.5 exceeds 6 − 1 = 5, and edt2
// = 1 equals the minimum. "0,5" is refused because the separator is '.'.
TEST_P(RefusedUpdateTest, WarnsFocusesTheFieldAndStoresNothing) {
    const RefusedUpdate& c = GetParam();
    Open(Custom(c.newmark ? 1 : 0));
    Edit("edt1")->setText("1");
    Edit("edt2")->setText("6");
    Edit("edt3")->setText("0.5");
    Edit(c.field)->setText(QString::fromUtf8(c.text));

    Click("btn2");

    ASSERT_EQ(platform.Boxes().size(), 1u);
    EXPECT_EQ(platform.Boxes()[0].kind, "Warning");
    EXPECT_EQ(platform.Boxes()[0].text, QString::fromUtf8(c.message));
    // Focus must be on the refused field itself.
    EXPECT_EQ(dialog->focusWidget(), Edit(c.field));
    EXPECT_TRUE(SameSettings(settings, Custom(c.newmark ? 1 : 0)));
    EXPECT_TRUE(dialog->isVisible());
    // The refused text stays in the field as typed.
    EXPECT_EQ(Edit(c.field)->text(), QString::fromUtf8(c.text));
}

// One refusal for each field, so that every field's focus is seen.
INSTANTIATE_TEST_SUITE_P(
    EachField, RefusedUpdateTest,
    ::testing::Values(
        RefusedUpdate{"edt1", "abc", false, "\"abc\" is not a valid floating number!"},
        RefusedUpdate{"edt2", "1", false, "Max. Period must be greater than Min. Period! "},
        RefusedUpdate{"edt3", "5.5", false,
                      "periodstep must be less than [Max. Period - Min. Period] ! "},
        RefusedUpdate{"edt4", "0", false, "Maximum dt/T  must be greater than zero! "},
        RefusedUpdate{"edt6", "b", true, "\"b\" is not a valid floating number!"},
        RefusedUpdate{"edt5", "0,5", true, "\"0,5\" is not a valid floating number!"},
        RefusedUpdate{"edt7", "-980", true,
                      "Gravitational acceleration must be greater than zero! "}));

// A step of 5 equals 6 − 1 and is accepted, because only a larger step is refused. Beta 0 and
// gamma −0.5 pass because they have no range check. The update leaves the dialog open.
TEST_F(AnalysisSettingFormTest, UpdateStoresEverythingAndStaysOpen) {
    Open(AnalysisSettings{});
    Edit("edt1")->setText("1");
    Edit("edt2")->setText("6");
    Edit("edt3")->setText("5"); // exactly the difference
    Click("rb2");
    Edit("edt4")->setText("0.05");
    Edit("edt6")->setText("0"); // beta and gamma carry no range test
    Edit("edt5")->setText("-0.5");
    Edit("edt7")->setText("1000");

    Click("btn2");

    EXPECT_TRUE(platform.calls.empty());
    EXPECT_TRUE(dialog->isVisible());
    // The grid fields stay at their defaults, since the dialog was opened on AnalysisSettings{}.
    AnalysisSettings expected;
    expected.MinPeriod = 1;
    expected.MaxPeriod = 6;
    expected.PeriodStep = 5;
    expected.Method = 1;
    expected.MaxDtOverT = 0.05;
    expected.NewmarkBeta = 0;
    expected.NewmarkGamma = -0.5;
    expected.Gravity = 1000;
    EXPECT_TRUE(SameSettings(settings, expected));

    // Choosing the piecewise exact method now shows the newly stored beta and gamma.
    Click("rb1");
    // The reset takes the settings as stored at that moment, so it shows the values just updated.
    EXPECT_EQ(Edit("edt6")->text(), "0");
    EXPECT_EQ(Edit("edt5")->text(), "-0.5");

    // Cancel does not undo an update.
    Click("btn3");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(SameSettings(settings, expected));
}

// With rb1 checked, nonsense in the beta and gamma edits is never read. The update succeeds and
// only Method changes from Custom(1)'s 1 to 0, which makes the result equal Custom(0).
TEST_F(AnalysisSettingFormTest, WithThePiecewiseExactMethodBetaAndGammaAreNotRead) {
    Open(Custom(1));
    Edit("edt6")->setText("beta?");
    Edit("edt5")->setText("gamma?");
    Click("rb1");                   // resets them to the stored values ...
    // setText works on a disabled QLineEdit, so the test can plant text no user could type.
    Edit("edt6")->setText("beta?"); // ... so type into the disabled fields again
    Edit("edt5")->setText("gamma?");

    Click("btn2");

    EXPECT_TRUE(platform.calls.empty());
    AnalysisSettings expected = Custom(0);
    EXPECT_TRUE(SameSettings(settings, expected));
}

// ---- the period grid ----

class PeriodGridFormTest : public AnalysisSettingFormTest {
protected:
    QComboBox* Grid() { return dialog->findChild<QComboBox*>("cbbGrid"); }
    QPlainTextEdit* List() { return dialog->findChild<QPlainTextEdit*>("memPeriods"); }
    // Index 0 is the linear page, 1 the logarithmic page and 2 the list page.
    int Page() { return dialog->findChild<QStackedWidget*>("stkGrid")->currentIndex(); }
    void Choose(const char* kind) {
        // QComboBox::findText returns −1 for an unknown text, and setCurrentIndex(−1) clears the
        // selection, so the ASSERT catches a misspelled kind.
        Grid()->setCurrentIndex(Grid()->findText(kind));
        ASSERT_EQ(Grid()->currentText(), kind);
    }
    // A file in a folder of this test's own, removed afterwards.
    QString File(const std::string& name, const std::string& text) {
        // The folder is made on first use and named by process id, so separate test processes do
        // not share files.
        if (folder.empty()) {
            folder = std::filesystem::temp_directory_path() /
                     ("vorsen-settings-" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder);
        }
        const std::filesystem::path path = folder / name;
        // Written in binary mode, so "\r\n" reaches the file as typed. The temporary stream is
        // flushed and closed at the end of this statement, before the dialog reads the file.
        std::ofstream(path, std::ios::binary) << text;
        return QString::fromStdString(path.string());
    }
    void TearDown() override {
        // The folder is removed with everything in it, and only if File was ever called.
        if (!folder.empty()) {
            std::filesystem::remove_all(folder);
        }
    }
    std::filesystem::path folder;
};

// The three kinds appear in this order with Linear chosen. The hidden grids' fields already hold
// their defaults: 0.01, 10, 10 and an empty list.
TEST_F(PeriodGridFormTest, LinearIsTheDefaultAndEachGridShowsItsOwnFields) {
    Open(AnalysisSettings{});
    ASSERT_NE(Grid(), nullptr);
    EXPECT_EQ(Grid()->count(), 3);
    EXPECT_EQ(Grid()->itemText(0), "Linear");
    EXPECT_EQ(Grid()->itemText(1), "Logarithmic");
    EXPECT_EQ(Grid()->itemText(2), "List");
    EXPECT_EQ(Grid()->currentText(), "Linear");
    EXPECT_EQ(Page(), 0);
    EXPECT_TRUE(Edit("edt1")->isVisible());
    EXPECT_FALSE(Edit("edtFirstPeriod")->isVisible());
    EXPECT_EQ(Edit("edtFirstPeriod")->text(), "0.01");
    EXPECT_EQ(Edit("edtLastPeriod")->text(), "10");
    EXPECT_EQ(Edit("edtPointsPerDecade")->text(), "10");
    EXPECT_EQ(List()->toPlainText(), "");

    Choose("Logarithmic");
    EXPECT_EQ(Page(), 1);
    EXPECT_TRUE(Edit("edtFirstPeriod")->isVisible());
    EXPECT_FALSE(Edit("edt1")->isVisible());
    Choose("List");
    EXPECT_EQ(Page(), 2);
    EXPECT_TRUE(List()->isVisible());
    EXPECT_TRUE(dialog->findChild<QPushButton*>("btnReadPeriods")->isVisible());
    // Choosing is not updating.
    EXPECT_TRUE(SameSettings(settings, AnalysisSettings{}));
}

TEST_F(PeriodGridFormTest, UpdateStoresTheChosenGridAndKeepsTheOthers) {
    Open(Custom(0));
    Choose("Logarithmic");
    Edit("edt1")->setText("not read");
    Edit("edtFirstPeriod")->setText("0.05");
    Edit("edtLastPeriod")->setText("5");
    Edit("edtPointsPerDecade")->setText("20");
    Click("btn2");
    EXPECT_TRUE(platform.calls.empty());
    AnalysisSettings expected = Custom(0);
    expected.GridKind = PeriodGridKind::Logarithmic;
    expected.FirstPeriod = 0.05;
    expected.LastPeriod = 5;
    expected.PointsPerDecade = 20;
    EXPECT_TRUE(SameSettings(settings, expected));

    Choose("List");
    List()->setPlainText("2\n0.5 1;\n");
    Click("btn2");
    EXPECT_TRUE(platform.calls.empty());
    expected.GridKind = PeriodGridKind::List;
    expected.PeriodList = {0.5, 1, 2};
    EXPECT_TRUE(SameSettings(settings, expected));

    // Opened again: the list grid, one period a line in the user's separator.
    Open(settings, ',');
    EXPECT_EQ(Grid()->currentText(), "List");
    EXPECT_EQ(Page(), 2);
    // Each period is shown on its own line with a trailing line end, written with ','.
    EXPECT_EQ(List()->toPlainText(), "0,5\n1\n2\n");
    EXPECT_EQ(Edit("edtFirstPeriod")->text(), "0,05");

    // "Program Defaults" brings the linear grid back, in the fields only.
    Click("btn1");
    // Only the fields change: the combo goes back to Linear and the list is emptied, while
    // settings.GridKind stays List.
    EXPECT_EQ(Grid()->currentText(), "Linear");
    EXPECT_EQ(List()->toPlainText(), "");
    EXPECT_EQ(Edit("edtFirstPeriod")->text(), "0.01");
    EXPECT_EQ(settings.GridKind, PeriodGridKind::List);
}

// One refused grid update. The field may be a QLineEdit or the QPlainTextEdit holding the list.
struct RefusedGrid {
    const char* kind;    // grid chosen
    const char* field;   // field typed into
    const char* text;    // its text
    const char* message; // the exact warning
};

class RefusedGridTest : public PeriodGridFormTest,
                        public ::testing::WithParamInterface<RefusedGrid> {};

TEST_P(RefusedGridTest, WarnsFocusesTheFieldAndStoresNothing) {
    const RefusedGrid& c = GetParam();
    Open(Custom(0));
    Choose(c.kind);
    QWidget* field = dialog->findChild<QWidget*>(c.field);
    ASSERT_NE(field, nullptr);
    // qobject_cast returns null for the other widget type, so the plain text branch is taken only
    // for the list.
    if (auto* list = qobject_cast<QPlainTextEdit*>(field)) {
        list->setPlainText(c.text);
    } else {
        qobject_cast<QLineEdit*>(field)->setText(c.text);
    }

    Click("btn2");

    ASSERT_EQ(platform.Boxes().size(), 1u);
    EXPECT_EQ(platform.Boxes()[0].kind, "Warning");
    EXPECT_EQ(platform.Boxes()[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(dialog->focusWidget(), field);
    EXPECT_TRUE(SameSettings(settings, Custom(0)));
}

INSTANTIATE_TEST_SUITE_P(
    EachField, RefusedGridTest,
    ::testing::Values(
        RefusedGrid{"Logarithmic", "edtFirstPeriod", "0",
                    "First Period must be greater than zero! "},
        RefusedGrid{"Logarithmic", "edtLastPeriod", "0.001",
                    "Last Period must be greater than First Period! "},
        RefusedGrid{"Logarithmic", "edtPointsPerDecade", "1001",
                    "Points per Decade must be a whole number from 1 to 1000! "},
        RefusedGrid{"List", "memPeriods", "0.1\n0.2x", "\"0.2x\" is not a valid floating number!"},
        RefusedGrid{"List", "memPeriods", "0.1 -1",
                    "Period \"-1\" of the list must be greater than zero! "},
        RefusedGrid{"List", "memPeriods", "", "List of Periods must hold at least one period! "}));

// The dialog uses ',' as its separator, while the file below is written with '.'; the list text
// "9" is a marker that shows whether a read replaced the list.
TEST_F(PeriodGridFormTest, ReadFromFileFillsTheListThatUpdateStores) {
    Open(AnalysisSettings{}, ',');
    Choose("List");
    List()->setPlainText("9");

    // Cancelled: nothing changes.
    Click("btnReadPeriods");
    // One file choice was asked for and no answer was queued, so the list keeps its "9".
    EXPECT_EQ(platform.Texts("ChooseFiles").size(), 1u);
    EXPECT_EQ(List()->toPlainText(), "9");

    // A bad value: the warning names the file and the value; the list stays.
    platform.fileAnswers.push_back({File("bad.txt", "0.1\n0.2\nabc\n")});
    Click("btnReadPeriods");
    EXPECT_EQ(platform.Texts("Warning"),
              (std::vector<QString>{"bad.txt: \"abc\" is not a valid floating number!"}));
    EXPECT_EQ(List()->toPlainText(), "9");

    // Two files chosen: one is asked for.
    platform.calls.clear();
    platform.fileAnswers.push_back({File("a.txt", "1"), File("b.txt", "2")});
    Click("btnReadPeriods");
    EXPECT_EQ(platform.Texts("Warning"), (std::vector<QString>{"Choose one file of periods! "}));

    // Periods in rows with '.', shown one a line with the user's ','.
    platform.calls.clear();
    // The file is read with '.' as its decimal point even though the user's separator is ','. That
    // frees ',' to separate periods alongside blanks and CRLF line ends. The four values are shown
    // sorted and rewritten with ','.
    platform.fileAnswers.push_back({File("periods.txt", "0.5, 0.1\r\n2 1.25\r\n")});
    Click("btnReadPeriods");
    EXPECT_TRUE(platform.Boxes().empty());
    EXPECT_EQ(List()->toPlainText(), "0,1\n0,5\n1,25\n2\n");
    EXPECT_TRUE(SameSettings(settings, AnalysisSettings{})); // not before "Update"
    // Update reads the shown list with ',' as the decimal separator, so "0,1" becomes 0.1 and ','
    // no longer separates periods.
    Click("btn2");
    EXPECT_TRUE(platform.Boxes().empty());
    EXPECT_EQ(settings.GridKind, PeriodGridKind::List);
    EXPECT_EQ(settings.PeriodList, (std::vector<double>{0.1, 0.5, 1.25, 2}));
}

} // namespace
