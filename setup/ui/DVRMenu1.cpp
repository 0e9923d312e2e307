/*
 * Builds the remote setup dialog around ten page members and gives their models the connection and
 * the shared waits. The list m_Pages sets the order for the sheet, the dialog model and OnUpdate,
 * so one tab index means the same page in all three. OnInitDialog runs its body once: it fills the
 * sheet, picks a layout for the language and starts the timer that polls the keep-alive.
 * MakeDVRMenu1Factory wraps the construction for the setup session.
 */
#include "setup/ui/DVRMenu1.h"

#include <QCloseEvent>
#include <QLocale>

#include "setup/SetupDialogLayout.h"
#include "uikit/MessageBox.h"

namespace {
// Template 440 is 320 x 374 dialog units; buttons 80 x 14 at (145, 349) and
// (232, 349). Its font is larger than the pages': 2 pixels per unit.
constexpr CDialogUnits kUnits{2, 1};
constexpr int kTemplateWidth = 320 * 2;
constexpr int kTemplateHeight = 374 * 2;
}  // namespace

// Members are initialised in the order the header declares them. So the dialog's own waits exist
// before m_pWaits points at them, and m_Model is given the clock before the date page takes it by
// move.
CDVRMenu1::CDVRMenu1(ISetupOwner& owner, int site, int unit, int clientPermission, const SetupUnitView& unitView,
                     QWidget* parent, ISetupWaits* waits, CSetupDialogModel::Clock clock)
    : CDialogBase(IDD, parent),
      m_pOwnWaits(waits ? nullptr : std::make_unique<CSetupUiWaits>()),
      m_pWaits(waits ? waits : m_pOwnWaits.get()),
      m_Model(owner, site, unit, m_pWaits, clock),
      m_DateTimeSetup(nullptr, std::move(clock)),
      m_strUnitName(unitView.name),
      m_nClientPermission(clientPermission),
      m_nModelCode(unitView.modelCode) {
    // Each position must match the page's sheet index, for example 6 for system information and 7
    // for telemetry.
    m_Pages = {&m_CameraSetup, &m_RecordSetup, &m_CovertSetup, &m_DisplaySetup, &m_HDDSetup,
               &m_MailSetup,   &m_SysInfo,     &m_TelemetrySetup, &m_DateTimeSetup, &m_BackupSetup};
    for (CSetupPage* page : m_Pages) {
        page->SetConnection(&owner, site, unit, clientPermission, unitView.modelCode, unitView.name);
        page->Model().SetWaits(m_pWaits);
        m_Model.AddPage(&page->Model());
    }
    SetDialogUnits(kUnits);
    resize(kTemplateWidth, kTemplateHeight);
    m_pSheet = new CMySheet(this);
    m_pSheet->hide();
    m_pUpdate = new QPushButton(ControlText(IDC_UPDATE), this);
    m_pUpdate->setObjectName("button1048");
    m_pUpdate->setDefault(true);
    m_pUpdate->setGeometry(DluRect(145, 349, 80, 14));
    m_pClose = new QPushButton(ControlText(2), this);
    m_pClose->setObjectName("button2");
    m_pClose->setGeometry(DluRect(232, 349, 80, 14));
    connect(m_pUpdate, &QPushButton::clicked, this, &CDVRMenu1::OnUpdate);
    connect(m_pClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_KeepAliveTimer, &QTimer::timeout, this, [this] { OnTimer(TIMER_KEEPALIVE); });
}

CDVRMenu1::~CDVRMenu1() {
    // The pages are members: take them out of the sheet before it goes.
    m_KeepAliveTimer.stop();
    for (CSetupPage* page : m_Pages) page->setParent(nullptr);
}

std::vector<CSetupPageModel*> CDVRMenu1::Pages() { return m_Model.Pages(); }

void CDVRMenu1::RunModal() {
    // The sheet gets its pages and the timer starts in the initialisation, so it has to happen
    // before the dialog runs.
    EnsureInitialised();
    exec();
    // exec returns once the dialog is dismissed, so polling ends here however that happened.
    m_KeepAliveTimer.stop();
}

// The identifier holds the primary language in the low 10 bits and the sublanguage above them.
// Portuguese in Portugal gives (2 << 10) | 0x16 = 0x0816.
uint16_t CDVRMenu1::LanguageIdOf(const QLocale& locale) {
    uint16_t primary = 0;
    switch (locale.language()) {
    // The C locale counts as English, which gives 0x0409 when no listed territory changes the
    // sublanguage.
    case QLocale::C:
    case QLocale::English: primary = 0x09; break;
    case QLocale::Chinese: primary = 0x04; break;
    case QLocale::German: primary = 0x07; break;
    case QLocale::Spanish: primary = 0x0A; break;
    case QLocale::French: primary = 0x0C; break;
    case QLocale::Italian: primary = 0x10; break;
    case QLocale::Japanese: primary = 0x11; break;
    case QLocale::Korean: primary = 0x12; break;
    case QLocale::Polish: primary = 0x15; break;
    case QLocale::Portuguese: primary = 0x16; break;
    case QLocale::Russian: primary = 0x19; break;
    // A language outside the list yields 0 whatever its territory.
    default: return 0;
    }
    // 1 is the default sublanguage. A territory changes it only together with a language that has
    // such a variant: French in Canada becomes 3 (0x0C0C), German in Canada stays at 1 (0x0407).
    uint16_t sub = 1;
    switch (locale.territory()) {
    case QLocale::UnitedKingdom: sub = primary == 0x09 ? 2 : 1; break;
    case QLocale::Australia: sub = primary == 0x09 ? 3 : 1; break;
    case QLocale::Canada: sub = primary == 0x09 ? 4 : (primary == 0x0C ? 3 : 1); break;
    case QLocale::China: sub = primary == 0x04 ? 2 : 1; break;
    case QLocale::HongKong: sub = primary == 0x04 ? 3 : 1; break;
    case QLocale::Singapore: sub = primary == 0x04 ? 4 : 1; break;
    case QLocale::Switzerland: sub = (primary == 0x07 || primary == 0x0C || primary == 0x10) ? 2 : 1; break;
    case QLocale::Austria: sub = primary == 0x07 ? 3 : 1; break;
    case QLocale::Belgium: sub = primary == 0x0C ? 2 : 1; break;
    case QLocale::Mexico: sub = primary == 0x0A ? 2 : 1; break;
    case QLocale::Portugal: sub = primary == 0x16 ? 2 : 1; break;
    default: break;
    }
    return static_cast<uint16_t>((sub << 10) | primary);
}

bool CDVRMenu1::OnInitDialog() {
    // A second call must not add the pages to the sheet and connect them again.
    if (m_bInitialised) return true;
    m_bInitialised = true;
    setWindowTitle(LoadText(IDS_SETUP_TITLE) + QStringLiteral(" - ") + FromUtf8(m_strUnitName));
    for (CSetupPage* page : m_Pages) m_pSheet->AddPage(page);
    m_pSheet->Create(this);
    // The sheet ends at unit 345, just above the button row at 349.
    m_pSheet->setGeometry(0, 0, kTemplateWidth, DluY(345));

    const int w = kTemplateWidth, h = kTemplateHeight;
    // A language set through SetLanguageId wins over the system locale.
    uint16_t lang = m_nLanguageId ? m_nLanguageId : LanguageIdOf(QLocale::system());
    SetupDialogLayout l = ComputeSetupDialogLayout(lang, w, h);
    // A changed layout brings its own sizes and button positions; otherwise the geometry set so
    // far stays and only the dialog size is fixed.
    if (l.changed) {
        setFixedSize(l.dialogWidth, l.dialogHeight);
        m_pSheet->setGeometry(0, 0, l.sheetWidth, l.sheetHeight);
        m_pUpdate->move(l.updateX, l.updateY);
        m_pClose->move(l.closeX, l.closeY);
    } else {
        setFixedSize(w, h);
    }
    m_pSheet->SetActivePage(0);
    update();
    m_Model.StartKeepAlive();
    // Polled once a second; the model sends every 30 s by its clock.
    m_KeepAliveTimer.start(1000);
    return true;
}

void CDVRMenu1::OnUpdate() {
    // Waits keep the event loop running during an update, so an enabled button could start a
    // second one inside the first.
    m_pUpdate->setEnabled(false);
    int active = m_pSheet->GetActiveIndex();
    // With no active page the index is negative, and nothing is sent.
    if (active >= 0 && static_cast<size_t>(active) < m_Pages.size()) {
        CSetupPage* page = m_Pages[static_cast<size_t>(active)];
        // The window reads its controls into the model, which then sends.
        m_Model.Update(
            static_cast<size_t>(active), [this](int id, const std::string& text) { ShowMessage(id, text); },
            [page] { return page->OnUpdate(); });
    }
    m_pUpdate->setEnabled(true);
}

void CDVRMenu1::OnTimer(int id) {
    if (id == TIMER_KEEPALIVE) m_Model.PollKeepAlive();
}

void CDVRMenu1::closeEvent(QCloseEvent* event) {
    m_KeepAliveTimer.stop();
    QDialog::closeEvent(event);
}

void CDVRMenu1::ShowMessage(int id, const std::string& text) {
    // With a sink set no box opens, so a test is not blocked by it.
    if (m_MessageSink) return m_MessageSink(id, text);
    ShowMessageBox(this, FromUtf8(text));
}

RemoteSetupDialogFactory MakeDVRMenu1Factory(QWidget* parent, const CChannelStills* stills,
                                             std::function<bool()> isNtsc) {
    // The captures are copies, so the factory can be called after this function has returned.
    // stills is copied as a pointer only, so its object must outlive the dialogs.
    return [parent, stills, isNtsc](ISetupOwner& owner, int site, int unit, int clientPermission,
                                    const SetupUnitView& unitView) {
        auto* dlg = new CDVRMenu1(owner, site, unit, clientPermission, unitView, parent);
        dlg->SetStills(stills);
        // The video standard is asked for each time a dialog is made, not once for the factory. An
        // empty function is skipped because calling it would throw.
        if (isNtsc) dlg->SetNtsc(isNtsc());
        return std::unique_ptr<IRemoteSetupDialog>(dlg);
    };
}
