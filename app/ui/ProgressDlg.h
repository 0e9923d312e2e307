#pragma once
// The modeless progress window. In the job mode Cancel stops the owner's
// engine job and closes the window; in the poll mode it raises a flag that
// the working loop reads. PumpProgressMessages lets a loop on the window's
// thread keep everything running: queued events (alarms, slot ends, slider
// releases) are delivered in order, user input reaches only Cancel.
#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 435;
    explicit CProgressDlg(QWidget* parent = nullptr);
    ~CProgressDlg() override;

    // cancelJob: the owner's CancelReaderJob for the job mode.
    bool Create(std::function<void()> cancelJob, bool pollMode);
    void SetTitle(const QString& text) { setWindowTitle(text); }
    void SetCaptionText(const QString& text);
    void SetStatusText(const QString& text);
    void SetRange(int lower, int upper);
    void SetPos(int pos);
    int GetPos() const;
    int StepIt() const { return GetPos(); }
    int GetUpper() const { return m_nUpper; }
    // Delivers what is queued; returns 0 when nothing was.
    int PumpProgressMessages();
    bool IsCancelled() const { return m_bCancelled; }
    void Close();
    QPushButton* CancelButton() const { return m_pCancel; }
    QLabel* CaptionLabel() const { return m_pCaption; }
    QLabel* StatusLabel() const { return m_pStatus; }

protected:
    void reject() override { OnCancel(); }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void OnCancel();
    bool IsOwnCancelTarget(QObject* o) const;

    QProgressBar* m_pBar;
    QLabel* m_pCaption;
    QLabel* m_pStatus;
    QPushButton* m_pCancel;
    std::function<void()> m_fnCancelJob;
    int m_nLower = 0;
    int m_nUpper = 0;
    bool m_bPollMode = false;
    bool m_bCancelled = false;
    bool m_bPumping = false;
    int m_nDelivered = 0;
};
