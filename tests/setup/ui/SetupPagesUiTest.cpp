// The ten setup pages in the remote setup dialog against the simulator, on a
// 16- and a 9-channel unit: each page shows the unit's values, takes an edit
// through its controls, and the unit holds the edit when read back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "setup/SetupHttpTransport.h"
#include "setup/SetupTransaction.h"
#include "setup/ui/BackupProgressDlg.h"
#include "setup/ui/DVRMenu1.h"
#include "setup/ui/MailAddressDlg.h"
#include "tests/common/TestApplication.h"
#include "tests/setup/SetupFakes.h"
#include "tests/setup/SimLobby.h"
#include "tools/dvrsim/SimServer.h"
#include "tools/dvrsim/SimSetupStore.h"
#include "uikit/MessageBox.h"

namespace {
// The search is limited to the given page, so two pages may use the same control name, as
// radio1041 does. A missing control is reported by name, but null is still returned and callers
// use the result directly.
template <class T>
T* Find(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A fresh model of the page, read from the unit.
template <class Model>
Model ReadBack(ISetupOwner& owner, int model) {
    // The values come from a new model filled by the unit, not from the page's own memory, so an
    // edit that was not stored shows up. It works through the dialog's owner and therefore within
    // the open session.
    Model m;
    m.SetConnection(&owner, 0, 0, 15, model, "Lobby");
    EXPECT_EQ(m.GetInfoDVR(), 1);
    return m;
}

struct PagesUi : ::testing::TestWithParam<int> {
    int Model() const { return GetParam(); }
    // Model 910 has 9 channels; any other parameter counts as 16.
    int Channels() const { return Model() == 910 ? 9 : 16; }
};
}  // namespace

// One session walks through the pages in tab order. The steps are the same for most pages: show
// it, edit through its controls, call OnUpdate and compare with ReadBack. The store is kept
// between pages, so earlier edits stay in the unit.
TEST_P(PagesUi, EveryPageShowsTheUnitAndAnEditOnEachIsReadBack) {
    App();
    CSimLobby lobby(Model());
    std::string err;
    ASSERT_TRUE(lobby.Start(err)) << err;
    CSimSetupStore& store = lobby.unit.State<CSimSetupStore>();
    CNoChannelStills stills;
    std::vector<std::string> failures;
    std::vector<QString> boxes;
    // The handler collects the text of message boxes so that none waits for an operator. It refers
    // to a local vector and must be removed before the test ends.
    SetMessageBoxHandler([&](const QString& t, MessageIcon) { boxes.push_back(t); });
    bool ran = false;
    const int n = Channels();

    CRemoteSetupSession session(lobby.host, lobby.tree, lobby.tx, stills, [&](ISetupOwner& owner, int site, int u,
                                                                              int perm, const SetupUnitView& view) {
        auto* dlg = new CDVRMenu1(owner, site, u, perm, view, nullptr, &lobby.waits);
        dlg->SetLanguageId(0x0409);
        dlg->SetMessageSink([&](int, const std::string& t) { failures.push_back(t); });
        QTimer::singleShot(0, dlg, [&, dlg] {
            ran = true;
            struct Closer {
                CDVRMenu1* d;
                // Rejecting in the destructor closes the dialog even when an ASSERT leaves the
                // lambda early.
                ~Closer() { d->reject(); }
            } closer{dlg};
            ASSERT_EQ(dlg->Sheet().count(), 10);
            // The position in this list is the page number given to show below.
            const char* tabs[10] = {"Camera/Audio Setup", "Alarm Setup",        "Covert Channel", "Display Setup",
                                    "HDD Management",     "Mail Notification",  "System Information",
                                    "Telemetry Control",  "Date/Time Setup",    "Backup Setup"};
            for (int i = 0; i < 10; ++i) EXPECT_EQ(dlg->Sheet().tabText(i), tabs[i]);
            auto show = [&](int page) {
                dlg->Sheet().SetActivePage(page);
                QApplication::processEvents();
                // Clearing comes last, after the page has been activated and its events handled,
                // so the transcript starts with what the test does next.
                store.ClearTranscript();
            };

            // Camera: a new title for channel 2 and the hue slider at its top.
            show(0);
            CCameraSetup& cam = dlg->CameraSetup();
            auto* channel = Find<QComboBox>(cam, "combo1402");
            EXPECT_EQ(channel->count(), n);
            channel->setCurrentIndex(1);
            auto* title = Find<QLineEdit>(cam, "edit1303");
            EXPECT_EQ(title->text(), "CAM2");
            // Typing must replace "CAM2"; without the selection the new letters would be added to
            // it.
            title->selectAll();
            QTest::keyClicks(title, "Gate");
            Find<QSlider>(cam, "slider1310")->setValue(100);
            // Slider position 100 stands for the value 50, both in the label and in the unit.
            EXPECT_EQ(Find<QLabel>(cam, "static1314")->text(), "50");
            dlg->OnUpdate();
            auto camBack = ReadBack<CCameraSetupModel>(owner, Model());
            EXPECT_EQ(camBack.m_strTitle[1], "Gate");
            EXPECT_EQ(camBack.m_cHue[1], 50);
            // The unedited neighbour shows that the change went to channel 2 alone.
            EXPECT_EQ(camBack.m_strTitle[0], "CAM1");

            // Alarm: channel 1 to area mode, the bottom-right cell, post-record 10 s.
            show(1);
            CRecordSetup& rec = dlg->RecordSetup();
            // Area mode has to come first, because clicks on the picture toggle cells only in that
            // mode.
            Find<QRadioButton>(rec, "radio1041")->click();
            CMotionAreaCtrl& area = rec.AreaCtrl();
            const uint16_t row14 = rec.Record().m_wAreaRows[0][14];
            QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(area.width() - 1, area.height() - 1));
            // The bottom-right cell is grid row 13, column 13. Area rows skip the first, which
            // gives row 14, and column 13 is bit 9. The exclusive or makes the check hold whether
            // the cell was set before or not.
            EXPECT_EQ(rec.Record().m_wAreaRows[0][14], row14 ^ (1u << 9));
            Find<QComboBox>(rec, "combo1230")->setCurrentIndex(9);
            EXPECT_EQ(Find<QComboBox>(rec, "combo1405")->count(), n);
            dlg->OnUpdate();
            auto recBack = ReadBack<CRecordSetupModel>(owner, Model());
            // The list starts at one second, so index 9 comes back as 10.
            EXPECT_EQ(recBack.m_byPostRecord, 10);
            EXPECT_TRUE(recBack.IsAreaMode(0));
            EXPECT_EQ(recBack.m_wAreaRows[0][14], rec.Record().m_wAreaRows[0][14]);

            // Covert: channel 3 hidden from the monitor; boxes past the unit's channels are off.
            show(2);
            CCovertSetup& cov = dlg->CovertSetup();
            // The mask is noted before the click, so the check below needs no knowledge of the
            // unit's first setting. Channel 3 is bit 2, hence 0x0004.
            const uint16_t monitor = cov.Covert().m_wCovertMonitor;
            Find<QCheckBox>(cov, "check1423")->click();
            // Counting on from check1423 for channel 3, this is channel 10, the first one a
            // 9-channel unit lacks.
            EXPECT_EQ(Find<QCheckBox>(cov, "check1430")->isEnabled(), n == 16);
            dlg->OnUpdate();
            EXPECT_EQ(ReadBack<CCovertSetupModel>(owner, Model()).m_wCovertMonitor, monitor ^ 0x0004);

            // Display: user screen 2's first tile shows channel 6; the sequence dwells 45 s.
            show(3);
            CDisplaySetup& disp = dlg->DisplaySetup();
            EXPECT_EQ(Find<QRadioButton>(disp, "radio1046")->isEnabled(), n == 16);
            Find<QRadioButton>(disp, "radio1041")->click();
            // Screens count from 0, so user screen 2 is index 1.
            EXPECT_EQ(disp.Preview().Screen(), 1);
            EXPECT_EQ(Find<QComboBox>(disp, "combo1324")->count(), n);
            Find<QComboBox>(disp, "combo1324")->setCurrentIndex(5);
            Find<QSpinBox>(disp, "edit1337")->setValue(45);
            dlg->OnUpdate();
            auto dispBack = ReadBack<CDisplaySetupModel>(owner, Model());
            // Tiles hold the channel counted from 0: channel 6 is stored as 5, the same as its
            // index in the list.
            EXPECT_EQ(dispBack.m_byScreenTile[1][0], 5);
            EXPECT_EQ(dispBack.m_wSeqInterval, 45);

            // HDD: the template leaves the controls disabled, so Update sends back what was read.
            show(4);
            CHDDSetup& hdd = dlg->HDDSetup();
            EXPECT_GE(hdd.List()->rowCount(), 2);
            EXPECT_EQ(hdd.List()->item(0, 1)->text(), "Main Disk");
            EXPECT_FALSE(Find<QCheckBox>(hdd, "check1369")->isEnabled());
            // The whole block is kept for comparison, so a change to any byte would be noticed,
            // not only to the values the page shows.
            const auto hddBlock = store.Block(0x6C);
            dlg->OnUpdate();
            EXPECT_EQ(store.Block(0x6C), hddBlock);
            EXPECT_EQ(ReadBack<CHddSetupModel>(owner, Model()).m_byDiskFullPercent, hdd.Hdd().m_byDiskFullPercent);

            // Mail: port 587, the first recipient deleted after the question, one added.
            show(5);
            CMailSetup& mail = dlg->MailSetup();
            Find<QSpinBox>(mail, "edit1375")->setValue(587);
            const size_t before = mail.Mail().m_Users.size();
            ASSERT_GE(before, 1u);
            mail.List()->setCurrentItem(mail.List()->topLevelItem(0));
            // Boxes from earlier steps are dropped so that the count below covers only the
            // question about the deletion.
            boxes.clear();
            QTest::keyClick(mail.List(), Qt::Key_Delete);
            EXPECT_EQ(boxes.size(), 1u);  // the question, answered OK
            EXPECT_EQ(mail.List()->topLevelItemCount(), static_cast<int>(before) - 1);
            // The double click must find neither a selected nor a current row; it then adds a
            // recipient, as the count afterwards shows.
            mail.List()->clearSelection();
            mail.List()->setCurrentItem(nullptr);
            // Stands in for running the address dialog: it fills in the fields and presses OK
            // directly, with no modal loop to answer. The result tells the page whether the entry
            // was accepted.
            mail.m_RunAddressDlg = [](CMailAddressDlg& d) {
                d.EnsureInitialised();
                d.NameEdit()->setText("Kim");
                d.AddressEdit()->setText("kim@example.com");
                d.OnOK();
                return d.result() == QDialog::Accepted;
            };
            mail.OnDblclkList();
            EXPECT_EQ(mail.List()->topLevelItemCount(), static_cast<int>(before));
            dlg->OnUpdate();
            auto mailBack = ReadBack<CMailSetupModel>(owner, Model());
            EXPECT_EQ(mailBack.m_wSmtpPort, 587);
            // One recipient was deleted and one added, so the number is the same as at the start
            // and the new one is last.
            ASSERT_EQ(mailBack.m_Users.size(), before);
            EXPECT_EQ(mailBack.m_Users.back().name, "Kim");
            EXPECT_EQ(mailBack.m_Users.back().address, "kim@example.com");

            // System information: nothing to edit; Update is the start and completion frames.
            show(6);
            dlg->OnUpdate();
            std::vector<std::string> sets;
            for (const auto& f : store.Transcript())
                if (f.strKind == "Set") sets.push_back(f.strData);
            // No block frame stands between the two, since this page has nothing to send. Both
            // carry a zero length: 96 00 96 and 98 00 98.
            EXPECT_EQ(sets, (std::vector<std::string>{"960096", "980098"}));

            // Telemetry: one step up on the address.
            show(7);
            auto* address = Find<QSpinBox>(dlg->TelemetrySetup(), "edit1398");
            address->stepUp();
            dlg->OnUpdate();
            // The comparison is with the spin box, so the address the unit started with does not
            // matter.
            EXPECT_EQ(ReadBack<CTelemetrySetupModel>(owner, Model()).m_nUnitAddress, address->value());

            // Date/time: the time zone GMT+01:00 and a 60-minute interval.
            show(8);
            CPageDateTimeSetup& dt = dlg->DateTimeSetup();
            Find<QComboBox>(dt, "combo1432")->setCurrentIndex(14);
            Find<QSpinBox>(dt, "edit1433")->setValue(60);
            dlg->OnUpdate();
            auto dtBack = ReadBack<CDateTimeSetupModel>(owner, Model());
            // The unit stores the position in the list itself, 14 for GMT+01:00.
            EXPECT_EQ(dtBack.m_nTimeZone, 14);
            EXPECT_EQ(dtBack.m_nSyncInterval, 60u);

            // Backup: channel 1 to a USB memory, watched to "Done." in the progress window.
            show(9);
            CPageBackupSetup& bk = dlg->BackupSetup();
            // Counting on from check1436 for channel 1, this is channel 11, which a 9-channel unit
            // does not have.
            EXPECT_EQ(Find<QCheckBox>(bk, "check1446")->isEnabled(), n == 16);
            Find<QCheckBox>(bk, "check1436")->click();
            Find<QRadioButton>(bk, "radio1042")->click();
            // This call starts the job and follows it to its end, so the results can be checked as
            // soon as it returns.
            dlg->OnUpdate();
            EXPECT_EQ(store.BackupsStarted(), 1);
            EXPECT_EQ(bk.Progress()->StatusText(), "Done.");
            EXPECT_EQ(bk.Progress()->Percent(), 100);
            // "Done." closes the window, but the object stays, which is why its text and
            // percentage can still be read.
            EXPECT_FALSE(bk.Progress()->isVisible());
            auto bkBack = ReadBack<CBackupSetupModel>(owner, Model());
            // Bit 0 is channel 1, and no other channel may be in the mask.
            EXPECT_EQ(bkBack.m_wChannelMask, 0x0001);
            // The medium is not part of what the page reads: the job the unit took carries it.
            ASSERT_TRUE(store.Block(0x93).has_value());
            // The medium sits in the upper four bits of the last data byte, so the shift drops the
            // lower four.
            EXPECT_EQ(store.Block(0x93)->back() >> 4, CBackupSetupModel::kUsbMemory);
        });
        return std::unique_ptr<IRemoteSetupDialog>(dlg);
    });
    EXPECT_EQ(session.Run(0, 0), CRemoteSetupSession::Outcome::Shown);
    // The handler refers to boxes, which ends with this test, so it is taken out as soon as the
    // session is over.
    SetMessageBoxHandler({});
    EXPECT_TRUE(ran);
    // The message after the check is evaluated only when the check fails, so front() is not called
    // on an empty vector.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_TRUE(lobby.host.messages.empty());
}

// Each model number is a separate run with its own simulator: 1610 covers 16 channels and 910
// covers 9.
INSTANTIATE_TEST_SUITE_P(SixteenAndNine, PagesUi, ::testing::Values(1610, 910));
