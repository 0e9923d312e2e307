/*
 * Picks a page's tab caption by adding its sheet index to the first tab's string id.
 */
#include "setup/ui/SetupPage.h"

QString CSetupPage::TabText() {
    return LoadText(IDS_SETUP_FIRST_TAB + static_cast<uint32_t>(Model().SheetIndex()));
}
