#include "intro_page.h"

#include "navigation_table.h"
#include "wizard_app.h"

int CIntroPage::OnLeaveNext() { return navigation::next(index(), app().wizardSettings); }
