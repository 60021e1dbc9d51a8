#pragma once

#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include "app/control_id.h"
#include "controls/ip_address_ctrl.h"
#include "notice_user.h"
#include "pages/address_field_check.h"
#include "wizard_fixture.h"

// Typing into the settings pages as a person does: select what a field holds, delete it, type.

inline void retype(QLineEdit* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// "10.0..2" leaves the third field blank; fields past the text's parts are emptied.
inline void typeAddress(CIPAddressCtrl* control, const QString& address)
{
    ASSERT_NE(control, nullptr);
    const QStringList parts = address.split(QLatin1Char('.'));
    for (int i = 0; i < 4; ++i)
        retype(control->field(i), i < parts.size() ? parts[i] : QString());
}

// Runs the window until the address field check of the page has judged the last change; a
// notice it raised has been answered by then.
inline bool fieldCheckDone(const QWidget* page)
{
    const auto* check = page->findChild<CAddressFieldCheck*>();
    if (check == nullptr || !waitUntil([check] { return !check->pending(); }, 2000))
        return false;
    // What the check told is read and answered before the test looks on.
    NoticeUser::settle();
    return true;
}

// The text of the last notice the user answered; empty when there was none.
inline QString lastSeen(const NoticeUser& user) { return user.seen().isEmpty() ? QString() : user.seen().last(); }
