// Every language of the wizard in its windows, off screen: every page in each of its states,
// every notice and the reset hint. Each text is measured against its control in the font it is
// drawn in, no text may show in English where the language has its own, and a picture of each
// goes to screenshots/languages/.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QStyleOptionComboBox>

#include <map>
#include <set>

#include "app/control_id.h"
#include "app/notice_dlg.h"
#include "app/wizard_page.h"
#include "controls/skin_button.h"
#include "language_codes.h"
#include "logic/language_table.h"
#include "logic/navigation_table.h"
#include "pages/connection_type_page.h"
#include "pages/wireless_page.h"
#include "wizard_fixture.h"

namespace {

// Every picture goes here, one per language code and place, named by Walk::look.
const QString kPictures = QStringLiteral(OSTSETUP_SCREENSHOT_DIR "/languages");

// Maps a folder code back to a language identifier by trying each 16-bit identifier in rising
// order and returning the first whose languageCodeFor result matches. For "ES", 1034 and 3082 both
// match and 1034 is returned. "US" is answered at once with 1033, because the search would
// otherwise stop at an earlier identifier that languageCodeFor also maps to "US", such as 0.
std::uint16_t languageIdOf(const QString& code)
{
    if (code == QLatin1String("US"))
        return 1033;
    for (int id = 0; id <= 0xffff; ++id)
        if (languageCodeFor(static_cast<std::uint16_t>(id)) == code)
            return static_cast<std::uint16_t>(id);
    // No identifier gives this code.
    return 0;
}

// The notices the pages show, each in the mode it is shown in.
struct NoticeUse {
    // Text key, resolved through the application's text() in the walked language.
    const char* key;
    // A CNoticeDlg mode, which decides which buttons and fields surround the text.
    int mode;
};
// IDS_STRING_WAN_DISCONNECTED and IDS_STRING_PROXY_ERROR each appear in two modes because the
// layout differs by mode. Each pairing is measured separately, and each picture name carries both
// key and mode so neither overwrites the other.
const NoticeUse kNotices[] = {
    {"IDS_STRING_NO_ADAPTER", CNoticeDlg::Plain},        {"IDS_STRING_CABLE_ERROR", CNoticeDlg::Plain},
    {"IDS_STRING_NO_DEVICE", CNoticeDlg::Plain},         {"IDS_STRING_LOGIN_PW_ERROR", CNoticeDlg::Password},
    {"IDS_STRING_WARNING_FACTORY_DEFAULT", CNoticeDlg::Plain}, {"IDS_STRING_WAN_DISCONNECTED", CNoticeDlg::Plain},
    {"IDS_STRING_WAN_DISCONNECTED", CNoticeDlg::Confirm}, {"IDS_STRING_FIELD_EMPTY", CNoticeDlg::Plain},
    {"IDS_STRING_PW_DISMATCH", CNoticeDlg::Plain},       {"IDS_STRING_WEP_10_HEX", CNoticeDlg::Plain},
    {"IDS_STRING_PASSPHRASE_LENGTH", CNoticeDlg::Plain}, {"IDS_STRING_CHANG_DHCP", CNoticeDlg::Question},
    {"IDS_STRING_GATEWAY_ERROR", CNoticeDlg::Confirm},   {"IDS_STRING_DNS_ERROR", CNoticeDlg::Confirm},
    {"IDS_STRING_PROXY_ERROR", CNoticeDlg::Proxy},       {"IDS_STRING_PROXY_ERROR", CNoticeDlg::Confirm},
    {"IDS_STRING_WAN_IP_FAIL", CNoticeDlg::Confirm},     {"IDS_STRING_ROUTER_NO_ANSWER", CNoticeDlg::Confirm},
    {"IDS_MESSAGE_IP_ADDRESS_INVALID", CNoticeDlg::Plain},
    {"IDS_MESSAGE_SUBNET_INVALIID", CNoticeDlg::Plain},  {"IDS_MESSAGE_GATEWAY", CNoticeDlg::Plain},
    {"IDS_MESSAGE_DNS1", CNoticeDlg::Plain},             {"IDS_MESSAGE_DNS2", CNoticeDlg::Plain},
    {"IDS_MESSAGE_SERVER", CNoticeDlg::Plain},           {"IDS_IP_WARNING_MSG1", CNoticeDlg::Plain},
    {"IDS_IP_WARNING_MSG2", CNoticeDlg::Plain},          {"IDS_IP_WARNING_MSG3", CNoticeDlg::Plain},
    {"IDS_IP_WARNING_MSG4", CNoticeDlg::Plain},
};

// Only these kinds are measured and checked for overlap; containers and pages are left out because
// they enclose other controls by design.
bool isControl(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QProgressBar*>(w);
}

// What a language shows: each text by where it shows, and what does not fit.
class Walk {
public:
    // code_ starts every picture file name and every problem line.
    explicit Walk(QString code) : code_(std::move(code)) {}

    // Measures every visible text of the window in its current state and takes its picture.
    void look(QWidget& window, const QString& where)
    {
        // Handles pending shows, hides and layout requests so that the state just set, such as a
        // new page or combo index, is what gets measured.
        QCoreApplication::processEvents();
        // isVisibleTo is judged against the window, so controls of pages not currently shown drop
        // out. The gathered list also serves as the set of overlap candidates for each measured
        // text.
        const QList<QWidget*> all = window.findChildren<QWidget*>();
        std::vector<QWidget*> controls;
        for (QWidget* w : all)
            if (w->isVisibleTo(&window) && isControl(w))
                controls.push_back(w);
        for (QWidget* w : controls)
            measure(window, where, w, controls);
        // The fixed product titles are skipped so they are not taken for English leftovers; a
        // localised title, such as the loading box's progress count, is recorded.
        if (window.windowTitle() != QLatin1String(CWizardApp::kTitle) && window.windowTitle() != QLatin1String("Tarvex"))
            texts_[where + " window title"] = window.windowTitle();
        QDir().mkpath(kPictures);
        // For example, code "DE" at "page06 security 1" is saved as DE-page06-security-1.png.
        QString file = QStringLiteral("%1/%2-%3.png").arg(kPictures, code_, where);
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        window.grab().save(file);
    }

    // Appends rather than failing, so one test run reports every problem of a language at once.
    void problem(const QString& where, const QString& name, const QString& what)
    {
        problems_ += QStringLiteral("%1, %2, %3: %4\n").arg(code_, where, name, what);
    }

    // Keys are "where name", so two walks in different languages can be matched place by place.
    const std::map<QString, QString>& texts() const { return texts_; }
    const QString& problems() const { return problems_; }

private:
    // Records the words, then makes three checks: the needed rectangle, measured from the
    // control's origin, must fit inside the control; the same rectangle, placed on the window,
    // must not cross another visible control; and the control's font must have a glyph for every
    // non-space letter.
    void text(const QString& where, const QString& name, QWidget* w, const QString& words, QRect needed,
              const std::vector<QWidget*>& controls, QWidget& window)
    {
        texts_[where + " " + name] = words;
        // For example, a 100x20 label whose text needs 120x16 is reported as needing 120x16
        // against 100x20.
        if (!w->rect().contains(needed))
            problem(where, name, QStringLiteral("\"%1\" needs %2x%3, the control has %4x%5")
                                     .arg(words).arg(needed.width()).arg(needed.height()).arg(w->width()).arg(w->height()));
        // Only the text's own extent is placed on the window, so a wide control holding short text
        // does not count as overlapping its neighbours.
        const QRect onWindow(w->mapTo(&window, needed.topLeft()), needed.size());
        // Ancestors and descendants are skipped because a parent's area always contains its
        // child's.
        for (QWidget* other : controls)
            if (other != w && !other->isAncestorOf(w) && !w->isAncestorOf(other) &&
                QRect(other->mapTo(&window, QPoint(0, 0)), other->size()).intersects(onWindow))
                problem(where, name, "\"" + words + "\" runs over " + other->objectName());
        const QRawFont raw = QRawFont::fromFont(w->font());
        QString missing;
        // toUcs4 yields whole code points, so letters outside the Basic Multilingual Plane are
        // checked as single characters rather than as surrogate halves. All missing letters are
        // gathered into one problem line.
        for (const char32_t letter : words.toUcs4())
            if (!QChar::isSpace(letter) && !raw.supportsCharacter(letter))
                missing += QString::fromUcs4(&letter, 1);
        if (!missing.isEmpty())
            problem(where, name, QStringLiteral("%1 has no glyph for \"%2\"").arg(raw.familyName(), missing));
    }

    // Works out, for each kind of control, how much room its text needs. CSkinButton is tried
    // ahead of QPushButton, so the skin rule applies to it. Line edits, progress bars and other
    // buttons reach no branch and serve only as overlap targets.
    void measure(QWidget& window, const QString& where, QWidget* w, const std::vector<QWidget*>& controls)
    {
        const QFontMetrics metrics(w->font());
        const QString name = w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // A label showing a picture is checked only for the picture's size; any text it holds
            // is ignored.
            if (!label->pixmap().isNull()) {
                // deviceIndependentSize compares a high-density picture in widget units rather
                // than raw pixels.
                const QSize picture = label->pixmap().deviceIndependentSize().toSize();
                if (picture.width() > label->width() || picture.height() > label->height())
                    problem(where, name, QStringLiteral("its picture is %1x%2, the control %3x%4")
                                             .arg(picture.width()).arg(picture.height()).arg(label->width()).arg(label->height()));
                return;
            }
            const QString words = label->text().trimmed();
            // A blank label is not recorded, so the English comparison reports it as showing
            // nothing wherever English has text there.
            if (words.isEmpty())
                return;
            // A wrapping label is measured at its own width with 10000 pixels of height available,
            // so only its height can overflow. A single-line label is measured unwrapped, so its
            // width can overflow.
            const QRect needed = label->wordWrap()
                                     ? metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, words)
                                     : QRect(QPoint(0, 0), metrics.size(0, words));
            text(where, name, w, words, QRect(QPoint(0, 0), needed.size()), controls, window);
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            // The size hint's width includes the check indicator. The height is the box's own, so
            // only the width is judged.
            text(where, name, w, box->text(), QRect(QPoint(0, 0), QSize(box->sizeHint().width(), box->height())), controls, window);
        } else if (auto* skin = qobject_cast<CSkinButton*>(w)) {
            // The text's advance plus an 8-pixel margin; the height is capped at the control's, so
            // only the width can fail.
            if (!skin->text().isEmpty())
                text(where, name, w, skin->text(),
                     QRect(QPoint(0, 0), QSize(metrics.horizontalAdvance(skin->text()) + 8, std::min(metrics.height(), w->height()))),
                     controls, window);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty())
                return;
            // The style adds the button's frame and padding to the text size, with '&' mnemonics
            // left out of the width. The height is capped at the button's, so only the width is
            // judged.
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QSize size = button->style()->sizeFromContents(QStyle::CT_PushButton, &option,
                                                                 metrics.size(Qt::TextShowMnemonic, button->text()), button);
            text(where, name, w, button->text(), QRect(0, 0, size.width(), std::min(size.height(), w->height())), controls, window);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // Every item of the list is measured, not only the current one, each under "name item
            // i", so a long entry is reported even while hidden in the drop-down.
            for (int i = 0; i < list->count(); ++i) {
                QStyleOptionComboBox option;
                option.initFrom(list);
                const QString item = list->itemText(i);
                const QSize size = list->style()->sizeFromContents(
                    QStyle::CT_ComboBox, &option, QSize(metrics.horizontalAdvance(item), metrics.height()), list);
                text(where, QStringLiteral("%1 item %2").arg(name).arg(i), w, item,
                     QRect(0, 0, size.width(), std::min(size.height(), w->height())), controls, window);
            }
        }
    }

    QString code_;
    // Each text seen, keyed by "where name"; a later look at the same place overwrites the earlier
    // text.
    std::map<QString, QString> texts_;
    // One line per problem, each starting with the language code.
    QString problems_;
};

// Walks every page in each state, every notice and the reset hint of the wizard in one language.
Walk walkTheWizard(const QString& code)
{
    Walk walk(code);
    // The wizard starts on the xp profile with the identifier of the walked language.
    WizardRun run(xpWith({{"language", languageIdOf(code)}}));
    CWizardDlg& frame = run.open();
    // If the wizard opened any folder other than this code's, every text would come from the wrong
    // language; for "DE" the folder must end in "/DE".
    if (!run.app->languageDirectory.endsWith(QStringLiteral("/") + code))
        walk.problem("start", "language folder", "the wizard opened " + run.app->languageDirectory);
    for (int i = 0; i < navigation::kPageCount; ++i) {
        frame.showPageOnly(i);
        // Zero-padded, for example "page07", so keys and pictures sort in page order.
        const QString where = QStringLiteral("page%1").arg(i, 2, 10, QLatin1Char('0'));
        // The summary page is looked at once per security mode 0, 1 and 2, with a fixed SSID and
        // key. OnEnterForward runs again each time so the page picks up the new mode.
        if (i == 6) {
            // The summary's picture follows the security chosen on the wireless page.
            auto& settings = run.app->wizardSettings;
            settings.ssid = QStringLiteral("510-24");
            settings.securityKey = QStringLiteral("12345");
            for (const char* mode : {"0", "1", "2"}) {
                settings.securityMode = QString::fromLatin1(mode);
                frame.page(6)->OnEnterForward();
                walk.look(frame, where + " security " + mode);
            }
            continue;
        }
        if (i == 9) {
            walk.look(frame, where);
            // The page is looked at as shown and again with MAC cloning ticked. If the box is not
            // found, only the first look happens.
            if (auto* clone = findControl<QCheckBox>(frame.page(9), CConnectionTypePage::kMacClone)) {
                clone->click();
                walk.look(frame, where + " mac clone");
            }
            continue;
        }
        if (i == 16) {
            auto* security = findControl<QComboBox>(frame.page(16), CWirelessPage::kSecurity);
            // One look per entry of the page's security list; if the list is not found, the page
            // gets no look at all.
            for (int s = 0; security != nullptr && s < security->count(); ++s) {
                security->setCurrentIndex(s);
                walk.look(frame, where + QStringLiteral(" security %1").arg(s));
            }
            continue;
        }
        // On pages 13 to 15 the WAN type list is shown for the look. It is hidden again afterwards
        // so it does not appear on the other pages.
        if (i >= 13 && i <= 15)
            frame.wanTypeList()->show();
        walk.look(frame, where);
        frame.wanTypeList()->hide();
    }
    // The start page stays behind the notices and hint that follow.
    frame.showPageOnly(0);

    for (const NoticeUse& use : kNotices) {
        // Each notice gets a fresh box that is destroyed at the end of its iteration, so no mode's
        // layout carries over to the next.
        CNoticeDlg box(*run.app, &frame);
        box.setMode(use.mode);
        box.setText(run.app->text(QString::fromLatin1(use.key)));
        box.show();
        walk.look(box, QStringLiteral("notice %1 mode %2").arg(QString::fromLatin1(use.key)).arg(use.mode));
        box.hide();
    }
    {
        // The loading box's title counts its progress in the language.
        auto* box = new CNoticeDlg(*run.app, &frame);
        box->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<CNoticeDlg> loading = box;
        box->setMode(CNoticeDlg::Loading);
        box->show();
        // The box is looked at only once progress has begun, so its title carries a count.
        if (!waitUntil([&] { return box->progress() > 0; }, 5000))
            walk.problem("loading box", "progress", "never started");
        walk.look(*box, QStringLiteral("loading box"));
        // hurry drives the box to the end, after which it closes and deletes itself.
        box->hurry();
        if (!waitUntil([&] { return loading.isNull(); }, 5000))
            walk.problem("loading box", "close", "never closed");
    }
    {
        QDialog hint(&frame);
        hint.resize(420, 170);
        // Template 193 is laid out in a plain 420x170 dialog and looked at like the other windows.
        run.app->loadTemplate(193, &hint);
        hint.show();
        walk.look(hint, QStringLiteral("reset hint"));
    }
    return walk;
}

class EveryLanguageWindow : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryLanguageWindow, EveryTextFitsAndSpeaksTheLanguage)
{
    // The parameter is a language folder code, such as "DE".
    const QString code = QString::fromStdString(GetParam());
    const Walk walk = walkTheWizard(code);
    EXPECT_TRUE(walk.problems().isEmpty()) << walk.problems().toStdString();
    // Guards against a walk that measured almost nothing and so found no problems.
    EXPECT_GT(walk.texts().size(), 60u) << "the walk saw too few texts to judge";
    if (code == QLatin1String("US"))
        return;

    // The same place in English: a text that is the English one came from an English default.
    const Walk english = walkTheWizard(QStringLiteral("US"));
    // Words that are the same in every language, such as protocol and security names.
    static const std::set<QString> sameEverywhere = {"OK", "PPTP", "L2TP", "BigPond", "WEP64", "WPA-PSK", "WPA2-PSK"};
    // Words that are the language's own although English spells them the same.
    static const std::map<QString, std::set<QString>> sameInLanguage = {
        {"ES", {"No"}}, {"IT", {"No", "Password:"}}, {"PT", {"OK"}},
    };
    QString leftovers;
    for (const auto& [where, words] : walk.texts()) {
        const auto theirs = english.texts().find(where);
        const bool isList = where.contains(QStringLiteral("IDC_1053")) || where.contains(QStringLiteral("IDC_1058"));
        const auto own = sameInLanguage.find(code);
        if (theirs == english.texts().end() || theirs->second != words || isList || sameEverywhere.count(words) != 0 ||
            (own != sameInLanguage.end() && own->second.count(words) != 0) ||
            !words.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2}"))))
            continue;
        leftovers += QStringLiteral("%1 %2: \"%3\" is the English text\n").arg(code, where, words);
    }
    // The reverse check: a place English fills that the language leaves unrecorded. Only IDC_1053
    // is exempt here.
    for (const auto& [where, words] : english.texts())
        if (walk.texts().count(where) == 0 && !where.contains(QStringLiteral("IDC_1053")))
            leftovers += QStringLiteral("%1 %2: shows nothing where English shows \"%3\"\n").arg(code, where, words);
    EXPECT_TRUE(leftovers.isEmpty()) << leftovers.toStdString();
}

// One test per code from languageCodes(), named by the code itself, for example
// Languages/EveryLanguageWindow.EveryTextFitsAndSpeaksTheLanguage/DE.
INSTANTIATE_TEST_SUITE_P(Languages, EveryLanguageWindow, ::testing::ValuesIn(languageCodes()),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
