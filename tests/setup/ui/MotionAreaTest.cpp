// The motion area editor: which bit each cell stands for, where a click
// lands, which part of the still is shown, and what is painted.
#include <gtest/gtest.h>

#include <QTest>
#include <vector>

#include "setup/MotionAreaGrid.h"
#include "setup/ui/MotionAreaCtrl.h"
#include "tests/common/TestApplication.h"

using namespace MotionAreaGrid;

TEST(MotionArea, ColumnsMapToTheRowBitsAndRowsSkipTheFirst) {
    const int bits[kGrid] = {6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9};
    std::array<uint16_t, 16> rows{};
    for (int c = 0; c < kGrid; ++c) {
        EXPECT_EQ(BitOfColumn(c), bits[c]);
        ToggleCell(rows, 0, c);
    }
    // Every column of grid row 0 set: area row 1 is all but bits 7 and 8.
    EXPECT_EQ(rows[1], 0xFE7F);
    EXPECT_EQ(rows[0], 0);
    ToggleCell(rows, 13, 13);
    EXPECT_EQ(rows[14], 1u << 9);
    EXPECT_TRUE(CellSet(rows, 13, 13));
    ToggleCell(rows, 14, 0);  // outside the grid: nothing
    EXPECT_EQ(rows[15], 0);
}

TEST(MotionArea, ClicksCellsAndSourceRectangles) {
    int r = -1, c = -1;
    ASSERT_TRUE(CellAt(351, 239, 352, 240, r, c));
    EXPECT_EQ(r, 13);
    EXPECT_EQ(c, 13);
    ASSERT_TRUE(CellAt(0, 0, 352, 240, r, c));
    EXPECT_EQ(r, 0);
    EXPECT_FALSE(CellAt(352, 10, 352, 240, r, c));
    EXPECT_FALSE(CellAt(10, 10, 0, 240, r, c));
    EXPECT_EQ(CellRect(13, 13, 352, 240), (GridRect{327, 223, 352, 240}));
    EXPECT_EQ(SourceRect(false, 352, 240), (GridSource{25, 17, 619, 247}));
    EXPECT_EQ(SourceRect(true, 352, 240), (GridSource{40, 51, 629, 222}));
    EXPECT_EQ(SourceRect(true, 0, 0).width, kPictureWidth);  // no division by a zero size
}

TEST(MotionArea, ClicksToggleOnlyInAreaModeAndAreDrawnBlue) {
    App();
    CRecordSetupModel page;
    CMotionAreaCtrl ctrl;
    ctrl.resize(352, 240);
    ctrl.Attach(&page);
    std::vector<uint8_t> grey(kPictureBytes, 0x80);
    ctrl.SetPicture(grey.data());
    ctrl.SetPicture(nullptr);  // keeps the grey one
    ctrl.ShowChannel(2);
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, QPoint(351, 239));
    EXPECT_EQ(page.m_wAreaRows[2][14], 0);  // full screen: nothing
    page.m_byMotionMode[2] = 0x13;
    page.m_wAreaRows[2][1] = 1u << 6;  // cell (0, 0), set while in full mode
    ctrl.ShowChannel(2);
    EXPECT_EQ(ctrl.Image().pixel(10, 8) & 0xFFFFFF, 0x0000FFu);  // shown as it is once in area mode
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, QPoint(351, 239));
    EXPECT_EQ(page.m_wAreaRows[2][14], 1u << 9);
    EXPECT_EQ(ctrl.Image().pixel(340, 230) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(ctrl.Image().pixel(100, 100) & 0xFFFFFF, 0x808080u);  // the still inside an empty cell
    QTest::mouseClick(&ctrl, Qt::LeftButton, {}, QPoint(351, 239));
    EXPECT_EQ(page.m_wAreaRows[2][14], 0);
    EXPECT_EQ(page.m_wAreaRows[3], (std::array<uint16_t, 16>{}));  // other channels untouched
}

#include <QPushButton>

#include "setup/SetupPageText.h"
#include "setup/ui/BackupProgressDlg.h"

// The backup window as the watch drives it: an error stays readable with a
// button to close it; "Done." closes it.
TEST(BackupProgress, AnErrorStaysUntilTheOperatorClosesIt) {
    App();
    CBackupProgressDlg dlg;
    IBackupProgress& p = dlg;
    p.Open();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.windowTitle(), "Backup Progress Dialog");
    p.Show(IDS_BACKUP_PROCESSING, 40);
    EXPECT_EQ(dlg.Percent(), 40);
    p.Show(IDS_BACKUP_PROCESSING + 3, -1);  // "Backup disk is full."
    p.End(false);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.StatusText(), "Backup disk is full.");
    EXPECT_EQ(dlg.Percent(), 40);
    QPushButton* close = dlg.findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isHidden());
    close->click();
    EXPECT_FALSE(dlg.isVisible());
    p.Open();
    EXPECT_TRUE(close->isHidden());
    p.Show(IDS_BACKUP_DONE, 100);
    p.End(true);
    EXPECT_FALSE(dlg.isVisible());
}
