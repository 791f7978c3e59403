// The real desktop's message boxes: each is titled with the program's name,
// although no application display name is set (that would end every window
// title with it), and its text can be selected.
#include "app/Platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <new>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct BoxCase {
    const char* name;
    std::function<void(QtPlatform&)> show;
    QMessageBox::Icon icon;
};

void PrintTo(const BoxCase& box, std::ostream* out) {
    *out << box.name;
}

class QtPlatformBoxes : public ::testing::TestWithParam<BoxCase> {};

TEST_P(QtPlatformBoxes, AreTitledWithTheProgramsName) {
    QtPlatform platform;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    Qt::TextInteractionFlags interaction;
    bool seen = false;
    // Closes the box once it is up, after noting what it shows.
    std::function<void()> closeWhenUp;
    closeWhenUp = [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            interaction = box->textInteractionFlags();
            seen = true;
            box->done(QMessageBox::Ok);
            return;
        }
        QTimer::singleShot(10, closeWhenUp);
    };
    QTimer::singleShot(0, closeWhenUp);
    GetParam().show(platform);
    ASSERT_TRUE(seen);
    EXPECT_EQ(title, "VORSEN");
    EXPECT_EQ(text, "the text");
    EXPECT_EQ(icon, GetParam().icon);
    // An address or a file name in the text can be copied out of the box.
    EXPECT_TRUE(interaction.testFlag(Qt::TextSelectableByMouse));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

INSTANTIATE_TEST_SUITE_P(
    EveryBox, QtPlatformBoxes,
    ::testing::Values(
        BoxCase{"Warning", [](QtPlatform& p) { p.Warning("the text"); }, QMessageBox::Warning},
        BoxCase{"Information", [](QtPlatform& p) { p.Information("the text"); },
                QMessageBox::Information},
        BoxCase{"Message", [](QtPlatform& p) { p.Message("the text"); }, QMessageBox::NoIcon},
        BoxCase{"ErrorReport", [](QtPlatform& p) { p.ErrorReport("the text"); },
                QMessageBox::Critical}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// The real progress dialog: titled, showing the label and the percentage, it
// stays up until the job returns; "Cancel" only asks the job to stop. What
// the job throws is thrown by the call.
TEST(QtPlatformProgress, CancelAsksTheJobToStopAndTheCallWaitsForIt) {
    QtPlatform platform;
    std::atomic<bool> stop{false};
    std::atomic<int> cancels{0};
    QString title;
    QString label;
    int value = -1;
    bool upWhileRunning = false;
    std::function<void()> cancelWhenUp;
    cancelWhenUp = [&] {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (dialog != nullptr && dialog->value() == 42) {
            title = dialog->windowTitle();
            label = dialog->labelText();
            value = dialog->value();
            QPushButton* cancel = dialog->findChild<QPushButton*>();
            ASSERT_NE(cancel, nullptr);
            EXPECT_EQ(cancel->text(), "Cancel");
            cancel->click();
            cancel->click();  // a second press asks nothing more
            dialog->reject(); // as Escape does
            // The job has not returned yet: the dialog is still up.
            upWhileRunning = dialog->isVisible() && dialog->isModal();
            return;
        }
        QTimer::singleShot(10, cancelWhenUp);
    };
    QTimer::singleShot(0, cancelWhenUp);
    const auto started = std::chrono::steady_clock::now();
    platform.RunWithProgress(
        "Working ...",
        [&] {
            // Until cancelled, at most ten seconds.
            while (!stop.load() && std::chrono::steady_clock::now() - started < 10s) {
                std::this_thread::sleep_for(1ms);
            }
            std::this_thread::sleep_for(150ms);
        },
        [] { return 42; },
        [&] {
            ++cancels;
            stop.store(true);
        });
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(cancels.load(), 1);
    EXPECT_EQ(title, "VORSEN");
    EXPECT_EQ(label, "Working ...");
    EXPECT_EQ(value, 42);
    EXPECT_TRUE(upWhileRunning);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    EXPECT_THROW(platform.RunWithProgress(
                     "Failing ...", [] { throw std::bad_alloc(); }, [] { return 0; }, [] {}),
                 std::bad_alloc);
}

} // namespace
