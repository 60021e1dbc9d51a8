/*
 * Gives screen-reader names to the frame's and pages' controls from a table of page, control ID
 * and key. Each name comes from the OSTNAMES section through the application. name falls back to
 * the control's caption property when the lookup finds nothing, and copies the name onto an
 * address control's four fields. nameFrame takes the rows with page -1, and namePage takes the
 * rows of its own index, titles the page itself and, on page 9, names six MAC fields.
 */
#include "app/control_names.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/control_id.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "app/wizard_page.h"
#include "controls/skin_button.h"
#include "controls/ip_address_ctrl.h"
#include "logic/navigation_table.h"

namespace control_names {

namespace {

// One row of kNamed: the control's numeric ID is found through findControl as the object name
// IDC_<id>, and key is the OSTNAMES entry to speak.
struct Named {
    int page;  // -1: the frame
    int id;
    const char* key;
};

// Controls named by their template ID. The frame's Close, the wireless key and its pictures
// change their words with the page's state and are named where that changes.
constexpr Named kNamed[] = {
    {-1, CWizardDlg::kQuickInstall, "BTN_QUICK_INSTALL"},
    {-1, CWizardDlg::kBack, "BTN_BACK"},
    {-1, CWizardDlg::kNext, "BTN_NEXT"},
    {-1, CWizardDlg::kBigExit, "BTN_BIG_EXIT"},
    {-1, CWizardDlg::kWanTypeList, "CONNECTION_4"},
    {0, 1068, "BTN_MANUAL"},
    {0, 1070, "BTN_QIG"},
    {0, 1071, "BTN_ACROBAT"},
    {0, 1072, "BTN_SUPPORT"},
    {9, 1014, "CONNECTION_1"},
    {9, 1016, "CONNECTION_2"},
    {9, 1015, "CONNECTION_3"},
    {9, 1017, "CONNECTION_4"},
    {9, 1075, "CLONE_MAC_LABEL"},
    {10, 1025, "CHOOSER_1"},
    {10, 1026, "CHOOSER_2"},
    {10, 1027, "CHOOSER_3"},
    {11, 1059, "IPLABEL"},
    {11, 1025, "IPLABEL_1"},
    {11, 1026, "IPLABEL_2"},
    {11, 1027, "IPLABEL_3"},
    {11, 1028, "IPLABEL_4"},
    {11, 1029, "IPLABEL_5"},
    {12, 1060, "PPPOELABEL"},
    {12, 1018, "PPPOELABEL_1"},
    {12, 1010, "PPPOELABEL_2"},
    {12, 1020, "PPPOELABEL_3"},
    {13, 1061, "PPTPLABEL"},
    {13, 1018, "PPTPLABEL_1"},
    {13, 1035, "PPTPLABEL_2"},
    {13, 1020, "PPTPLABEL_3"},
    {13, 1033, "PPTPLABEL_4"},
    {14, 1062, "L2TPLABEL"},
    {14, 1018, "L2TPLABEL_1"},
    {14, 1035, "L2TPLABEL_2"},
    {14, 1020, "L2TPLABEL_3"},
    {14, 1033, "L2TPLABEL_4"},
    {15, 1063, "BIGPONDLABEL"},
    {15, 1018, "BIGPONDLABEL_1"},
    {15, 1035, "BIGPONDLABEL_2"},
    {15, 1020, "BIGPONDLABEL_3"},
    {15, 1040, "BIGPONDLABEL_4"},
    {16, 1021, "PAGE08_1"},
    {16, 1023, "PAGE08_2"},
    {16, 1024, "PAGE08_3"},
};

// The page picture's key that names page index: its title.
QString pageKey(int index)
{
    // Page 10 has its own title key. Every other index takes navigation::backgroundKey's key, and
    // an empty key leaves the page unnamed in namePage.
    if (index == 10)
        return QStringLiteral("CHOOSER");
    return QString::fromLatin1(navigation::backgroundKey(index));
}

}  // namespace

QString spoken(const CWizardApp& app, const QString& key)
{
    // words starts empty, so a key that lookup does not fill returns an empty string, which
    // callers treat as no name.
    QString words;
    app.lookup(QStringLiteral("OSTNAMES"), key, words);
    return words;
}

void name(QWidget* control, const CWizardApp& app, const QString& key)
{
    if (control == nullptr)
        return;
    // A control without a caption property gets an empty name, since an invalid QVariant converts
    // to an empty string.
    QString words = spoken(app, key);
    if (words.isEmpty())
        words = control->property("caption").toString();
    control->setAccessibleName(words);
    // All four fields carry the control's name, so the name is heard whichever field has focus.
    if (auto* address = qobject_cast<CIPAddressCtrl*>(control))
        for (int i = 0; i < 4; ++i)
            address->field(i)->setAccessibleName(words);
}

void nameFrame(CWizardDlg& frame)
{
    const CWizardApp& app = frame.app();
    // The language list takes its name from its label without colons and with spacing collapsed,
    // e.g. "Language :" becomes "Language".
    if (QWidget* label = frame.languageLabel())
        frame.languageList()->setAccessibleName(label->property("text").toString().remove(QLatin1Char(':')).simplified());
    for (const Named& named : kNamed) {
        if (named.page >= 0)
            continue;
        // The WAN type list is not one of the frame's buttons, so it is searched by object name
        // among the frame's children. Every other frame row goes through frame.button.
        QWidget* control = named.id == CWizardDlg::kWanTypeList ? findControl(&frame, named.id) : frame.button(named.id);
        name(control, app, QString::fromLatin1(named.key));
    }
}

void namePage(CWizardPage& page)
{
    const CWizardApp& app = page.app();
    const int index = page.index();
    // The title is read from key and the description from key_TEXT, e.g. CHOOSER and CHOOSER_TEXT
    // on page 10.
    if (const QString key = pageKey(index); !key.isEmpty()) {
        page.setAccessibleName(spoken(app, key));
        page.setAccessibleDescription(spoken(app, key + QStringLiteral("_TEXT")));
    }
    // Only this page's rows are used, and the search stays under this page. An ID listed for
    // several pages, such as 1018 on pages 12 to 15, therefore names a different control on each.
    for (const Named& named : kNamed)
        if (named.page == index)
            name(findControl(&page, named.id), app, QString::fromLatin1(named.key));
    if (index != 9)
        return;
    // Six fields of two digits, one name with their place.
    const QString mac = spoken(app, QStringLiteral("CLONE_MAC_LABEL_1"));
    // Fields IDC_1076 to IDC_1081 get the label's words plus their position, e.g. "MAC 3" for the
    // third field when the label reads "MAC".
    for (int i = 0; i < 6; ++i)
        if (QWidget* edit = findControl(&page, 1076 + i))
            edit->setAccessibleName(QStringLiteral("%1 %2").arg(mac).arg(i + 1));
}

}  // namespace control_names
