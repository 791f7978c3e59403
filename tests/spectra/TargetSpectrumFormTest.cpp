/*
 * Drives the target-spectrum dialog through widgets it finds by object name. FakePlatform records
 * each message box and hands out queued file-chooser answers. Each test fills a TargetChoice,
 * opens the dialog on it, edits fields or combos and clicks buttons. It then checks the choice
 * written back, the boxes raised, the focused field and whether the dialog stayed open. Test files
 * live in a folder per process, made in SetUp and removed in TearDown after the dialog is gone.
 */
#include "spectra/TargetSpectrumForm.h"

#include "support/FakePlatform.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TargetSpectrumFormTest : public ::testing::Test {
protected:
    // Boxes() collects across the whole test, including reopened dialogs, so later checks count on
    // from earlier ones.
    FakePlatform platform;
    // On an accepted OK the dialog writes its result here. Cancel and refused input leave it as it
    // was, and reopening the dialog starts from it.
    TargetChoice choice;
    std::unique_ptr<TargetSpectrumForm> dialog;
    fs::path folder;

    void SetUp() override {
        // The process id in the folder name keeps test processes that run at the same time out of
        // each other's files.
        folder = fs::temp_directory_path() / ("vorsen-target-form-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // The dialog is destroyed before its folder is removed, and reset also gives the next test
        // no leftover window.
        dialog.reset();
        fs::remove_all(folder);
    }

    QString Write(const std::string& name, const std::string& bytes) const {
        const std::string path = (folder / name).string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before its path is handed to the dialog.
        std::ofstream(path, std::ios::binary) << bytes;
        return QString::fromStdString(path);
    }

    // Replaces any earlier dialog. decimalSeparator decides how numbers are shown, as in "0,25".
    // The wait for activation lets focus checks and simulated clicks act on a live active window.
    void Open(char decimalSeparator = '.') {
        dialog = std::make_unique<TargetSpectrumForm>(choice, platform, decimalSeparator);
        dialog->show();
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    // EXPECT rather than ASSERT, so a missing name is reported with the name while the helper
    // still returns the pointer.
    QLineEdit* Edit(const char* name) {
        auto* edit = dialog->findChild<QLineEdit*>(name);
        EXPECT_NE(edit, nullptr) << name;
        return edit;
    }
    QComboBox* Combo(const char* name) {
        auto* combo = dialog->findChild<QComboBox*>(name);
        EXPECT_NE(combo, nullptr) << name;
        return combo;
    }
    // A simulated mouse click goes through Qt's event handling, so the button's own click handling
    // runs as it would for a user.
    void Click(const char* name) {
        auto* button = dialog->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

TEST_F(TargetSpectrumFormTest, OkReadsTheChosenShapeAndRange) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Target Spectrum");
    EXPECT_EQ(Combo("cbbKind")->currentText(), "None");
    EXPECT_EQ(Edit("edtFirstPeriod")->text(), "0.1");
    EXPECT_EQ(Edit("edtLastPeriod")->text(), "3");

    // Combo index and stacked page move together. The tests use index 0 for None, 1 for a file, 2
    // for ASCE 7 and 3 for Eurocode 8.
    Combo("cbbKind")->setCurrentIndex(2);
    EXPECT_EQ(dialog->findChild<QStackedWidget*>("stkKind")->currentIndex(), 2);
    EXPECT_TRUE(Edit("edtSds")->isVisible());
    Edit("edtSds")->setText("1.2");
    Edit("edtSd1")->setText("0.7");
    Edit("edtTl")->setText("6");
    Edit("edtFirstPeriod")->setText("0.2");
    Edit("edtLastPeriod")->setText("1.5");
    Click("btnOk");

    // No message box means the input was accepted without a refusal.
    EXPECT_TRUE(platform.Boxes().empty());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(choice.Target);
    const auto* asce = std::get_if<Asce7Target>(&*choice.Target);
    ASSERT_NE(asce, nullptr);
    EXPECT_EQ(asce->Sds, 1.2);
    EXPECT_EQ(asce->Sd1, 0.7);
    EXPECT_EQ(asce->Tl, 6.0);
    EXPECT_EQ(choice.FirstPeriod, 0.2);
    EXPECT_EQ(choice.LastPeriod, 1.5);
}

TEST_F(TargetSpectrumFormTest, OpensWithTheChoiceInForce) {
    // Fields are type, ground, a_g, importance and damping in percent, shown with ',' because the
    // dialog opens with that separator.
    choice.Target = Eurocode8Target{2, 'D', 0.25, 1.4, 10};
    choice.FirstPeriod = 0.5;
    choice.LastPeriod = 2;
    Open(',');
    EXPECT_EQ(Combo("cbbKind")->currentText(), "Eurocode 8");
    EXPECT_TRUE(Edit("edtAg")->isVisible());
    EXPECT_EQ(Combo("cbbType")->currentText(), "Type 2");
    EXPECT_EQ(Combo("cbbGround")->currentText(), "D");
    EXPECT_EQ(Edit("edtAg")->text(), "0,25");
    EXPECT_EQ(Edit("edtImportance")->text(), "1,4");
    EXPECT_EQ(Edit("edtDamping")->text(), "10");
    EXPECT_EQ(Edit("edtFirstPeriod")->text(), "0,5");

    // "OK" unchanged gives the same choice back; "None" then removes the target.
    Click("btnOk");
    ASSERT_TRUE(choice.Target);
    const auto* ec8 = std::get_if<Eurocode8Target>(&*choice.Target);
    ASSERT_NE(ec8, nullptr);
    EXPECT_EQ(ec8->Ground, 'D');
    EXPECT_EQ(ec8->Importance, 1.4);

    // A new dialog opens on the updated choice. Choosing None clears Target but keeps the scaling
    // range of 0.5 s.
    Open();
    Combo("cbbKind")->setCurrentIndex(0);
    Click("btnOk");
    EXPECT_FALSE(choice.Target);
    EXPECT_EQ(choice.FirstPeriod, 0.5);
}

TEST_F(TargetSpectrumFormTest, ARefusalWarnsFocusesTheFieldAndKeepsTheChoice) {
    choice.Target = Asce7Target{};
    Open();
    Combo("cbbKind")->setCurrentIndex(3);
    // Index 3 is the Eurocode 8 page. A zero a_g is refused with a warning, the field gets focus
    // and the dialog stays open.
    Edit("edtAg")->setText("0");
    Click("btnOk");
    ASSERT_EQ(platform.Boxes().size(), 1u);
    EXPECT_EQ(platform.Boxes()[0].kind, "Warning");
    EXPECT_EQ(platform.Boxes()[0].text, "a_g must be greater than zero!");
    EXPECT_EQ(dialog->focusWidget(), Edit("edtAg"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(std::holds_alternative<Asce7Target>(*choice.Target));

    Edit("edtAg")->setText("0.3");
    // 0.01 s is below the first period, which still shows its default of 0.1 s, and the message
    // quotes that first period.
    Edit("edtLastPeriod")->setText("0.01");
    Click("btnOk");
    ASSERT_EQ(platform.Boxes().size(), 2u);
    EXPECT_EQ(platform.Boxes()[1].text,
              "Last period of the scaling range must not be less than the first (0.1 s)!");
    EXPECT_EQ(dialog->focusWidget(), Edit("edtLastPeriod"));
    EXPECT_TRUE(std::holds_alternative<Asce7Target>(*choice.Target));
}

TEST_F(TargetSpectrumFormTest, CancelKeepsTheChoice) {
    choice.Target = Asce7Target{};
    Open();
    // Cancel after switching to None leaves the earlier ASCE 7 target in place.
    Combo("cbbKind")->setCurrentIndex(0);
    Click("btnCancel");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(choice.Target);
    EXPECT_TRUE(platform.Boxes().empty());
}

TEST_F(TargetSpectrumFormTest, ReadFromFileChecksTheFileAndFillsItsPath) {
    Open();
    Combo("cbbKind")->setCurrentIndex(1);
    // Cancelled chooser: nothing changes.
    Click("btnReadFile");
    EXPECT_EQ(Edit("edtFile")->text(), "");
    // A file that is no target: its message, the field kept.
    platform.fileAnswers.push_back({Write("bad.txt", "0.1 1\n0.05 1\n")});
    Click("btnReadFile");
    ASSERT_EQ(platform.Boxes().size(), 1u);
    EXPECT_EQ(platform.Boxes()[0].text,
              "bad.txt: line 2: \"0.05 1\" has a period shorter than the row before it: periods "
              "must be ascending!");
    EXPECT_EQ(Edit("edtFile")->text(), "");
    // Two files: one is asked for.
    platform.fileAnswers.push_back({Write("a.txt", "0.1 1\n1 0.5\n"), Write("b.txt", "")});
    Click("btnReadFile");
    ASSERT_EQ(platform.Boxes().size(), 2u);
    EXPECT_EQ(platform.Boxes()[1].text, "Choose one file of the target spectrum! ");

    // A header line before the rows is accepted. The target's Name is the bare file name, while
    // choice.File keeps the full path.
    const QString good = Write("design.txt", "T PSA\n0.1 1\n1 0.5\n");
    platform.fileAnswers.push_back({good});
    Click("btnReadFile");
    EXPECT_EQ(platform.Boxes().size(), 2u);
    EXPECT_EQ(Edit("edtFile")->text(), good);
    Click("btnOk");
    ASSERT_TRUE(choice.Target);
    const auto* table = std::get_if<TabulatedTarget>(&*choice.Target);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->Name, "design.txt");
    EXPECT_EQ(table->Periods, (std::vector<double>{0.1, 1}));
    EXPECT_EQ(choice.File, good.toStdString());

    // An empty path is refused on "OK".
    Open();
    Edit("edtFile")->clear();
    Click("btnOk");
    EXPECT_EQ(platform.Boxes().back().text, "Choose the file of the target spectrum!");
    EXPECT_EQ(dialog->focusWidget(), Edit("edtFile"));
}

} // namespace
