#include "app/ui/WatermarkDlg.h"

#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QThread>

#include "app/ui/ProofFrameView.h"
#include "video/WaveletCodec.h"

CWatermarkDlg::CWatermarkDlg(QWidget* parent) : CDialogBase(IDD, parent), m_Proof(*this) {
    m_pView = new CProofFrameView(this);
    m_pView->setObjectName("picture1115");
    // Large enough for the percentage, which the view draws at a fixed place.
    m_pView->setGeometry(DluRect(7, 7, 280, 150));
    m_pView->setAccessibleName(CaptionText());
    m_pList = new QListWidget(this);
    m_pList->setObjectName("list1261");
    m_pList->setGeometry(DluRect(7, 162, 280, 60));
    m_pList->setAccessibleName(CaptionText());
    m_pStop = new QPushButton(ControlText(4), this);
    m_pContinue = new QPushButton(ControlText(5), this);
    m_pLoad = new QPushButton(ControlText(1259), this);
    m_pClose = new QPushButton(ControlText(2), this);
    const int ids[] = {4, 5, 1259, 2};
    QPushButton* buttons[] = {m_pStop, m_pContinue, m_pLoad, m_pClose};
    for (int i = 0; i < 4; ++i) {
        buttons[i]->setObjectName(QStringLiteral("button%1").arg(ids[i]));
        buttons[i]->setGeometry(DluRect(295, 7 + i * 18, 52, 14));
        // Enter does not close the dialog, nor press the focused button.
        buttons[i]->setAutoDefault(false);
    }
    m_pContinue->setEnabled(false);
    connect(m_pStop, &QPushButton::clicked, this, [this] { OnStop(); });
    connect(m_pContinue, &QPushButton::clicked, this, [this] { OnContinue(); });
    connect(m_pLoad, &QPushButton::clicked, this, [this] { OnLoad(); });
    connect(m_pClose, &QPushButton::clicked, this, [this] { OnCancel(); });
    setFixedSize(DluX(354), DluY(229));
}

CWatermarkDlg::~CWatermarkDlg() { m_Proof.Close(); }

bool CWatermarkDlg::OnInitDialog() {
    m_pView->CreateBackBuffer();
    return true;
}

void CWatermarkDlg::OnLoad() {
    m_pLoad->setEnabled(false);
    std::string path;
    if (m_Choose) {
        path = m_Choose(this);
    } else {
        path = QFileDialog::getOpenFileName(this, QString(), QString(),
                                            LoadText(IDS_WM_FILE_FILTER) + QStringLiteral(" (*.602 *.603)"))
                   .toStdString();
    }
    // Cancelled, or a worker that did not start: Load comes back.
    if (path.empty() || !m_Proof.Load(path)) m_pLoad->setEnabled(true);
}

void CWatermarkDlg::OnStop() { m_Proof.Stop(); }

void CWatermarkDlg::OnContinue() {
    // Off at once: a second click before the worker's own call would be kept
    // by the event and pass over the next modified record unseen.
    m_pContinue->setEnabled(false);
    m_Proof.Continue();
}

void CWatermarkDlg::OnCancel() { reject(); }

void CWatermarkDlg::reject() {
    m_Proof.Close();
    CDialogBase::reject();
}

void CWatermarkDlg::Post(std::function<void()> fn) {
    if (QThread::currentThread() == thread()) {
        fn();
        return;
    }
    // Dropped by Qt when the window is gone before the call runs.
    QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void CWatermarkDlg::ClearLines() {
    Post([this] { m_pList->clear(); });
}

void CWatermarkDlg::AddLine(const std::string& strText) {
    // The result texts end in blanks and line ends, which a list row does not show.
    const QString line = FromUtf8(strText).trimmed();
    Post([this, line] {
        m_pList->addItem(line);
        m_pList->scrollToBottom();
    });
}

void CWatermarkDlg::SetImageFormat(int nModelCode, bool bPal) { m_pView->SetImageFormat(nModelCode, bPal); }

void CWatermarkDlg::ShowPercent(int nPercent) { m_pView->ShowPercent(nPercent); }

void CWatermarkDlg::DrawFrame(bool bDual, int nHalf, const uint32_t* pPicture) {
    m_pView->DrawFrame(bDual, nHalf != 0, pPicture, sizeof(uint32_t) * WAVELET_OUTPUT_VALUES);
}

void CWatermarkDlg::ClearView() { m_pView->Clear(); }

void CWatermarkDlg::EnableContinue(bool bEnable) {
    Post([this, bEnable] { m_pContinue->setEnabled(bEnable); });
}

void CWatermarkDlg::EnableLoad(bool bEnable) {
    Post([this, bEnable] { m_pLoad->setEnabled(bEnable); });
}
