/*
 * Builds the remote-download window in code and runs one download at a time from it. OnStart turns
 * the unit, channel mask and time range into parameters for m_Download, whose worker thread
 * reports back through the sink overrides. Those that touch widgets wrap the change in Post, which
 * queues it to the window's thread; IsWatermarkOn alone answers directly on the worker. Both sides
 * share m_nGeneration, which tells a current call from one left over by an earlier run.
 * FillUnitCombo puts the controls into their idle state, and EnableControls then switches them
 * between idle and running.
 */
#include "recorded/ui/RemoteDownloadDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>

#include "recorded/RemoteDownloadText.h"
#include "uikit/MessageBox.h"

namespace {

constexpr int kEventPartition = 1418;
// The sixteen channel boxes take consecutive ids from here, so box 15 is 1007 + 15 = 1022.
constexpr int kFirstChannel = 1007;
constexpr int kAllButton = 1029;
constexpr int kStop = 4, kStart = 1259, kClose = 1;
constexpr int kStatus = 1420;

// Fills the date half only; the time fields keep DvrTime's defaults. Callers pass date and time as
// two separate values, so neither half is read from the wrong one.
DvrTime FromDate(const QDate& d) {
    DvrTime t;
    t.nYear = d.year();
    t.nMonth = d.month();
    t.nDay = d.day();
    return t;
}

DvrTime FromTime(const QTime& q) {
    DvrTime t;
    t.nHour = q.hour();
    t.nMinute = q.minute();
    t.nSecond = q.second();
    return t;
}

}  // namespace

// m_Download gets this window as its sink, but no worker runs until OnStart.
CRemoteDownloadDlg::CRemoteDownloadDlg(Owner owner, QWidget* parent, std::unique_ptr<IDownloadStorage> storage,
                                       RemoteDownloadTimings timings)
    : CDialogBase(IDD, parent), m_Owner(std::move(owner)), m_Download(*this, std::move(storage), timings) {
    auto* unitLabel = new QLabel(StaticText(0), this);
    unitLabel->setGeometry(DluRect(7, 9, 24, 8));
    m_pUnit = new QComboBox(this);
    m_pUnit->setObjectName("combo1417");
    m_pUnit->setGeometry(DluRect(34, 7, 150, 14));
    unitLabel->setBuddy(m_pUnit);
    m_pEventPartition = new QCheckBox(ControlText(kEventPartition), this);
    m_pEventPartition->setObjectName("check1418");
    m_pEventPartition->setGeometry(DluRect(200, 8, 120, 12));

    for (int i = 0; i < 16; ++i) {
        m_pChannel[i] = new QCheckBox(ControlText(kFirstChannel + i), this);
        m_pChannel[i]->setObjectName(QStringLiteral("check%1").arg(kFirstChannel + i));
        // Two rows of eight: box 10 falls in column 2 of row 1, at x = 7 + 2 * 40 = 87 and y = 28
        // + 14 = 42.
        m_pChannel[i]->setGeometry(DluRect(7 + (i % 8) * 40, 28 + (i / 8) * 14, 40, 12));
        // clicked, unlike toggled, is not emitted by setChecked. The code can therefore set the
        // boxes in bulk without flipping bits of the mask.
        connect(m_pChannel[i], &QCheckBox::clicked, this, [this, i] { OnChannelBox(i); });
    }
    m_pAll = new QPushButton(ControlText(kAllButton), this);
    m_pAll->setObjectName("button1029");
    m_pAll->setGeometry(DluRect(7, 58, 44, 14));
    connect(m_pAll, &QPushButton::clicked, this, [this] { OnAllChannels(); });

    auto picker = [this](QWidget* w, const char* name, int x, int y, int width) {
        w->setObjectName(name);
        w->setGeometry(DluRect(x, y, width, 14));
    };
    auto* startLabel = new QLabel(StaticText(1), this);
    startLabel->setGeometry(DluRect(7, 82, 24, 8));
    m_pStartDate = new QDateEdit(this);
    m_pStartTime = new QTimeEdit(this);
    auto* endLabel = new QLabel(StaticText(2), this);
    endLabel->setGeometry(DluRect(7, 100, 24, 8));
    m_pEndDate = new QDateEdit(this);
    m_pEndTime = new QTimeEdit(this);
    picker(m_pStartDate, "date1023", 34, 80, 70);
    picker(m_pStartTime, "time1024", 108, 80, 60);
    picker(m_pEndDate, "date1025", 34, 98, 70);
    picker(m_pEndTime, "time1026", 108, 98, 60);
    startLabel->setBuddy(m_pStartDate);
    endLabel->setBuddy(m_pEndDate);
    // One label for a date and a time: the time picker takes it as its name too.
    m_pStartTime->setAccessibleName(startLabel->text().trimmed());
    m_pEndTime->setAccessibleName(endLabel->text().trimmed());
    for (QDateEdit* d : {m_pStartDate, m_pEndDate}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        connect(d, &QDateEdit::dateChanged, this, [this] { OnPickerChanged(); });
    }
    for (QTimeEdit* t : {m_pStartTime, m_pEndTime}) {
        t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        connect(t, &QTimeEdit::timeChanged, this, [this] { OnPickerChanged(); });
    }
    const QDateTime now = QDateTime::currentDateTime();
    // The change handlers are already connected, so these calls run OnPickerChanged, which reads
    // all four pickers; they must exist by now. Seconds are dropped: 14:37:52 becomes 14:37:00.
    for (QDateEdit* d : {m_pStartDate, m_pEndDate}) d->setDate(now.date());
    for (QTimeEdit* t : {m_pStartTime, m_pEndTime}) t->setTime(QTime(now.time().hour(), now.time().minute(), 0));

    m_pAnimation = new QLabel(this);
    m_pAnimation->setObjectName("animate1422");
    m_pAnimation->setGeometry(DluRect(200, 80, 120, 30));
    m_pAnimation->setAlignment(Qt::AlignCenter);
    m_pAnimTimer = new QTimer(this);
    m_pAnimTimer->setInterval(150);
    connect(m_pAnimTimer, &QTimer::timeout, this, [this] {
        // Frames run 0 to 5 and wrap, so at 150 ms a step one cycle takes 900 ms.
        m_nAnimFrame = (m_nAnimFrame + 1) % 6;
        StartAnimation();
    });

    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName("progress1100");
    m_pProgress->setGeometry(DluRect(7, 120, 320, 10));
    m_pProgress->setTextVisible(false);
    m_pStatus = new QLabel(ControlText(kStatus), this);
    m_pStatus->setObjectName("static1420");
    m_pStatus->setGeometry(DluRect(7, 134, 320, 10));

    m_pStop = new QPushButton(ControlText(kStop), this);
    m_pStop->setObjectName("button4");
    m_pStop->setGeometry(DluRect(167, 150, 50, 14));
    m_pStart = new QPushButton(ControlText(kStart), this);
    m_pStart->setObjectName("button1259");
    m_pStart->setGeometry(DluRect(222, 150, 50, 14));
    m_pClose = new QPushButton(ControlText(kClose), this);
    m_pClose->setObjectName("button1");
    m_pClose->setGeometry(DluRect(277, 150, 50, 14));
    // Keeps Qt from choosing one of these as the button that Enter presses while another field has
    // the focus.
    for (QPushButton* b : {m_pAll, m_pStop, m_pStart, m_pClose}) b->setAutoDefault(false);
    connect(m_pStop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_pStart, &QPushButton::clicked, this, [this] { OnStart(); });
    connect(m_pClose, &QPushButton::clicked, this, [this] { OnOK(); });
    setFixedSize(DluX(334), DluY(171));
}

// Joins the worker while this class's sink overrides and m_Owner still exist, since the worker may
// call them until it ends.
CRemoteDownloadDlg::~CRemoteDownloadDlg() { m_Download.Stop(); }

bool CRemoteDownloadDlg::OnInitDialog() {
    FillUnitCombo();
    return true;
}

// With no units it returns false before changing any control, so on a first call the mask stays 0.
bool CRemoteDownloadDlg::FillUnitCombo() {
    if (m_Owner.units.empty()) {
        ShowMessageBox(this, LoadText(IDS_RD_CANNOT_PROCESS));
        return false;
    }
    m_pUnit->clear();
    for (const auto& [address, port] : m_Owner.units) m_pUnit->addItem(FromUtf8(UnitComboText(address, port)));
    m_pProgress->setRange(1, 1000);
    m_pProgress->setValue(1);
    // Mask, flag, boxes and button caption must agree: all sixteen bits set, all boxes checked,
    // and the button offering to clear them.
    m_wChannelMask = 0xFFFF;
    m_bAllChannels = true;
    for (QCheckBox* c : m_pChannel) c->setChecked(true);
    m_pAll->setText(LoadText(IDS_RD_NONE));
    SetStatusText(LoadText(IDS_RD_READY));
    EnableControls(false);
    StopAnimation();
    return true;
}

// Close is left out on purpose of both lists: it works during a download because OnOK stops the
// worker first.
void CRemoteDownloadDlg::EnableControls(bool bRunning) {
    QWidget* inputs[] = {m_pUnit,      m_pEventPartition, m_pAll,      m_pStartDate, m_pStartTime,
                         m_pEndDate, m_pEndTime,        m_pStart};
    for (QWidget* w : inputs) w->setEnabled(!bRunning);
    for (QCheckBox* c : m_pChannel) c->setEnabled(!bRunning);
    m_pStop->setEnabled(bRunning);
}

// For the window's own thread. The worker uses the overload taking a string id, which queues a
// call to this one.
void CRemoteDownloadDlg::SetStatusText(const QString& text) { m_pStatus->setText(text); }

QString CRemoteDownloadDlg::StatusText() const { return m_pStatus->text(); }

bool CRemoteDownloadDlg::IsAnimating() const { return m_pAnimTimer->isActive(); }

void CRemoteDownloadDlg::OnChannelBox(int i) {
    // The mask is what OnStart sends, so the box is set from it and cannot drift from it.
    // m_bAllChannels and the button's caption are not changed by single boxes.
    m_wChannelMask = FlipChannelBit(m_wChannelMask, i);
    m_pChannel[i]->setChecked((m_wChannelMask >> i) & 1);
}

void CRemoteDownloadDlg::OnAllChannels() {
    // The call comes first: it returns the caption's string id, and the loop below needs the flag
    // as it stands afterwards.
    m_pAll->setText(LoadText(static_cast<uint32_t>(ToggleAllChannels(m_bAllChannels, m_wChannelMask))));
    for (QCheckBox* c : m_pChannel) c->setChecked(m_bAllChannels);
}

void CRemoteDownloadDlg::OnPickerChanged() {
    DvrTime endDate = FromDate(m_pEndDate->date()), endTime = FromTime(m_pEndTime->time());
    // endDate and endTime go in as picked and come back adjusted; false means the pickers need no
    // change.
    if (!SnapEndToStart(FromDate(m_pStartDate->date()), FromTime(m_pStartTime->time()), endDate, endTime)) return;
    // Without the blockers, setting the date would re-enter this handler with the new end date
    // beside the old end time.
    const QSignalBlocker a(m_pEndDate), b(m_pEndTime);
    m_pEndDate->setDate(QDate(endDate.nYear, endDate.nMonth, endDate.nDay));
    m_pEndTime->setTime(QTime(endTime.nHour, endTime.nMinute, endTime.nSecond));
}

void CRemoteDownloadDlg::OnStart() {
    // Zero means the start may go ahead; another value is the string id of the message to show.
    const int refusal = CheckDownloadStart(m_pUnit->currentIndex() >= 0, m_wChannelMask);
    if (refusal) {
        ShowMessageBox(this, LoadText(static_cast<uint32_t>(refusal)));
        return;
    }
    if (m_Download.IsRunning()) return;
    RemoteDownloadParams p;
    p.bEventPartition = m_pEventPartition->isChecked();
    p.strBaseUrl = "http://" + m_pUnit->currentText().toStdString();
    p.wChannelMask = m_wChannelMask;
    p.strFolder = m_Owner.strFolder;
    p.strStartText = DownloadTimeText(FromDate(m_pStartDate->date()), FromTime(m_pStartTime->time()));
    p.strEndText = DownloadTimeText(FromDate(m_pEndDate->date()), FromTime(m_pEndTime->time()));
    QApplication::beep();
    // The window enters its running state before the worker starts, so the worker's queued updates
    // land on top of it. A failed Start undoes this below.
    SetStatusText(LoadText(IDS_RD_PROCESSING));
    EnableControls(true);
    StartAnimation();
    m_pAnimTimer->start();
    m_Params = p;
    // Must precede Start: the worker may post at once, and calls carrying the old number would be
    // dropped.
    ++m_nGeneration;
    if (!m_Download.Start(p)) {
        SetStatusText(LoadText(IDS_RD_NETWORK_FAILED));
        EnableControls(false);
        StopAnimation();
    }
}

// Blocks the window's thread until the worker is joined, hence the wait cursor. The generation
// moves on only after the join, so calls posted while Stop was waiting are dropped too.
void CRemoteDownloadDlg::OnStop() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Joins the worker; a request in progress is cut short, never the thread.
    const int status = m_Download.Stop();
    QApplication::restoreOverrideCursor();
    // What the stopped worker still had in the queue is not shown over this.
    ++m_nGeneration;
    // Stop's result is used as a string id, with the output path as the text's argument.
    SetStatusText(FromUtf8(RemoteDownloadStringWith(status, m_Download.OutputPath())));
    EnableControls(false);
    m_pProgress->setValue(10);
    QApplication::beep();
    StopAnimation();
}

void CRemoteDownloadDlg::OnOK() {
    if (m_Download.IsRunning()) OnStop();
    accept();
}

void CRemoteDownloadDlg::reject() {
    if (m_Download.IsRunning()) OnStop();
    CDialogBase::reject();
}

void CRemoteDownloadDlg::StepProgressBar() {
    m_pProgress->setValue(ProgressForBlocks(m_Download.BlocksWritten()));
}

// Only draws the current frame; the timer is started separately in OnStart. Frame 2 shows two
// filled dots and three hollow ones, frame 5 all five filled.
void CRemoteDownloadDlg::StartAnimation() {
    // Six frames of a filling row of dots; cosmetic.
    QString frame;
    for (int i = 0; i < 5; ++i) frame += i < m_nAnimFrame ? QChar(0x25CF) : QChar(0x25CB);
    m_pAnimation->setText(frame);
}

// Returns to frame 0, five hollow dots, which is also how FillUnitCombo draws the idle picture.
void CRemoteDownloadDlg::StopAnimation() {
    m_pAnimTimer->stop();
    m_nAnimFrame = 0;
    StartAnimation();
}

void CRemoteDownloadDlg::Post(std::function<void()> fn) {
    // Dropped by Qt when the window is gone before the call runs, and here
    // when it comes from a download that Stop has already ended.
    const int generation = m_nGeneration.load();
    QMetaObject::invokeMethod(
        this,
        [this, generation, fn = std::move(fn)] {
            // Compared on the window's thread, when the call finally runs. After a first Start
            // calls carry 1; Stop makes the counter 2, so those still queued do nothing. The
            // counter is atomic because the worker reads it while the window changes it.
            if (generation == m_nGeneration.load()) fn();
        },
        Qt::QueuedConnection);
}

void CRemoteDownloadDlg::SetStatusText(int nStringId, const std::string& strArg) {
    // The text is built before posting and captured by value, because strArg is a reference that
    // may not outlive this call.
    const QString text = FromUtf8(strArg.empty() ? RemoteDownloadString(nStringId)
                                                 : RemoteDownloadStringWith(nStringId, strArg));
    Post([this, text] { SetStatusText(text); });
}

void CRemoteDownloadDlg::SetProgressRange(int nLower, int nUpper) {
    Post([this, nLower, nUpper] { m_pProgress->setRange(nLower, nUpper); });
}

void CRemoteDownloadDlg::SetProgress(int nPos) {
    Post([this, nPos] { m_pProgress->setValue(nPos); });
}

void CRemoteDownloadDlg::StepProgress(uint32_t nBlocksWritten) {
    // Uses the count handed over by the worker, so the queued call need not read m_Download.
    Post([this, nBlocksWritten] { m_pProgress->setValue(ProgressForBlocks(nBlocksWritten)); });
}

void CRemoteDownloadDlg::DownloadEnded() {
    // Stop has to run on the window's thread, as a worker cannot join itself. After a manual
    // OnStop this call is dropped, so the controls are not reset twice. The worker's last status
    // text stays.
    Post([this] {
        // The worker has returned: joining it now takes no time and lets Start run again.
        m_Download.Stop();
        EnableControls(false);
        QApplication::beep();
        StopAnimation();
    });
}

// Runs on the worker's thread, so the owner's function must be callable from there. An empty
// function counts as off.
bool CRemoteDownloadDlg::IsWatermarkOn() const { return m_Owner.watermarkOn ? m_Owner.watermarkOn() : false; }
