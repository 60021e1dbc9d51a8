#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "logic/address_rules.h"

class CIPAddressCtrl;
class CWizardPage;

// Tells the user why an address control changed a field they typed: the values the control
// held when it announced the change are compared with those it holds 10 ms later, once it has
// corrected a field out of its range. It corrects nothing itself.
class CAddressFieldCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 10;

    explicit CAddressFieldCheck(CWizardPage& page);

    void watch(CIPAddressCtrl* control, address_rules::FieldKind kind);
    // A change is recorded and not yet judged.
    bool pending() const { return addressTimer_.isActive() || maskTimer_.isActive(); }

private:
    void recordChange(CIPAddressCtrl* control, address_rules::FieldKind kind);
    void check(address_rules::FieldKind kind);

    CWizardPage& page_;
    address_rules::Octets recorded_{};
    QPointer<CIPAddressCtrl> watched_;
    // One timer per kind of control, as an address and a mask are judged differently.
    QTimer addressTimer_;
    QTimer maskTimer_;
};
