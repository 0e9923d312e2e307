/*
 * Connects two menu entries to modal dialogs. Attach stores the window and installs lambdas that
 * capture this object, so it has to outlive the entries; both handlers return at once if no window
 * is attached.
 */
#include "app/ui/RecordedDialogsLink.h"

#include "addressbook/AddressBook.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/WatermarkDlg.h"
#include "recorded/ui/RemoteDownloadDlg.h"

void CRecordedDialogsLink::Attach(CMyPellamDlg& dlg, CMainMenu::Entries& entries) {
    m_pDlg = &dlg;
    entries.remoteDownload = [this](QWidget* parent) { OnRemoteDownload(parent); };
    entries.watermarkProofer = [this](QWidget* parent) { OnWatermarkProofer(parent); };
}

void CRecordedDialogsLink::OnRemoteDownload(QWidget* parent) {
    if (!m_pDlg) return;
    CMyPellamDlg& dlg = *m_pDlg;
    CRemoteDownloadDlg::Owner owner;
    for (const UnitInfo& u : m_Book.m_UnitRecArray) owner.units.emplace_back(u.address, u.port);
    owner.strFolder = dlg.GetFullPath();
    // Passed as a callback, so the setting is read when asked for, not fixed here.
    owner.watermarkOn = [&dlg] { return dlg.m_bWatermark.load(); };
    {
        // The inner block destroys the dialog before the Media page is refreshed.
        CRemoteDownloadDlg download(std::move(owner), parent ? parent : &dlg);
        download.exec();
    }
    // The new file shows up in the Media page.
    dlg.Playback().UpdateMediaTab();
}

void CRecordedDialogsLink::OnWatermarkProofer(QWidget* parent) {
    if (!m_pDlg) return;
    CWatermarkDlg proof(parent ? parent : m_pDlg);
    proof.exec();
}
