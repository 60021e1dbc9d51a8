/*
 * Next on an intro page follows the navigation table for its index.
 */
#include "pages/intro_page.h"

#include "app/wizard_app.h"
#include "logic/navigation_table.h"

int CIntroPage::OnLeaveNext() { return navigation::next(index(), app().wizardSettings); }
