/*
 * Watches address controls on one page, whose child QObject the checker is. On each fieldChanged,
 * the control's values are recorded and the 10 ms single-shot timer for its kind is started. When
 * the timer fires, address_rules compares the recorded values with the control's current ones, and
 * any resulting message is shown.
 */
#include "pages/address_field_check.h"

#include "app/wizard_page.h"
#include "controls/ip_address_ctrl.h"
#include "pages/settings_page_support.h"

using address_rules::FieldKind;

CAddressFieldCheck::CAddressFieldCheck(CWizardPage& page) : QObject(&page), page_(page)
{
    for (QTimer* timer : {&addressTimer_, &maskTimer_}) {
        timer->setSingleShot(true);
        timer->setInterval(kDelayMs);
        timer->setTimerType(Qt::PreciseTimer);
    }
    connect(&addressTimer_, &QTimer::timeout, this, [this] { check(FieldKind::Address); });
    connect(&maskTimer_, &QTimer::timeout, this, [this] { check(FieldKind::SubnetMask); });
}

void CAddressFieldCheck::watch(CIPAddressCtrl* control, FieldKind kind)
{
    if (control == nullptr)
        return;
    connect(control, &CIPAddressCtrl::fieldChanged, this, [this, control, kind] { recordChange(control, kind); });
}

void CAddressFieldCheck::recordChange(CIPAddressCtrl* control, FieldKind kind)
{
    recorded_ = control->fieldValues();
    // A new change restarts a running timer, so quick edits are judged once, against the last
    // recorded values; watched_ turns null if the control is deleted, which check tests first.
    watched_ = control;
    (kind == FieldKind::SubnetMask ? maskTimer_ : addressTimer_).start();
}

void CAddressFieldCheck::check(FieldKind kind)
{
    if (watched_.isNull())
        return;
    const QString key = address_rules::messageKey(address_rules::fieldCheck(kind, recorded_, watched_->fieldValues()));
    if (!key.isEmpty())
        tellUser(page_, key);
}
