#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "pages/page_factory.h"
#include "platform/system.h"
#include "sim/machine_system.h"
#include "temp_machine.h"

// Runs the event loop until the condition holds or the time is up.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}

// The simulated PC of one test: the process's platform backend and the folder that
// OSTSETUP_MACHINE names, as for a program started on it.
class SimulatedPc {
public:
    explicit SimulatedPc(const nlohmann::json& description) : machine_(description)
    {
        ::setenv("OSTSETUP_MACHINE", machine_.directory().c_str(), 1);
        platform::replaceCurrent(std::make_unique<platform::sim::MachineSystem>(machine_.directory()));
    }
    ~SimulatedPc()
    {
        platform::replaceCurrent(nullptr);
        ::unsetenv("OSTSETUP_MACHINE");
    }
    SimulatedPc(const SimulatedPc&) = delete;
    SimulatedPc& operator=(const SimulatedPc&) = delete;

    const std::filesystem::path& directory() const { return machine_.directory(); }
    std::vector<nlohmann::json> log() const { return machine_.store().log(); }
    std::vector<std::string> commands(const char* kind = "run") const
    {
        std::vector<std::string> found;
        for (const auto& entry : log())
            if (entry.value("kind", "") == kind)
                found.push_back(entry.value(std::string(kind) == "open" ? "file" : "command", ""));
        return found;
    }
    platform::sim::MachineState state() const { return machine_.state(); }

private:
    TempMachine machine_;
};

// A program folder with the language folders the content generator made, which a test may
// then take apart.
class ProgramFolder {
public:
    ProgramFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ostsetup-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary directory");
        directory_ = pattern;
        std::filesystem::copy(std::filesystem::path(OSTSETUP_CONTENT_DIR) / "Resource", directory_ / "Resource",
                              std::filesystem::copy_options::recursive);
    }
    ~ProgramFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    const std::filesystem::path& directory() const { return directory_; }
    void remove(const std::string& relative) { std::filesystem::remove_all(directory_ / relative); }

private:
    std::filesystem::path directory_;
};

inline nlohmann::json xpWith(const nlohmann::json& changes)
{
    auto description = profile("xp");
    description.merge_patch(changes);
    return description;
}

// One run of the wizard on a simulated PC from a program folder; messages of the framework's
// message box are collected instead of shown.
class WizardRun {
public:
    explicit WizardRun(const nlohmann::json& machine = profile("xp")) : pc(machine) {}
    ~WizardRun()
    {
        frame.reset();
        if (app && started)
            app->shutDown();
    }

    CWizardApp::StartUp start(const QStringList& arguments = {})
    {
        app = std::make_unique<CWizardApp>(program.directory(), program.directory() / "ostsetup");
        app->messageBox = [this](const QString& text) { messages.append(text); };
        app->pageFactory = createWizardPage;
        const auto result = app->startUp(arguments);
        started = result == CWizardApp::StartUp::Run;
        return result;
    }

    CWizardDlg& open(const QStringList& arguments = {})
    {
        EXPECT_EQ(start(arguments), CWizardApp::StartUp::Run);
        frame = app->createFrame();
        frame->show();
        frame->activateWindow();
        QCoreApplication::processEvents();
        // As before the router is first talked to: the PC's firewall commands have started.
        app->prepareFirewall();
        return *frame;
    }

    void close()
    {
        frame.reset();
        app->shutDown();
        started = false;
    }

    SimulatedPc pc;
    ProgramFolder program;
    std::unique_ptr<CWizardApp> app;
    std::unique_ptr<CWizardDlg> frame;
    QStringList messages;
    bool started = false;
};
