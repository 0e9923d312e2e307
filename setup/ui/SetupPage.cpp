#include "setup/ui/SetupPage.h"

#include "setup/SetupStrings.h"

QString CSetupPage::TabText() {
    return QString::fromStdString(SetupString(IDS_SETUP_FIRST_TAB + Model().SheetIndex()));
}
