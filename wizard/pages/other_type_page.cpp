/*
 * Sets up three mutually exclusive skinned radios over a background picture and, on Next, stores
 * the chosen WAN type and goes to that type's account page. OnInitDialog gives each radio that is
 * found its faces and checks kPptp, and OnLeaveNext reads which radio is checked.
 */
#include "pages/other_type_page.h"

#include "app/control_id.h"
#include "app/wizard_app.h"
#include "controls/skin_button.h"
#include "logic/navigation_table.h"

namespace {
constexpr int kBackgroundPicture = 175;
constexpr int kRadioNormal = 185;
constexpr int kRadioChosen = 186;
constexpr int kRadioDisabled = 187;
constexpr int kRadioShape = 188;
}  // namespace

CSkinButton* COtherTypePage::radio(int id) const { return findControl<CSkinButton>(this, id); }

void COtherTypePage::OnInitDialog()
{
    // The captions of the radios are part of this picture, which only a language module carries.
    setBackgroundResource(kBackgroundPicture, QStringLiteral("JPG"));
    for (int id : {kPptp, kL2tp, kBigPond}) {
        if (CSkinButton* button = radio(id)) {
            button->setCheckable(true);
            button->setAutoExclusive(true);
            // Enter on a radio is the page's Next, as in any dialog.
            button->setAutoDefault(false);
            button->setFaceResources(kRadioNormal, kRadioChosen, 0, kRadioDisabled, 0, kRadioShape);
        }
    }
    if (CSkinButton* pptp = radio(kPptp))
        pptp->setChecked(true);
}

int COtherTypePage::OnLeaveNext()
{
    struct Choice {
        int radio;
        int wanType;
        int page;
    };
    // Each entry pairs a radio with the wanType stored and the page index returned, and the first
    // checked radio in this order wins: for example, a checked kL2tp stores 6 and leads to index
    // 14.
    static constexpr Choice kChoices[] = {{kPptp, 5, 13}, {kL2tp, 6, 14}, {kBigPond, 7, 15}};
    for (const Choice& choice : kChoices) {
        const CSkinButton* button = radio(choice.radio);
        if (button != nullptr && button->isChecked()) {
            app().wizardSettings.wanType = choice.wanType;
            return choice.page;
        }
    }
    // Reached only when no radio is found checked, as when the template carries none of them.
    return navigation::kNeighbour;
}
