/*
 * Handles five address controls for a static WAN setup. It limits their first fields, attaches
 * per-field checks, proposes a mask once the address is complete, and fills untouched controls
 * from the router. On Next it validates the entries, stores them in the wizard settings and picks
 * the next page. The router is read only on the first show after a forward entry, through the
 * shared reading coroutine, and never while the frame takes pictures.
 */
#include "pages/static_ip_page.h"

#include <QLabel>

#include <array>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/control_id.h"
#include "app/wizard_app.h"
#include "app/wizard_dlg.h"
#include "client/device_client.h"
#include "controls/ip_address_ctrl.h"
#include "logic/address_rules.h"
#include "logic/navigation_table.h"
#include "logic/router_readings.h"
#include "pages/address_field_check.h"
#include "pages/settings_page_support.h"

namespace {
// The order matches the settings fields that fillFromRouter pairs with these controls by position.
constexpr std::array<int, 5> kControls{CStaticIpPage::kIpAddress, CStaticIpPage::kSubnetMask, CStaticIpPage::kGateway,
                                       CStaticIpPage::kPrimaryDns, CStaticIpPage::kSecondaryDns};
// Stored for an empty secondary DNS, and skipped when read back from the router.
const QString kUnset = QStringLiteral("0.0.0.0");
}  // namespace

CIPAddressCtrl* CStaticIpPage::control(int id) const { return findControl<CIPAddressCtrl>(this, id); }

void CStaticIpPage::OnInitDialog()
{
    CWizardPage::OnInitDialog();
    // The mask is left out, so only the other four controls limit their first field to 1 to 223.
    for (int id : {kIpAddress, kGateway, kPrimaryDns, kSecondaryDns})
        if (CIPAddressCtrl* address = control(id))
            address->setFieldRange(0, 1, 223);
    showLabelImage(*this, findControl<QLabel>(this, kLabel), QStringLiteral("IPLABEL"));
    applyEntryFont(frame(), {control(kIpAddress), control(kSubnetMask), control(kGateway), control(kPrimaryDns),
                             control(kSecondaryDns)});

    fieldCheck_ = new CAddressFieldCheck(*this);
    for (int id : kControls)
        fieldCheck_->watch(control(id), id == kSubnetMask ? address_rules::FieldKind::SubnetMask
                                                          : address_rules::FieldKind::Address);
    // After the check has recorded the address.
    if (CIPAddressCtrl* address = control(kIpAddress))
        connect(address, &CIPAddressCtrl::fieldChanged, this, &CStaticIpPage::autoFillMask);
}

void CStaticIpPage::autoFillMask()
{
    CIPAddressCtrl* address = control(kIpAddress);
    CIPAddressCtrl* mask = control(kSubnetMask);
    // Only a blank mask is filled, and only once all four address fields are in, so a mask the
    // user typed is never overwritten.
    if (address == nullptr || mask == nullptr || !mask->isBlank() || address->filledFieldCount() != 4)
        return;
    // The proposal depends on the first field alone. When there is no proposal, the mask stays
    // blank.
    if (const auto proposed = address_rules::autoFilledMask(address->fieldValues()[0]))
        mask->setAddress((*proposed)[0], (*proposed)[1], (*proposed)[2], (*proposed)[3]);
}

void CStaticIpPage::OnEnterForward() { readOnShow_ = true; }

void CStaticIpPage::onShown()
{
    // std::exchange clears the flag on this show, so a later show without a new forward entry
    // reads nothing.
    if (frame().takingPictures() || !std::exchange(readOnShow_, false))
        return;
    fillFromRouter();
}

QCoro::Task<> CStaticIpPage::fillFromRouter()
{
    const auto answer = co_await readRouterOnEntry(
        *this, std::vector<const char*>(std::begin(router_readings::kStaticIds), std::end(router_readings::kStaticIds)),
        kReadingWaitMs);
    // Cancelled work leaves both the controls and the settings untouched.
    if (!answer)
        co_return;
    WizardSettings& settings = app().wizardSettings;
    // The reading goes into the settings first, so they hold the router's values even for controls
    // the user has edited.
    router_readings::applyStaticReading(*answer, settings);
    const std::array<const QString*, 5> fields{&settings.staticIpAddress, &settings.staticSubnetMask,
                                               &settings.staticGateway, &settings.primaryDns, &settings.secondaryDns};
    // What the router holds fills what the user has not typed; a page entered again keeps what
    // the user typed on it.
    for (std::size_t i = 0; i < kControls.size(); ++i)
        if (CIPAddressCtrl* address = control(kControls[i]); address != nullptr && !address->isModified() &&
                                                              fields[i]->compare(kUnset, Qt::CaseInsensitive) != 0)
            address->setAddress(*fields[i]);
}

int CStaticIpPage::OnLeaveNext()
{
    WizardSettings& settings = app().wizardSettings;
    struct Required {
        int id;
        QString* field;
        const char* message;
    };
    // Checked in this order: the first incomplete control gives its message and the page stays,
    // while fields before it are already stored in the settings.
    const Required required[] = {
        {kIpAddress, &settings.staticIpAddress, "IDS_MESSAGE_IP_ADDRESS_INVALID"},
        {kSubnetMask, &settings.staticSubnetMask, "IDS_MESSAGE_SUBNET_INVALIID"},
        {kGateway, &settings.staticGateway, "IDS_MESSAGE_GATEWAY"},
        {kPrimaryDns, &settings.primaryDns, "IDS_MESSAGE_DNS1"},
    };
    for (const Required& entry : required) {
        const CIPAddressCtrl* address = control(entry.id);
        if (address == nullptr || address->filledFieldCount() != 4) {
            tellUser(*this, QString::fromLatin1(entry.message));
            return navigation::kStay;
        }
        *entry.field = address->address();
    }

    const CIPAddressCtrl* secondary = control(kSecondaryDns);
    // A missing secondary control counts as empty.
    const int filled = secondary != nullptr ? secondary->filledFieldCount() : 0;
    // The secondary DNS needs all four fields or none. For example, three filled fields give the
    // DNS2 message.
    if (filled == 4) {
        settings.secondaryDns = secondary->address();
    } else if (filled == 0) {
        settings.secondaryDns = kUnset;
    } else {
        tellUser(*this, QStringLiteral("IDS_MESSAGE_DNS2"));
        return navigation::kStay;
    }

    // The mask control is non-null here, because the loop above returns when it is missing. The
    // rule is applied to its field values, not to the stored text.
    if (!address_rules::subnetMaskValid(control(kSubnetMask)->fieldValues())) {
        tellUser(*this, QStringLiteral("IDS_IP_WARNING_MSG4"));
        return navigation::kStay;
    }
    // The next page comes from the navigation table's rule for WAN pages, applied to the settings
    // just updated.
    return navigation::nextFromWanPage(true, settings);
}
