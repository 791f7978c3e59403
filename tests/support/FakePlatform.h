#pragma once

#include "app/Platform.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A desktop for tests: records every call, answers dialogs from a script.
class FakePlatform : public Platform {
public:
    struct Call {
        std::string kind; // "Warning", "Information", "Message", "ErrorReport", "ChooseFiles",
                          // "ChooseFolder", "ChooseSaveFile", "SetClipboardText", "OpenUrl"
        QString text;     // message, start folder, suggested path, clipboard text or url
    };

    std::vector<Call> calls;
    std::deque<QStringList> fileAnswers;              // ChooseFiles answers; empty: cancel
    std::deque<std::optional<QString>> folderAnswers; // ChooseFolder answers; empty: cancel
    std::deque<std::optional<QString>> saveAnswers;   // ChooseSaveFile answers; empty: cancel
    std::vector<QString> saveFilters;                 // the filter of each ChooseSaveFile
    QDate today{2026, 12, 10};
    char decimalSeparator = '.';
    QString clipboard;
    bool browserStarts = true; // what OpenUrl answers
    // Drives a modal dialog in place of the user; without a script the dialog
    // is dismissed at once, as by its close icon.
    std::function<int(QDialog&)> modalScript;
    std::vector<QString> modalTitles; // window titles of the dialogs run, in order
    // RunWithProgress presses "Cancel" after this many polls of the percentage,
    // a millisecond apart (0: before the job starts); -1: never.
    int cancelAfterPolls = -1;
    std::vector<int> percents; // every percentage polled, in order

    void Warning(const QString& text) override { calls.push_back({"Warning", text}); }
    void Information(const QString& text) override { calls.push_back({"Information", text}); }
    void Message(const QString& text) override { calls.push_back({"Message", text}); }
    void ErrorReport(const QString& text) override { calls.push_back({"ErrorReport", text}); }
    QStringList ChooseFiles(const QString& startFolder) override {
        calls.push_back({"ChooseFiles", startFolder});
        if (fileAnswers.empty()) {
            return {};
        }
        QStringList answer = fileAnswers.front();
        fileAnswers.pop_front();
        return answer;
    }
    std::optional<QString> ChooseFolder(const QString& startFolder) override {
        calls.push_back({"ChooseFolder", startFolder});
        std::optional<QString> answer; // none left: cancel
        if (!folderAnswers.empty()) {
            answer.swap(folderAnswers.front());
            folderAnswers.pop_front();
        }
        return answer;
    }
    std::optional<QString> ChooseSaveFile(const QString& suggestedPath,
                                          const QString& filter) override {
        calls.push_back({"ChooseSaveFile", suggestedPath});
        saveFilters.push_back(filter);
        std::optional<QString> answer; // none left: cancel
        if (!saveAnswers.empty()) {
            answer.swap(saveAnswers.front());
            saveAnswers.pop_front();
        }
        return answer;
    }
    void SetClipboardText(const QString& text) override {
        calls.push_back({"SetClipboardText", text});
        clipboard = text;
    }
    bool OpenUrl(const QString& url) override {
        calls.push_back({"OpenUrl", url});
        return browserStarts;
    }
    QDate Today() override { return today; }
    char DecimalSeparator() override { return decimalSeparator; }
    int RunModal(QDialog& dialog) override {
        calls.push_back({"RunModal", dialog.windowTitle()});
        modalTitles.push_back(dialog.windowTitle());
        if (modalScript) {
            return modalScript(dialog);
        }
        dialog.reject();
        return QDialog::Rejected;
    }

    // Runs the job on a worker thread as the desktop does, polling its
    // percentage every millisecond instead of showing a dialog.
    void RunWithProgress(const QString& label, const std::function<void()>& job,
                         const std::function<int()>& percent,
                         const std::function<void()>& cancel) override {
        calls.push_back({"RunWithProgress", label});
        if (cancelAfterPolls == 0) {
            cancel();
        }
        std::atomic<bool> finished{false};
        std::exception_ptr failure;
        std::thread worker([&] {
            try {
                job();
            } catch (...) {
                failure = std::current_exception();
            }
            finished.store(true);
        });
        int polls = 0;
        while (!finished.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            percents.push_back(percent());
            if (++polls == cancelAfterPolls) {
                cancel();
            }
        }
        worker.join();
        if (failure) {
            std::rethrow_exception(failure);
        }
    }

    // The calls of one kind, in order.
    std::vector<QString> Texts(const std::string& kind) const {
        std::vector<QString> texts;
        for (const Call& call : calls) {
            if (call.kind == kind) {
                texts.push_back(call.text);
            }
        }
        return texts;
    }
    // Every message box shown (warnings, informations, messages, error reports).
    std::vector<Call> Boxes() const {
        std::vector<Call> boxes;
        for (const Call& call : calls) {
            if (call.kind == "Warning" || call.kind == "Information" || call.kind == "Message" ||
                call.kind == "ErrorReport") {
                boxes.push_back(call);
            }
        }
        return boxes;
    }
};
