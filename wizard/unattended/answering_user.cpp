#include "unattended/answering_user.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>
#include <cstdio>

#include "app/control_id.h"
#include "app/notice_dlg.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "app/wizard_page.h"
#include "client/exchange_status.h"
#include "controls/ip_address_ctrl.h"
#include "controls/skin_button.h"
#include "logic/language_table.h"
#include "pages/account_pages.h"
#include "pages/connection_type_page.h"
#include "pages/internet_check_page.h"
#include "pages/other_type_page.h"
#include "pages/static_ip_page.h"
#include "pages/wireless_page.h"
#include "pages/wireless_summary_page.h"
#include "unattended/keyboard.h"
#include "vexo.h"

namespace {

using answers::ConnectionType;

// A person looks at a page before typing: the pause also lets a watcher follow the road.
constexpr int kSettleMs = 300;
// Longer than any router reading a page makes while it is entered.
constexpr int kNoMoveMs = 20000;
// Once the road has ended the wizard is closed; a window that cannot be closed is given up.
constexpr int kClosingMs = 60000;

const char* headline(int index)
{
    // As the pages' own English headlines say.
    static constexpr std::array<const char*, 20> kHeadlines = {
        "TRX-510 Setup Wizard",
        "Before you begin",
        "Connect the cables",
        "Ready to find your router",
        "(unused page)",
        "(unused page)",
        "Wireless summary",
        "Looking for your router",
        "Reading the router's Internet port",
        "Internet connection type",
        "Other connection types",
        "Connection details (static IP address)",
        "Connection details (PPPoE)",
        "Connection details (PPTP)",
        "Connection details (L2TP)",
        "Connection details (BigPond)",
        "Wireless network",
        "Saving your settings",
        "Checking the Internet connection",
        "Congratulations!",
    };
    return index >= 0 && index < static_cast<int>(kHeadlines.size()) ? kHeadlines[static_cast<std::size_t>(index)] : "?";
}

const char* stageName(CInternetCheckPage::Stage stage)
{
    using Stage = CInternetCheckPage::Stage;
    switch (stage) {
    case Stage::WanReading:
        return "the router's WAN state";
    case Stage::NameServers:
        return "the name servers";
    case Stage::Proxy:
        return "the proxy server";
    case Stage::WanReReading:
        return "the router's WAN state, read again";
    case Stage::Reachability:
        return "the public host";
    default:
        return "an unknown stage";
    }
}

// The page each connection type fills its account or addresses on.
int pageOf(ConnectionType type)
{
    switch (type) {
    case ConnectionType::Static:
        return 11;
    case ConnectionType::Pppoe:
        return 12;
    case ConnectionType::Pptp:
        return 13;
    case ConnectionType::L2tp:
        return 14;
    case ConnectionType::BigPond:
        return 15;
    case ConnectionType::Dynamic:
        break;
    }
    return -1;
}

std::string oneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.simplified().toStdString();
}

std::string joined(const std::vector<std::string>& ids)
{
    std::string out;
    for (const auto& id : ids)
        out += (out.empty() ? "" : " ") + id;
    return out;
}

}  // namespace

CAnsweringUser::CAnsweringUser(answers::Answers answers, QString picturesFolder, Output output)
    : answers_(std::move(answers)), picturesFolder_(std::move(picturesFolder)), output_(std::move(output))
{
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &CAnsweringUser::tick);
}

CAnsweringUser::~CAnsweringUser()
{
    if (client_ != nullptr)
        client_->SetObserver({});
}

void CAnsweringUser::attach(CWizardDlg& frame)
{
    frame_ = &frame;
    connect(&frame, &CWizardDlg::pageEntering, this,
            [this](int index) { say("page " + std::to_string(index) + ": " + headline(index)); });
    connect(&frame, &CWizardDlg::pageShown, this, &CAnsweringUser::onShown);
    connect(&frame, &CWizardDlg::pageLeaving, this, &CAnsweringUser::onLeaving);
    connect(&frame, &QDialog::finished, this, [this] {
        if (!ending_)
            stop(RoadEnd::NotRun, "the wizard's window was closed");
        closed_ = true;
        timer_.stop();
    });
    client_ = &frame.app().deviceClient();
    client_->SetObserver([this](const CDeviceClient::Exchange& exchange) { onExchange(exchange); });
    say("page " + std::to_string(frame.shownIndex()) + ": " + headline(frame.shownIndex()));
    onShown(frame.shownIndex());
    timer_.start();
}

void CAnsweringUser::say(const std::string& line) const
{
    if (output_.progress)
        output_.progress(line);
}

void CAnsweringUser::complain(const std::string& line) const
{
    if (output_.problem)
        output_.problem(line);
}

void CAnsweringUser::messageShown(const QString& text)
{
    stop(RoadEnd::NotRun, "the wizard said: " + oneLine(text));
}

void CAnsweringUser::stop(RoadEnd end, const std::string& why)
{
    if (ending_)
        return;
    ending_ = true;
    actedFor_.restart();
    // A setting the router turned down comes first: what failed after it may only follow from it.
    if (!refusal_.empty() && end != RoadEnd::Finished) {
        complain(refusal_);
        complain("then: " + why);
        end = RoadEnd::RouterRefused;
    } else {
        complain(why);
    }
    end_ = end;
    complain("exit " + std::to_string(static_cast<int>(end)) + ": " + roadEnds()[static_cast<std::size_t>(end)].meaning);
}

void CAnsweringUser::onShown(int index)
{
    shownFor_.restart();
    acted_ = -1;
    // The working pages move on by themselves.
    pending_ = index == 7 || index == 8 || index == 17 || index == 18 ? -1 : index;
    if (index == 7)
        detectionReached_ = true;
    if (index == 18)
        if (auto* check = qobject_cast<CInternetCheckPage*>(frame_->page(18)))
            check->report = [this](const QString& line) { say("  check: " + line.toStdString()); };
    if (ending_)
        return;
    if (index <= 3 && detectionReached_) {
        if (!lastFailedExchange_.empty())
            stop(RoadEnd::RouterRefused, "the router: " + lastFailedExchange_ + "; the wizard went back to page " + std::to_string(index));
        else
            stop(RoadEnd::NotRun, "the wizard went back to page " + std::to_string(index));
        return;
    }
    if (index == 19) {
        if (!refusal_.empty()) {
            stop(RoadEnd::RouterRefused, "the wizard reached its last page");
            return;
        }
        ending_ = true;
        end_ = RoadEnd::Finished;
        say("done: the router is set up and this PC reaches the Internet through it");
    }
}

void CAnsweringUser::onLeaving(int index)
{
    if (picturesFolder_.isEmpty() || frame_ == nullptr)
        return;
    // The summary shows the wireless key in clear for the person who set it: not in a picture.
    QLabel* key = index == 6 ? findControl<QLabel>(frame_->page(6), CWirelessSummaryPage::kKey) : nullptr;
    const QString shown = key != nullptr ? key->text() : QString();
    if (key != nullptr && !shown.isEmpty())
        key->setText(QStringLiteral("(hidden)"));
    takePicture(*frame_, QStringLiteral("page%1").arg(index, 2, 10, QLatin1Char('0')));
    if (key != nullptr && !shown.isEmpty())
        key->setText(shown);
}

void CAnsweringUser::takePicture(QWidget& window, const QString& what)
{
    if (picturesFolder_.isEmpty())
        return;
    const QString path = QStringLiteral("%1/%2-%3.png").arg(picturesFolder_).arg(pictures_ + 1, 2, 10, QLatin1Char('0')).arg(what);
    if (window.grab().save(path))
        ++pictures_;
    else
        complain("could not write the picture " + path.toStdString());
}

void CAnsweringUser::onExchange(const CDeviceClient::Exchange& exchange)
{
    using Kind = CDeviceClient::Exchange::Kind;
    char took[32];
    std::snprintf(took, sizeof took, " (%.1f s)", static_cast<double>(exchange.took.count()) / 1000.0);
    if (exchange.kind == Kind::Discover) {
        say("  router: discover: " + std::to_string(exchange.devices) + (exchange.devices == 1 ? " device" : " devices") +
            " answered" + took);
        return;
    }
    const bool set = exchange.kind == Kind::Set;
    const std::string what = (set ? "set " : "get ") + joined(exchange.ids);
    const bool ok = exchange.status == VEXO_STATUS_OK;
    const std::string outcome = ok ? (set ? "accepted" : "answered") : exchangeStatusText(exchange.status);
    say("  router: " + what + ": " + outcome + took);
    lastFailedExchange_ = ok ? std::string() : what + ": " + outcome;
    if (set && !ok && refusal_.empty())
        refusal_ = "the router did not take " + what + ": " + outcome;
}

bool CAnsweringUser::ready(int index) const
{
    if (index == 0)
        return frame_->button(CWizardDlg::kQuickInstall)->isVisible() && frame_->button(CWizardDlg::kQuickInstall)->isEnabled() &&
               !frame_->languageChangeRunning();
    const CSkinButton* next = frame_->button(CWizardDlg::kNext);
    return next->isVisible() && next->isEnabled();
}

void CAnsweringUser::tick()
{
    if (closed_ || frame_ == nullptr)
        return;
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<CNoticeDlg*>(modal)) {
        if (box->mode() != CNoticeDlg::Loading && box != answered_) {
            answered_ = box;
            QTimer::singleShot(0, this, [this, guarded = QPointer<CNoticeDlg>(box)] {
                if (guarded)
                    answerNotice(*guarded);
            });
        }
        return;
    }
    if (modal != nullptr && modal != frame_)
        return;
    if (ending_) {
        closeWhenFree();
        return;
    }
    const int shown = frame_->shownIndex();
    if (shownFor_.elapsed() > kStuckMs) {
        stop(RoadEnd::NotRun, "page " + std::to_string(shown) + " did not move on for " + std::to_string(kStuckMs / 60000) + " minutes");
        return;
    }
    if (pending_ >= 0 && pending_ == shown && shownFor_.elapsed() >= kSettleMs && ready(pending_)) {
        const int index = pending_;
        pending_ = -1;
        acted_ = index;
        actedFor_.restart();
        // Not from inside this timer's slot: a notice that the action opens runs its own event
        // loop, in which a timer whose slot is still running never fires again.
        QTimer::singleShot(0, this, [this, index] {
            if (!ending_ && !closed_ && frame_->shownIndex() == index)
                act(index);
        });
        return;
    }
    if (acted_ >= 0 && acted_ == shown && pending_ < 0 && actedFor_.elapsed() > kNoMoveMs)
        stop(RoadEnd::AnswerRefused, "page " + std::to_string(shown) + " kept its entries without a message");
}

void CAnsweringUser::act(int index)
{
    const int expected = pageOf(answers_.type);
    if (index >= 11 && index <= 15 && index != expected && !(index == 13 && expected > 13)) {
        stop(RoadEnd::NotRun, "the wizard showed page " + std::to_string(index) + ", which type " + typeName(answers_.type) +
                                  " does not use");
        return;
    }
    switch (index) {
    case 0:
        chooseLanguage();
        return;
    case 9:
        chooseConnection();
        break;
    case 10:
        chooseOtherType();
        break;
    case 11:
        fillStatic();
        break;
    case 12:
    case 13:
    case 14:
    case 15:
        fillAccount(index);
        if (index == 13 && expected > 13)
            return;  // the WAN-type list has moved on to the type's own page
        break;
    case 16:
        fillWireless();
        break;
    default:
        break;
    }
    if (!ending_)
        frame_->button(CWizardDlg::kNext)->click();
}

void CAnsweringUser::chooseLanguage()
{
    QComboBox* list = frame_->languageList();
    if (answers_.languagePosition && !languageChosen_ && *answers_.languagePosition != list->currentIndex()) {
        languageChosen_ = true;
        say(std::string("  answers: language ") + languageList()[static_cast<std::size_t>(*answers_.languagePosition)].name);
        list->setCurrentIndex(*answers_.languagePosition);
        // The start page comes back in the new language.
        pending_ = 0;
        shownFor_.restart();
        return;
    }
    languageChosen_ = true;
    frame_->button(CWizardDlg::kQuickInstall)->click();
}

void CAnsweringUser::chooseConnection()
{
    QWidget* page = frame_->page(9);
    int radio = CConnectionTypePage::kOther;
    switch (answers_.type) {
    case ConnectionType::Dynamic:
        radio = CConnectionTypePage::kDynamic;
        break;
    case ConnectionType::Static:
        radio = CConnectionTypePage::kStatic;
        break;
    case ConnectionType::Pppoe:
        radio = CConnectionTypePage::kPppoe;
        break;
    default:
        break;
    }
    keyboard::choose(findControl<CSkinButton>(page, radio));
    auto* clone = findControl<QCheckBox>(page, CConnectionTypePage::kMacClone);
    std::string mac = "MAC clone off";
    if (clone != nullptr) {
        if (answers_.macClone == answers::MacClone::Off) {
            if (clone->isChecked())
                clone->click();
        } else {
            keyboard::choose(clone);
            mac = "MAC clone of this PC's address";
        }
        if (answers_.macClone == answers::MacClone::Given) {
            const QString given = QString::fromStdString(answers_.mac);
            for (int i = 0; i < 6; ++i)
                keyboard::typeInto(findControl<QLineEdit>(page, CConnectionTypePage::kFirstMacEdit + i), given.mid(i * 3, 2));
            mac = "MAC clone " + answers_.mac;
        }
    }
    say(std::string("  answers: type ") + typeName(answers_.type) + ", " + mac);
}

void CAnsweringUser::chooseOtherType()
{
    const int radio = answers_.type == ConnectionType::L2tp      ? COtherTypePage::kL2tp
                      : answers_.type == ConnectionType::BigPond ? COtherTypePage::kBigPond
                                                                 : COtherTypePage::kPptp;
    keyboard::choose(findControl<CSkinButton>(frame_->page(10), radio));
}

void CAnsweringUser::fillStatic()
{
    QWidget* page = frame_->page(11);
    const std::array<std::pair<int, const std::string*>, 5> fields = {{
        {CStaticIpPage::kIpAddress, &answers_.address},
        {CStaticIpPage::kSubnetMask, &answers_.mask},
        {CStaticIpPage::kGateway, &answers_.gateway},
        {CStaticIpPage::kPrimaryDns, &answers_.dns1},
        {CStaticIpPage::kSecondaryDns, &answers_.dns2},
    }};
    for (const auto& [id, value] : fields) {
        auto* control = findControl<CIPAddressCtrl>(page, id);
        if (control == nullptr)
            continue;
        if (value->empty())
            control->clear();
        else
            control->setAddress(QString::fromStdString(*value));
    }
    say("  answers: address " + answers_.address + ", mask " + answers_.mask + ", gateway " + answers_.gateway +
        ", name servers " + answers_.dns1 + (answers_.dns2.empty() ? "" : " " + answers_.dns2));
}

void CAnsweringUser::fillAccount(int index)
{
    if (index == 13 && (answers_.type == ConnectionType::L2tp || answers_.type == ConnectionType::BigPond)) {
        // As a person: the other types are chosen in the WAN-type list over the page.
        const int entry = answers_.type == ConnectionType::L2tp ? 1 : 2;
        say(std::string("  answers: ") + (entry == 1 ? "L2TP" : "BigPond") + " in the connection list");
        QComboBox* list = frame_->wanTypeList();
        list->setCurrentIndex(entry);
        emit list->activated(entry);
        return;
    }
    QWidget* page = frame_->page(index);
    const int passwordId = index == 12 ? CPppoePage::kPassword : CVpnAccountPage::kPassword;
    keyboard::typeInto(findControl<QLineEdit>(page, CPppoePage::kUserName), QString::fromStdString(answers_.user));
    keyboard::typeInto(findControl<QLineEdit>(page, passwordId), QString::fromStdString(answers_.password));
    keyboard::typeInto(findControl<QLineEdit>(page, CPppoePage::kPasswordAgain), QString::fromStdString(answers_.password));
    std::string line = "  answers: user " + answers_.user + ", password (hidden)";
    if (index == 13 || index == 14) {
        if (auto* server = findControl<CIPAddressCtrl>(page, CVpnAccountPage::kServer))
            server->setAddress(QString::fromStdString(answers_.server));
        line += ", server " + answers_.server;
    } else if (index == 15) {
        keyboard::typeInto(findControl<QLineEdit>(page, CBigPondPage::kLoginServer), QString::fromStdString(answers_.server));
        line += ", login server " + answers_.server;
    }
    say(line);
}

void CAnsweringUser::fillWireless()
{
    QWidget* page = frame_->page(16);
    std::string line;
    auto add = [&line](const std::string& part) { line += (line.empty() ? "" : ", ") + part; };
    if (answers_.networkName) {
        keyboard::typeInto(findControl<QLineEdit>(page, CWirelessPage::kNetworkName), QString::fromStdString(*answers_.networkName));
        add("name " + *answers_.networkName);
    }
    if (answers_.channel) {
        auto* channels = findControl<QComboBox>(page, CWirelessPage::kChannel);
        if (channels == nullptr || *answers_.channel >= channels->count()) {
            const int last = channels != nullptr ? channels->count() - 1 : 0;
            stop(RoadEnd::AnswerRefused, "page 16: channel " + std::to_string(*answers_.channel) +
                                             " is not offered in this PC's country (1 to " + std::to_string(last) + ")");
            return;
        }
        channels->setCurrentIndex(*answers_.channel);
        add(*answers_.channel == 0 ? std::string("channel automatic") : "channel " + std::to_string(*answers_.channel));
    }
    if (answers_.security) {
        if (auto* security = findControl<QComboBox>(page, CWirelessPage::kSecurity))
            security->setCurrentIndex(static_cast<int>(*answers_.security));
        add(std::string("security ") + securityName(*answers_.security));
    }
    if (answers_.key) {
        keyboard::typeInto(findControl<QLineEdit>(page, CWirelessPage::kKey), QString::fromStdString(*answers_.key));
        add("key (hidden)");
    }
    say("  answers: " + (line.empty() ? std::string("the router's wireless settings as the page shows them") : line));
}

QString CAnsweringUser::noticeKey(const QString& text) const
{
    static constexpr const char* kKeys[] = {
        "IDS_STRING_NO_ADAPTER",   "IDS_STRING_CABLE_ERROR",   "IDS_STRING_NO_DEVICE",
        "IDS_STRING_LOGIN_PW_ERROR", "IDS_STRING_WARNING_FACTORY_DEFAULT", "IDS_STRING_WAN_DISCONNECTED",
        "IDS_STRING_WAN_IP_FAIL",  "IDS_STRING_DNS_ERROR",     "IDS_STRING_PROXY_ERROR",
        "IDS_STRING_ROUTER_NO_ANSWER",
    };
    for (const char* key : kKeys)
        if (frame_->app().text(QString::fromLatin1(key)) == text)
            return QString::fromLatin1(key);
    return {};
}

void CAnsweringUser::answerNotice(CNoticeDlg& box)
{
    auto* message = qobject_cast<QLabel*>(box.control(1008));
    const QString text = message != nullptr ? message->text() : QString();
    const int page = frame_->shownIndex();
    takePicture(box, QStringLiteral("notice"));
    if (!ending_ && box.mode() == CNoticeDlg::Password && !passwordTyped_ && !answers_.routerPassword.empty()) {
        passwordTyped_ = true;
        say("  answers: the router's password (hidden)");
        keyboard::typeInto(qobject_cast<QLineEdit*>(box.control(1010)), QString::fromStdString(answers_.routerPassword));
        if (auto* ok = qobject_cast<QPushButton*>(box.control(1)))
            ok->click();
        return;
    }
    if (!ending_) {
        const QString key = noticeKey(text);
        const RoadEnd end = endForNotice(page, key.toStdString());
        std::string why = "page " + std::to_string(page) + ": " + oneLine(text);
        if (end == RoadEnd::InternetCheck) {
            auto* check = qobject_cast<CInternetCheckPage*>(frame_->page(18));
            const auto stage = check == nullptr                                 ? CInternetCheckPage::Stage::Idle
                               : check->stage() == CInternetCheckPage::Stage::Failed ? check->failedStage()
                                                                                     : check->stage();
            why = std::string("the Internet check failed at ") + stageName(stage) + ": " + oneLine(text);
        }
        stop(end, why);
    }
    release(box);
}

void CAnsweringUser::release(CNoticeDlg& box)
{
    // The answer that ends the page's work: never a retry, and never a password tried again.
    int button = 1;
    switch (box.mode()) {
    case CNoticeDlg::Password:
        button = 1011;
        break;
    case CNoticeDlg::Confirm:
        button = 2;
        break;
    case CNoticeDlg::Question:
        button = 1043;
        break;
    default:
        break;
    }
    if (auto* push = qobject_cast<QPushButton*>(box.control(button)); push != nullptr && push->isVisible())
        push->click();
    else
        box.reject();
}

void CAnsweringUser::closeWhenFree()
{
    if (closed_)
        return;
    const int shown = frame_->shownIndex();
    CSkinButton* close = frame_->button(CWizardDlg::kClose);
    const bool free = shown == 19 || (close->isVisible() && close->isEnabled());
    if (!free && actedFor_.elapsed() < kClosingMs)
        return;
    takePicture(*frame_, QStringLiteral("page%1").arg(shown, 2, 10, QLatin1Char('0')));
    closed_ = true;
    timer_.stop();
    if (end_ == RoadEnd::Finished)
        frame_->accept();
    else
        frame_->reject();
}
