#include "app/Platform.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <exception>
#include <thread>

namespace {
QWidget* ActiveWindow() {
    return QApplication::activeWindow();
}
// The title of every message box. The application's display name stays unset:
// Qt would append it to every window title the window manager shows.
QString Title() {
    return QStringLiteral("VORSEN");
}
// A modal box with one OK button. Its text can be selected and copied: it may
// hold a file name or a web address that the user needs elsewhere.
void ShowBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, Title(), text, QMessageBox::Ok, ActiveWindow());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}
} // namespace

void QtPlatform::Warning(const QString& text) {
    ShowBox(QMessageBox::Warning, text);
}

void QtPlatform::Information(const QString& text) {
    ShowBox(QMessageBox::Information, text);
}

void QtPlatform::Message(const QString& text) {
    ShowBox(QMessageBox::NoIcon, text);
}

void QtPlatform::ErrorReport(const QString& text) {
    ShowBox(QMessageBox::Critical, text);
}

QStringList QtPlatform::ChooseFiles(const QString& startFolder) {
    return QFileDialog::getOpenFileNames(ActiveWindow(), QString(), startFolder);
}

std::optional<QString> QtPlatform::ChooseFolder(const QString& startFolder) {
    const QString folder =
        QFileDialog::getExistingDirectory(ActiveWindow(), QString(), startFolder);
    if (folder.isEmpty()) {
        return std::nullopt;
    }
    return folder;
}

std::optional<QString> QtPlatform::ChooseSaveFile(const QString& suggestedPath,
                                                  const QString& filter) {
    const QString path =
        QFileDialog::getSaveFileName(ActiveWindow(), QString(), suggestedPath, filter);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

void QtPlatform::SetClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

bool QtPlatform::OpenUrl(const QString& url) {
    return QDesktopServices::openUrl(QUrl(url));
}

QDate QtPlatform::Today() {
    return QDate::currentDate();
}

char QtPlatform::DecimalSeparator() {
    static const char separator = [] {
        const QString point = QLocale::system().decimalPoint();
        return point.size() == 1 && point[0].unicode() < 128 ? point[0].toLatin1() : '.';
    }();
    return separator;
}

int QtPlatform::RunModal(QDialog& dialog) {
    return dialog.exec();
}

void QtPlatform::RunWithProgress(const QString& label, const std::function<void()>& job,
                                 const std::function<int()>& percent,
                                 const std::function<void()>& cancel) {
    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, 100, ActiveWindow());
    dialog.setWindowTitle(Title());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // The dialog stays up, and the window blocked, until the job has returned:
    // "Cancel" (or closing the dialog) only asks the job to stop.
    // (The dialog makes that connection by name, so it is undone by name.)
    QObject::disconnect(&dialog, SIGNAL(canceled()), &dialog, SLOT(cancel()));
    bool cancelled = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        if (!cancelled) {
            cancelled = true;
            cancel();
            dialog.setLabelText(label + QStringLiteral("\nCancelling..."));
        }
    });
    QEventLoop loop;
    std::atomic<bool> finished{false};
    // Escape or the close icon end a dialog by hiding it: it comes back while
    // the job still runs, so that the window stays blocked.
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&] {
        if (!finished.load()) {
            emit dialog.canceled();
            dialog.show();
        }
    });
    std::exception_ptr failure;
    QTimer poll;
    poll.setInterval(100);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load()) {
            loop.quit();
        } else {
            dialog.setValue(percent());
        }
    });
    dialog.setValue(0);
    dialog.show();
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    poll.start();
    while (!finished.load()) {
        loop.exec();
    }
    worker.join();
    poll.stop();
    dialog.hide();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
