/*
 * Carries out the connection type page: four skinned, mutually exclusive radios for dynamic,
 * static, PPPoE and other, and six two-character edits for a MAC address that are visible only
 * while the clone box is ticked. Entering forward checks the radio that matches the stored
 * connectionChoice. Next stores the clone flag and the joined address, then the choice and, for
 * the first three radios, the WAN type, and hands the choice to the navigation table.
 */
#include "pages/connection_type_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "app/control_id.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "controls/skin_button.h"
#include "logic/navigation_table.h"

namespace {
// Resource ids of the radio faces, passed to setFaceResources below.
constexpr int kRadioNormal = 185;
constexpr int kRadioChosen = 186;
constexpr int kRadioDisabled = 187;
constexpr int kRadioShape = 188;
}  // namespace

CSkinButton* CConnectionTypePage::radio(int id) const { return findControl<CSkinButton>(this, id); }

void CConnectionTypePage::OnInitDialog()
{
    showBackground(QStringLiteral("PAGE06A"));
    if (auto* label = findControl<QLabel>(this, kMacLabel)) {
        label->setPixmap(QPixmap(app().imagePath(QStringLiteral("OSTBACKGROUND"), QStringLiteral("CLONE_MAC_LABEL"))));
        label->hide();
    }
    QFont bold = font();
    bold.setBold(true);
    // Edits are kept by position 0 to 5, left to right, so the address is split and joined in
    // order; each starts hidden.
    for (int i = 0; i < 6; ++i) {
        QLineEdit* edit = findControl<QLineEdit>(this, kFirstMacEdit + i);
        macEdits_[static_cast<std::size_t>(i)] = edit;
        if (edit == nullptr)
            continue;
        edit->setMaxLength(2);
        edit->setFont(bold);
        edit->hide();
        // Each edit reports its own position, which macEdited uses to find its right neighbour.
        connect(edit, &QLineEdit::textChanged, this, [this, i] { macEdited(i); });
    }
    for (int id : {kDynamic, kPppoe, kStatic, kOther}) {
        if (CSkinButton* button = radio(id)) {
            button->setCheckable(true);
            // autoExclusive makes the four buttons behave as one radio group, so checking one
            // unchecks the others.
            button->setAutoExclusive(true);
            // Enter on a radio is the page's Next, as in any dialog.
            button->setAutoDefault(false);
            button->setFaceResources(kRadioNormal, kRadioChosen, 0, kRadioDisabled, 0, kRadioShape);
        }
    }
    if (auto* clone = findControl<QCheckBox>(this, kMacClone))
        connect(clone, &QCheckBox::toggled, this, &CConnectionTypePage::macCloneClicked);
}

void CConnectionTypePage::onShown()
{
    if (!frame().takingPictures())
        frame().lockButtons(0);
}

void CConnectionTypePage::OnEnterForward()
{
    const int choice = app().wizardSettings.connectionChoice;
    // Choice 1 selects dynamic, 2 static, 3 PPPoE and 4 other; any other value gives id 0, and a
    // radio is checked only when one is found for it.
    const int id = choice == 1 ? kDynamic : choice == 2 ? kStatic : choice == 3 ? kPppoe : choice == 4 ? kOther : 0;
    if (CSkinButton* button = radio(id))
        button->setChecked(true);
    showBackground(choice == 3 ? QStringLiteral("PAGE06B") : QStringLiteral("PAGE06A"));
}

void CConnectionTypePage::macCloneClicked(bool ticked)
{
    if (auto* label = findControl(this, kMacLabel))
        label->setVisible(ticked);
    for (QLineEdit* edit : macEdits_)
        if (edit != nullptr)
            edit->setVisible(ticked);
    if (!ticked)
        return;
    const QString& mac = app().wizardSettings.macCloneAddress;
    if (mac.isEmpty())
        return;
    // The stored address is read as pairs three characters apart: for "00:11:22:33:44:55", edit 2
    // gets mid(6, 2), which is "22".
    for (int i = 0; i < 6; ++i)
        if (QLineEdit* edit = macEdits_[static_cast<std::size_t>(i)])
            edit->setText(mac.mid(i * 3, 2));
}

void CConnectionTypePage::macEdited(int position)
{
    QLineEdit* edit = macEdits_[static_cast<std::size_t>(position)];
    // Focus moves on only when the edit has focus and holds two characters, and the last edit has
    // no neighbour to move to.
    if (position < 5 && edit != nullptr && edit->text().size() == 2 && edit->hasFocus())
        if (QLineEdit* right = macEdits_[static_cast<std::size_t>(position + 1)])
            right->setFocus();
}

int CConnectionTypePage::OnLeaveNext()
{
    WizardSettings& settings = app().wizardSettings;
    auto* clone = findControl<QCheckBox>(this, kMacClone);
    // With the box unticked only the flag is cleared; the stored address stays for the next time
    // the box is ticked.
    if (clone != nullptr && clone->isChecked()) {
        settings.macCloneEnabled = 1;
        QStringList parts;
        for (QLineEdit* edit : macEdits_)
            parts.append(edit != nullptr ? edit->text() : QString());
        // Six edits holding 00, 11, 22, 33, 44 and 55 give "00:11:22:33:44:55", the form
        // macCloneClicked splits; a missing edit leaves an empty pair between colons.
        settings.macCloneAddress = parts.join(QLatin1Char(':'));
    } else {
        settings.macCloneEnabled = 0;
    }

    auto chosen = [this](int id) {
        const CSkinButton* button = radio(id);
        return button != nullptr && button->isChecked();
    };
    // connection stays None when no radio is checked, and the navigation table receives it that
    // way.
    navigation::Connection connection = navigation::Connection::None;
    if (chosen(kDynamic)) {
        settings.connectionChoice = 1;
        settings.wanType = 1;
        connection = navigation::Connection::Dynamic;
    } else if (chosen(kStatic)) {
        settings.connectionChoice = settings.wanType = 2;
        connection = navigation::Connection::Static;
    } else if (chosen(kPppoe)) {
        settings.connectionChoice = settings.wanType = 3;
        connection = navigation::Connection::Pppoe;
    } else if (chosen(kOther)) {
        // Other leaves wanType as it was and shows the frame's WAN type list, which the VPN and
        // BigPond pages hide again.
        settings.connectionChoice = 4;
        frame().wanTypeList()->show();
        connection = navigation::Connection::Vpn;
    }
    return navigation::nextFromConnectionType(connection, settings);
}
