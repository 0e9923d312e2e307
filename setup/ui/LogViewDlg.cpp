/*
 * Shows a unit's event log in a list and passes the user's searches, paging, saving and playback
 * choice to a log model. A search comes first, since paging does nothing without one; after each
 * request the list is rebuilt from the model's rows, so list positions and row indexes match. A
 * 30-second timer calls the model's keep-alive between requests. Accepting the dialog means that
 * an event was chosen, and the runner at the end copies that choice to its caller.
 */
#include "setup/ui/LogViewDlg.h"

#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <filesystem>

#include "setup/ui/SetupUiWaits.h"
#include "uikit/MessageBox.h"

namespace {
// Filter boxes in the order of their bits 1, 2, 4, 8.
constexpr int kFilterIds[4] = {1232, 1233, 1234, 1235};
}  // namespace

CLogViewDlg::CLogViewDlg(ISetupOwner& owner, int site, int unit, const std::string& unitName, int dateType,
                         QWidget* parent)
    : CDialogBase(IDD, parent), m_Log(owner, site, unit, dateType), m_strUnitName(unitName) {
    resize(DluX(215), DluY(212));
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName("list1243");
    m_pList->setGeometry(DluRect(3, 4, 209, 157));
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setAccessibleName(CaptionText());
    auto* startLabel = new QLabel(StaticText(0), this);
    startLabel->setGeometry(DluRect(5, 168, 22, 9));
    m_pDate = new QDateEdit(this);
    m_pDate->setObjectName("date1023");
    m_pDate->setGeometry(DluRect(27, 167, 55, 12));
    startLabel->setBuddy(m_pDate);
    auto* filter = new QGroupBox(StaticText(1), this);
    filter->setGeometry(DluRect(86, 163, 123, 25));
    // The template's boxes are sized for its own font and indicator: a little wider here.
    const QRect boxes[4] = {DluRect(3, 11, 25, 9), DluRect(62, 8, 33, 15), DluRect(28, 11, 34, 9),
                            DluRect(95, 11, 27, 9)};
    // The array follows the bit order, not the screen order: box 1234 at x 28 stands left of box
    // 1233 at x 62. FilterBits relies on the array order.
    for (int i = 0; i < 4; ++i) {
        m_pFilter[i] = new QCheckBox(ControlText(kFilterIds[i]), filter);
        m_pFilter[i]->setObjectName(QStringLiteral("check%1").arg(kFilterIds[i]));
        m_pFilter[i]->setGeometry(boxes[i]);
        const int id = kFilterIds[i];
        // The clicked signal comes from the user's clicks and not from setChecked, so OnFilter can
        // untick other boxes without calling itself again.
        connect(m_pFilter[i], &QCheckBox::clicked, this, [this, id] { OnFilter(id); });
    }
    auto button = [this](int id, QRect r) {
        auto* b = new QPushButton(ControlText(id), this);
        b->setObjectName(QStringLiteral("button%1").arg(id));
        b->setGeometry(r);
        // In a dialog, push buttons are auto-default and react to Enter when focused; switching
        // that off leaves Enter to keyPressEvent, which drops it.
        b->setAutoDefault(false);
        return b;
    };
    m_pSave = button(1259, DluRect(2, 186, 31, 22));
    m_pPlayback = button(1039, DluRect(37, 186, 43, 22));
    m_pPrev = button(1245, DluRect(86, 191, 40, 16));
    m_pSearch = button(1244, DluRect(128, 191, 40, 16));
    m_pNext = button(1246, DluRect(170, 191, 40, 16));
    connect(m_pSave, &QPushButton::clicked, this, &CLogViewDlg::OnLogSave);
    connect(m_pPlayback, &QPushButton::clicked, this, &CLogViewDlg::OnPlayback);
    connect(m_pPrev, &QPushButton::clicked, this, &CLogViewDlg::OnLogPrevious);
    connect(m_pSearch, &QPushButton::clicked, this, &CLogViewDlg::OnLogSearch);
    connect(m_pNext, &QPushButton::clicked, this, &CLogViewDlg::OnLogNext);
    connect(&m_KeepAlive, &QTimer::timeout, this, &CLogViewDlg::OnTimer);
    // Cancelling the file dialog gives an empty string, which the save's path hook passes on
    // unchanged.
    m_AskSavePath = [this](const std::string& proposed) {
        return QFileDialog::getSaveFileName(this, QString(), FromUtf8(proposed), QStringLiteral("LOG (*.log)"))
            .toStdString();
    };
}

bool CLogViewDlg::OnInitDialog() {
    m_pList->setFont(QFont(QStringLiteral("Verdana"), 8));
    setWindowTitle(LoadText(IDS_LOG_TITLE) + QStringLiteral(" - ") + FromUtf8(m_strUnitName));
    m_pDate->setDate(QDate::currentDate());
    m_pFilter[0]->setChecked(true);
    m_pList->setHeaderLabels({LoadText(IDS_LOG_COLUMN_TIME), LoadText(IDS_LOG_COLUMN_EVENT)});
    m_pList->setColumnWidth(0, 160);
    m_pList->setColumnWidth(1, 200);
    // Search and paging start the timer again, so the next keep-alive comes 30 seconds after the
    // latest of them.
    m_KeepAlive.start(30000);
    return true;
}

void CLogViewDlg::keyPressEvent(QKeyEvent* e) {
    // Enter does not close the dialog; the close box does.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return;
    CDialogBase::keyPressEvent(e);
}

// Keeps box 1232 exclusive: clicking it clears the other three, and clicking one of those clears
// it. The other three can be combined, and unticking a box ticks nothing in its place, so an empty
// filter is possible.
void CLogViewDlg::OnFilter(int id) {
    if (id == 1232) {
        for (int i = 1; i < 4; ++i) m_pFilter[i]->setChecked(false);
    } else {
        m_pFilter[0]->setChecked(false);
    }
}

int CLogViewDlg::FilterBits() const {
    int bits = 0;
    for (int i = 0; i < 4; ++i)
        if (m_pFilter[i]->isChecked()) bits |= 1 << i;
    return bits;
}

void CLogViewDlg::EnableLogButtons(bool on) {
    for (QPushButton* b : {m_pPrev, m_pSearch, m_pNext}) b->setEnabled(on);
}

void CLogViewDlg::ShowRows() {
    // Clearing deletes the old items, and one item is added per model row, blank ones included.
    // Skipping a blank row would shift the indexes that OnPlayback uses.
    m_pList->clear();
    for (const LogRow& r : m_Log.Rows())
        new QTreeWidgetItem(m_pList, {FromUtf8(r.blank ? " " : r.time), FromUtf8(r.event)});
}

void CLogViewDlg::OnLogSearch() {
    EnableLogButtons(false);
    const QDate d = m_pDate->date();
    m_Log.Search(d.year(), d.month(), d.day(), FilterBits());
    ShowRows();
    EnableLogButtons(true);
    m_KeepAlive.start(30000);
}

void CLogViewDlg::OnLogPrevious() {
    if (!m_Log.HasSearched()) return;
    EnableLogButtons(false);
    m_Log.Previous();
    ShowRows();
    EnableLogButtons(true);
    if (m_pList->topLevelItemCount() > 0) {
        // Paging back selects and shows the last row, so that reading can go on upwards from
        // there.
        m_pList->setCurrentItem(m_pList->topLevelItem(m_pList->topLevelItemCount() - 1));
        m_pList->scrollToBottom();
    }
    m_KeepAlive.start(30000);
}

void CLogViewDlg::OnLogNext() {
    if (!m_Log.HasSearched()) return;
    EnableLogButtons(false);
    m_Log.Next();
    ShowRows();
    EnableLogButtons(true);
    // Paging forward selects the second row, at index 1; a page with a single row gets no
    // selection from this line.
    if (m_pList->topLevelItemCount() > 1) m_pList->setCurrentItem(m_pList->topLevelItem(1));
    m_pList->scrollToTop();
    m_KeepAlive.start(30000);
}

void CLogViewDlg::OnPlayback() {
    const QList<QTreeWidgetItem*> sel = m_pList->selectedItems();
    // Anything but exactly one selected item gives -1, which the check below treats like a blank
    // row: a message appears and the dialog stays open.
    const int row = sel.size() == 1 ? m_pList->indexOfTopLevelItem(sel.front()) : -1;
    // A blank row has no time to play from.
    if (row < 0 || static_cast<size_t>(row) >= m_Log.Rows().size() || m_Log.Rows()[size_t(row)].blank) {
        ShowMessageBox(this, LoadText(IDS_LOG_SELECT_FIRST));
        return;
    }
    m_KeepAlive.stop();
    const LogRow& r = m_Log.Rows()[static_cast<size_t>(row)];
    // The choice is filled before accept(), because the runner reads it as soon as exec() returns.
    m_Choice.time = CLogViewModel::PlaybackTime(r);
    m_Choice.motion = CLogViewModel::IsMotionEntry(r);
    accept();
}

void CLogViewDlg::OnTimer() { m_Log.KeepAlive(); }

void CLogViewDlg::OnLogSave() {
    if (ShowMessageBox(this, LoadText(IDS_LOG_SAVE_ASK), MessageIcon::Question, MessageButtons::OkCancel) != IDOK)
        return;
    EnableLogButtons(false);
    QProgressDialog progress(LoadText(IDS_LOG_SAVE_TITLE), LoadText(IDS_BUTTON_CANCEL), 0, 100, this);
    progress.setWindowTitle(LoadText(IDS_LOG_SAVE_TITLE));
    progress.setMinimumDuration(0);
    CSetupUiWaits waits;
    // Without a configured folder the files go to the current directory.
    const std::string folder = m_strFolder.empty() ? std::string(".") : m_strFolder;
    const std::string name = SafeFileNamePart(m_strUnitName);
    CLogViewModel::SaveHooks hooks;
    // Names one file per number: a unit name part "A" and p = 1 give "A_1.log". If that file
    // exists and the user declines to replace it, the four characters ".log" are cut off and "A_1"
    // with its folder is proposed in the file dialog.
    hooks.path = [&](int p) -> std::string {
        std::string path = (std::filesystem::path(folder) / (name + "_" + std::to_string(p) + ".log")).string();
        if (std::filesystem::exists(path) &&
            ShowMessageBox(this, LoadText(IDS_LOG_REPLACE_ASK), MessageIcon::Question, MessageButtons::YesNo) != IDYES)
            path = m_AskSavePath(path.substr(0, path.size() - 4));
        return path;
    };
    hooks.cancelled = [&] {
        // The save runs inside this call, so pending events must be processed here for a click on
        // Cancel to reach the progress dialog.
        QApplication::processEvents();
        return progress.wasCanceled();
    };
    hooks.progress = [&](uint32_t done, uint32_t total) {
        // The product is formed in 64 bits: 50,000,000 of 100,000,000 gives 5,000,000,000, too
        // large for 32 bits, before the division yields 50. A total of 0 counts as finished and
        // avoids dividing by zero.
        progress.setValue(total ? static_cast<int>(uint64_t{done} * 100 / total) : 100);
        waits.Wait(std::chrono::milliseconds(100));
    };
    // The hooks refer to local variables of this method, so they must not be called after it
    // returns.
    const CLogViewModel::SaveResult result = m_Log.SaveLog(hooks);
    progress.close();
    // Only these two results bring up a message; other outcomes end without one.
    if (result == CLogViewModel::SaveResult::NoSummary) ShowMessageBox(this, LoadText(IDS_LOG_NO_DATA));
    if (result == CLogViewModel::SaveResult::NoFile) ShowMessageBox(this, LoadText(IDS_LOG_NO_FILE));
    EnableLogButtons(true);
}

CLogViewSession::DialogRunner MakeLogViewRunner(QWidget* parent, std::function<int()> dateType,
                                                std::function<std::string()> folder) {
    // The two functions are captured by value, so the runner may outlive the call that made it;
    // parent is a plain pointer and must still be valid when it runs. An empty dateType counts as
    // 0, and an empty folder function leaves the save folder unset.
    return [parent, dateType, folder](ISetupOwner& owner, int site, int unit, const SetupUnitView& u,
                                      LogViewChoice& choice) {
        CLogViewDlg dlg(owner, site, unit, u.name, dateType ? dateType() : 0, parent);
        if (folder) dlg.m_strFolder = folder();
        if (dlg.exec() != QDialog::Accepted) return false;
        // Written only on acceptance, so a closed dialog leaves the caller's choice untouched.
        choice = dlg.Choice();
        return true;
    };
}
