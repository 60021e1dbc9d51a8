#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "app/resource_module.h"
#include "app/single_instance_lock.h"
#include "client/device_client.h"
#include "logic/my_command_line.h"
#include "logic/os_version.h"
#include "logic/profile_file.h"
#include "logic/wizard_settings.h"

class CWizardDlg;
class CWizardPage;
class QWidget;

// Makes the page object of each index, not yet created from its template. The pages are a
// library above this one, so the program hands their factory in.
using PageFactory = std::function<CWizardPage*(CWizardDlg& frame, int index)>;

// The application object: start-up and shut-down, the language folders and resource modules,
// and the lookups every page uses for its texts, images and templates.
class CWizardApp {
public:
    static constexpr const char* kTitle = "Tarvex Ostrel";

    enum class StartUp { Run, SecondInstance, Refused };

    // The program directory is the running program's unless given (tests).
    explicit CWizardApp(std::filesystem::path programDirectory = {}, std::filesystem::path programFile = {});
    ~CWizardApp();
    CWizardApp(const CWizardApp&) = delete;
    CWizardApp& operator=(const CWizardApp&) = delete;

    // Runs the whole program: start-up, the frame, shut-down. Always false, so that the process ends.
    bool InitInstance(const QStringList& arguments);

    // The steps before and after the frame, apart for tests that drive the frame themselves. The
    // firewall exceptions are asked for once the frame has painted, or before the router is first
    // talked to, whichever comes first.
    StartUp startUp(const QStringList& arguments);
    // Whether the last start-up turned the program down (a message said why).
    bool refused() const { return refused_; }
    StartUp startUpResult() const { return startUpResult_; }
    std::unique_ptr<CWizardDlg> createFrame();
    void shutDown();

    // A value of the settings file with every "\n" turned into a line break. Returns whether it
    // fit the 1024-character buffer.
    bool lookup(const QString& section, const QString& key, QString& out, const QString& defaultValue = {}) const;
    QString text(const QString& key) const;
    // A text that the program draws itself: the language folder's words, the English ones given
    // here only when the folder lacks the key.
    QString text(const QString& key, const QString& englishDefault) const;
    // Language directory + "/" + the file named by the key in section "BUTTON" or "OSTBACKGROUND".
    QString imagePath(const QString& section, const QString& key) const;
    // Entry 1 to 26 of the program's string table (English).
    QString loadString(int id) const;

    // The code of the language identifier; remembers the identifier.
    QString deriveLanguageCode(std::uint16_t languageId);
    void switchLanguage(const QString& code);

    QWidget* loadTemplate(int id, QWidget* parent) const;
    QString resourceRoot() const;

    // Without a factory every index gets a bare page with its template and background.
    PageFactory pageFactory;
    // Called with the frame once it is built, before it runs (an unattended run takes the
    // keyboard here).
    std::function<void(CWizardDlg&)> frameOpened;

    // The framework's message box with an OK button; tests replace it.
    std::function<void(const QString&)> messageBox;
    void showMessage(const QString& message) const;

    // The router's client; the firewall exceptions are in place before it is handed out.
    CDeviceClient& deviceClient()
    {
        prepareFirewall();
        return *deviceClient_;
    }
    // Asks for the firewall exceptions, if the frame's were not asked for yet, and waits until
    // their commands have started.
    void prepareFirewall();
    static CWizardApp* instance();

    int startPage = 0;
    CMyCommandLine commandLine;
    CProfileFile settingsFile;
    QString stringSection;
    int languageIndex = 0;
    QString languageDirectory;
    QString resourceDirectory;
    std::uint16_t languageId = 0;
    COSVersion osVersion;
    WizardSettings wizardSettings;
    QString routerPassword;

    const std::filesystem::path& programFile() const { return programFile_; }
    const std::filesystem::path& programDirectory() const { return programDirectory_; }
    bool languageModuleLoaded() const { return languageModule_ != nullptr; }
    bool usesLanguageModule() const { return usesLanguageModule_; }

private:
    void computeDirectories(const QString& code);
    void startFirewallExceptions();
    void finishFirewallStart();
    void finishFontReading();
    void selectModule(bool languageModule);

    std::filesystem::path programDirectory_;
    std::filesystem::path programFile_;
    std::unique_ptr<CDeviceClient> deviceClient_;
    std::unique_ptr<ResourceModule> languageModule_;
    bool usesLanguageModule_ = false;
    bool refused_ = false;
    StartUp startUpResult_ = StartUp::Refused;
    std::optional<SingleInstanceLock> instanceLock_;
    // Written by the firewall thread, read only after it has been joined.
    std::optional<std::string> runningFirewall_;
    std::thread firewallStart_;
    std::thread fontsRead_;
    bool firewallWanted_ = false;  // a frame was made: its exceptions are due
    bool firewallAsked_ = false;
};
