/*
 * Runs the wizard program from start to end. startUp takes the single-instance lock, picks the
 * language folder from the system language, and loads that folder's resource module and settings
 * file. createFrame builds the dialog and reads the font list on a thread; after the frame's first
 * paint, a second thread runs the firewall start commands. shutDown joins both threads, releases
 * the module, runs the exit commands for a service that was started, and frees the lock. The text,
 * image, string and template lookups read whichever root selectModule chose, and selectModule
 * points the skin resources at that same root.
 */
#include "app/wizard_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>

#include "app/page_pictures.h"
#include "app/template_loader.h"
#include "app/wizard_dlg.h"
#include "controls/skin_image.h"
#include "controls/skin_resources.h"
#include "logic/firewall_steps.h"
#include "logic/language_table.h"
#include "logic/navigation_table.h"
#include "logic/text_rules.h"
#include "platform/module_loader.h"
#include "platform/system.h"

namespace {

// Set by the constructor. The destructor clears it only while it still points at the object being
// destroyed.
CWizardApp* theApp = nullptr;

// Calls its action once, in the loop's turn after the first paint in the window it watches (the
// window itself may never be painted: its pages cover it).
class FirstPaintWatch : public QObject {
public:
    // The watcher is parented to the window, so it dies with the window if no paint ever comes.
    // The filter sits on the application so that it also sees the paints of the pages that cover
    // the window.
    FirstPaintWatch(QWidget* window, std::function<void()> action) : QObject(window), action_(std::move(action))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Any widget whose top-level window is the watched one counts, so the first paint of a
        // page triggers the action.
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == parent()) {
            // The filter is removed at once, so later paints in the same turn cannot schedule the
            // action a second time.
            QCoreApplication::instance()->removeEventFilter(this);
            // The zero-delay timer runs the action once control is back in the event loop, after
            // the paint. The watcher then deletes itself.
            QTimer::singleShot(0, this, [this] {
                action_();
                deleteLater();
            });
        }
        // Always false, so the paint still reaches its widget.
        return false;
    }

private:
    std::function<void()> action_;
};

QString toQt(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

// An empty program directory is taken from the platform, and an empty program file becomes
// ostsetup in that directory. The skin starts on the built-in root until a language module is
// selected.
CWizardApp::CWizardApp(std::filesystem::path programDirectory, std::filesystem::path programFile)
    : settingsFile(std::filesystem::path("Lang.ini"), 1024),
      programDirectory_(programDirectory.empty() ? platform::programDirectory() : std::move(programDirectory)),
      programFile_(std::move(programFile)),
      deviceClient_(std::make_unique<CDeviceClient>())
{
    if (programFile_.empty())
        programFile_ = programDirectory_ / "ostsetup";
    theApp = this;
    skin_resources::setRoot(ResourceModule::builtinRoot());
}

// Both threads are joined before the members go. Destroying a joinable std::thread ends the
// process, and the firewall thread writes runningFirewall_.
CWizardApp::~CWizardApp()
{
    finishFontReading();
    finishFirewallStart();
    if (theApp == this)
        theApp = nullptr;
}

CWizardApp* CWizardApp::instance() { return theApp; }

// The frame lives in its own scope, so it is destroyed before shutDown runs. The result is false
// on every path.
bool CWizardApp::InitInstance(const QStringList& arguments)
{
    startUpResult_ = startUp(arguments);
    if (startUpResult_ != StartUp::Run)
        return false;
    {
        auto frame = createFrame();
        if (frameOpened)
            frameOpened(*frame);
        // Without a display the pages can still be looked at: pictures of each, then the end.
        if (const QByteArray pictures = qgetenv("OSTSETUP_SCREENSHOTS"); !pictures.isEmpty()) {
            frame->show();
            const QString folder = QString::fromLocal8Bit(pictures);
            // The frame is captured by reference, which holds because the lambda runs inside
            // frame->exec below. Pictures are labelled with the last part of the language
            // directory, so .../Resource/US gives US.
            QTimer::singleShot(0, frame.get(), [&frame, folder, this] {
                const auto written = writePagePictures(*frame, folder, languageDirectory.section(QLatin1Char('/'), -1));
                for (const auto& file : written)
                    std::printf("%s\n", qPrintable(file));
                // Rejecting ends exec, so the run goes on to shutDown.
                frame->reject();
            });
        }
        frame->exec();
    }
    shutDown();
    return false;
}

CWizardApp::StartUp CWizardApp::startUp(const QStringList& arguments)
{
    // Reset first, so each call reports only its own outcome.
    refused_ = false;
    commandLine.parse(arguments);
    // Pages run from 1 to 20; a larger number would name no page, so it opens the start page.
    startPage = commandLine.page() <= 20 ? commandLine.page() : 0;

    instanceLock_.emplace(QString::fromLatin1(kTitle));
    // When another copy holds the lock, this process drops its own lock object and holds nothing
    // while the caller ends.
    if (!instanceLock_->acquire()) {
        instanceLock_.reset();
        return StartUp::SecondInstance;
    }
    // This also stores the system language identifier in languageId, which later decides
    // languageIndex.
    const QString code = deriveLanguageCode(platform::current().operatingSystem().systemLanguage());
    computeDirectories(code);
    if (!osVersion.isNT()) {
        refused_ = true;
        // Said in the PC's language, which is known before anything is loaded.
        CProfileFile words((languageDirectory + QStringLiteral("/VIVEVI.DAT")).toStdString());
        // The message falls back to the US folder's words when the system language has no folder.
        if (!words.exists())
            words.setPath((resourceDirectory + QStringLiteral("US/VIVEVI.DAT")).toStdString());
        QString message;
        words.readText(QStringLiteral("OSTSTRING"), QStringLiteral("IDS_STRING_OS_PROGRAM"), QString(), message);
        showMessage(message.isEmpty() ? QStringLiteral("The program didn't support this Operation System!") : message);
        return StartUp::Refused;
    }

    // The result is null when the folder has no Lang.dll; only the built-in resources are used
    // then.
    languageModule_ = ResourceModule::load(languageDirectory + QStringLiteral("/Lang.dll"));
    settingsFile.setPath((languageDirectory + QStringLiteral("/VIVEVI.DAT")).toStdString());
    stringSection = QStringLiteral("OSTSTRING");

    // Firewall state is reset, so a new start-up asks for the exceptions again once a frame is
    // made.
    runningFirewall_.reset();
    firewallAsked_ = false;
    firewallWanted_ = false;

    if (languageModule_)
        selectModule(true);
    else
        languageIndex = 0;

    if (!settingsFile.exists()) {
        languageDirectory = resourceDirectory + QStringLiteral("US");
        settingsFile.setPath((languageDirectory + QStringLiteral("/VIVEVI.DAT")).toStdString());
        stringSection = QStringLiteral("OSTSTRING");
        languageIndex = 0;
    } else {
        // The language list opens on the language whose texts are shown.
        languageIndex = languageListPosition(languageId);
    }
    return StartUp::Run;
}

std::unique_ptr<CWizardDlg> CWizardApp::createFrame()
{
    // The longest parts of the first paint, the first page's picture and the font list, are
    // made ready beside the making of the frame.
    const int first = startPage > 0 ? startPage - 1 : 0;
    // startPage counts from 1, with 0 meaning none, while pages are indexed from 0. For example,
    // startPage 3 pre-decodes page 2's background, and 0 pre-decodes page 0's.
    CSkinImage::decodeAhead(imagePath(QStringLiteral("OSTBACKGROUND"), QString::fromLatin1(navigation::backgroundKey(first))));
    // A thread that was joined or never started is not joinable, so at most one font-reading
    // thread exists at a time.
    if (!fontsRead_.joinable())
        fontsRead_ = std::thread([] { QFontDatabase::families(); });
    auto frame = std::make_unique<CWizardDlg>(*this);
    frame->initialise();
    // Until this point startFirewallExceptions returns at once, so calling deviceClient() before
    // any frame exists starts nothing.
    firewallWanted_ = true;
    // The exceptions matter once the wizard talks to the router, not for the first picture: their
    // processes start once the frame has painted, and not beside its building and painting.
    new FirstPaintWatch(frame.get(), [this] {
        finishFontReading();
        startFirewallExceptions();
    });
    return frame;
}

void CWizardApp::startFirewallExceptions()
{
    // Runs at most once per start-up. firewallAsked_ is set before the service check, so a system
    // with no service name is not asked again.
    if (!firewallWanted_ || firewallAsked_)
        return;
    firewallAsked_ = true;
    // Querying the service and starting its commands means processes and machine reads: a
    // thread of their own keeps the window answering.
    const auto service = firewall_steps::serviceName(osVersion);
    if (!service)
        return;
    // The paths are captured as copies. The only member the thread writes is runningFirewall_,
    // which is read only after a join.
    firewallStart_ = std::thread([this, service = *service, program = programFile_.string(),
                                  library = (programDirectory_ / platform::nativeModuleName("libVexo.dll")).string()] {
        // A stopped service is neither recorded nor started, so shutDown later runs no exit
        // commands for it.
        if (!firewall_steps::serviceRunning(service))
            return;
        runningFirewall_ = service;
        firewall_steps::runHidden(firewall_steps::startCommands(program, library));
    });
}

void CWizardApp::prepareFirewall()
{
    startFirewallExceptions();
    // Joining is what makes the commands finish before the caller goes on. A thread that was never
    // started makes this return at once.
    finishFirewallStart();
}

void CWizardApp::finishFirewallStart()
{
    if (firewallStart_.joinable())
        firewallStart_.join();
}

void CWizardApp::finishFontReading()
{
    if (fontsRead_.joinable())
        fontsRead_.join();
}

void CWizardApp::shutDown()
{
    // The threads are joined first, so runningFirewall_ is final. The skin goes back to the
    // built-in root before the module it used is released.
    finishFontReading();
    finishFirewallStart();
    selectModule(false);
    languageModule_.reset();
    if (runningFirewall_) {
        // The exit commands run on this thread, and only for a service whose start commands ran.
        firewall_steps::runHidden(firewall_steps::exitCommands(
            *runningFirewall_, programFile_.string(),
            (programDirectory_ / platform::nativeModuleName("libVexo.dll")).string()));
        runningFirewall_.reset();
    }
    instanceLock_.reset();
}

void CWizardApp::computeDirectories(const QString& code)
{
    // resourceDirectory ends in a slash and languageDirectory does not. For example, code US gives
    // <program>/Resource/US.
    resourceDirectory = toQt(programDirectory_ / "Resource") + QLatin1Char('/');
    languageDirectory = resourceDirectory + code;
}

void CWizardApp::selectModule(bool languageModule)
{
    // Asking for the module while none is loaded selects the built-in resources.
    usesLanguageModule_ = languageModule && languageModule_ != nullptr;
    skin_resources::setRoot(resourceRoot());
}

QString CWizardApp::resourceRoot() const
{
    return usesLanguageModule_ ? languageModule_->root() : ResourceModule::builtinRoot();
}

QWidget* CWizardApp::loadTemplate(int id, QWidget* parent) const { return template_loader::load(resourceRoot(), id, parent); }

bool CWizardApp::lookup(const QString& section, const QString& key, QString& out, const QString& defaultValue) const
{
    // The value is read with a 1024-character limit. A length of 1023 or more counts as not
    // fitting, and line breaks are expanded only after the length is taken.
    const int length = settingsFile.readText(section, key, defaultValue, out, 1024);
    out = expandLineBreaks(out);
    return length < 1023;
}

QString CWizardApp::text(const QString& key) const
{
    QString value;
    lookup(stringSection, key, value);
    return value;
}

QString CWizardApp::text(const QString& key, const QString& englishDefault) const
{
    QString value;
    lookup(stringSection, key, value, englishDefault);
    // An empty value in the file also gives the English default, not only a missing key.
    return value.isEmpty() ? englishDefault : value;
}

QString CWizardApp::imagePath(const QString& section, const QString& key) const
{
    QString file;
    lookup(section, key, file);
    // A key missing from the section gives an empty file name, which is passed to imagePathIn as
    // it is.
    return imagePathIn(languageDirectory, file);
}

QString CWizardApp::loadString(int id) const
{
    QString value;
    // The selected root's strings.ini is read first, then the built-in one, and the first nonzero
    // read wins. While the built-in root is selected, both passes read the same file.
    for (const QString& root : {resourceRoot(), ResourceModule::builtinRoot()}) {
        const CProfileFile table((root + QStringLiteral("/strings.ini")).toStdString());
        if (table.readText(QStringLiteral("STRINGTABLE"), QString::number(id), QString(), value) > 0)
            break;
    }
    return expandLineBreaks(value);
}

QString CWizardApp::deriveLanguageCode(std::uint16_t id)
{
    languageId = id;
    return languageCodeFor(id);
}

void CWizardApp::switchLanguage(const QString& code)
{
    // The skin moves to the built-in root before the old module is released, so it never points
    // into an unloaded module.
    selectModule(false);
    languageModule_.reset();
    computeDirectories(code);
    languageModule_ = ResourceModule::load(languageDirectory + QStringLiteral("/Lang.dll"));
    settingsFile.setPath((languageDirectory + QStringLiteral("/VIVEVI.DAT")).toStdString());
    if (settingsFile.exists()) {
        selectModule(languageModule_ != nullptr);
        return;
    }
    // Without a VIVEVI.DAT in the new folder, texts come from the US folder and the list goes back
    // to its first entry. A new module that loaded stays loaded but unused.
    selectModule(false);
    languageIndex = 0;
    languageDirectory = resourceDirectory + QStringLiteral("US");
    settingsFile.setPath((languageDirectory + QStringLiteral("/VIVEVI.DAT")).toStdString());
}

void CWizardApp::showMessage(const QString& message) const
{
    if (messageBox) {
        messageBox(message);
        return;
    }
    QMessageBox::information(nullptr, QString::fromLatin1(kTitle), message);
}
