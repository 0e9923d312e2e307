#pragma once
// Remote Download (template 412): a unit of the address book, a time range
// and channels, then the download worker with its status, progress and a
// small animation. The worker's requests reach the window through queued
// calls, so Stop, which joins the worker, never waits against it.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "recorded/RemoteDownload.h"
#include "uikit/DialogBase.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimeEdit;
class QTimer;

class CRemoteDownloadDlg : public CDialogBase, public IRemoteDownloadSink {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 412;
    // One unit of the address book: address and HTTP port.
    using UnitAddress = std::pair<std::string, int>;
    struct Owner {
        std::vector<UnitAddress> units;          // in address-book order
        std::string strFolder;                   // the download folder
        std::function<bool()> watermarkOn;       // Setup/Watermark, read by the worker
    };
    explicit CRemoteDownloadDlg(Owner owner, QWidget* parent = nullptr,
                                std::unique_ptr<IDownloadStorage> storage = nullptr,
                                RemoteDownloadTimings timings = {});
    ~CRemoteDownloadDlg() override;

    bool FillUnitCombo();
    void EnableControls(bool bRunning);
    void SetStatusText(const QString& text);
    void OnStart();
    void OnStop();
    void OnOK();
    void StepProgressBar();

    // IRemoteDownloadSink (worker thread)
    void SetStatusText(int nStringId, const std::string& strArg) override;
    void SetProgressRange(int nLower, int nUpper) override;
    void SetProgress(int nPos) override;
    void StepProgress(uint32_t nBlocksWritten) override;
    void DownloadEnded() override;
    bool IsWatermarkOn() const override;

    // Controls and state, for the link and the tests.
    QComboBox* UnitCombo() const { return m_pUnit; }
    QCheckBox* EventPartitionBox() const { return m_pEventPartition; }
    QCheckBox* ChannelBox(int i) const { return i >= 0 && i < 16 ? m_pChannel[i] : nullptr; }
    QPushButton* AllButton() const { return m_pAll; }
    QPushButton* StartButton() const { return m_pStart; }
    QPushButton* StopButton() const { return m_pStop; }
    QDateEdit* StartDate() const { return m_pStartDate; }
    QTimeEdit* StartTime() const { return m_pStartTime; }
    QDateEdit* EndDate() const { return m_pEndDate; }
    QTimeEdit* EndTime() const { return m_pEndTime; }
    QProgressBar* Progress() const { return m_pProgress; }
    QString StatusText() const;
    uint16_t ChannelMask() const { return m_wChannelMask; }
    bool IsAnimating() const;
    bool IsDownloading() const { return m_Download.IsRunning(); }
    const CRemoteDownload& Download() const { return m_Download; }

    // The texts sent for the last Start.
    const RemoteDownloadParams& LastParams() const { return m_Params; }

    // Escape and the close box stop a running download before the dialog goes.
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    void OnChannelBox(int i);
    void OnAllChannels();
    void OnPickerChanged();
    void Post(std::function<void()> fn);
    void StartAnimation();
    void StopAnimation();

    Owner m_Owner;
    RemoteDownloadParams m_Params;
    uint16_t m_wChannelMask = 0;
    bool m_bAllChannels = false;

    QComboBox* m_pUnit = nullptr;             // 1417
    QCheckBox* m_pEventPartition = nullptr;   // 1418
    QCheckBox* m_pChannel[16] = {};           // 1007..1022
    QPushButton* m_pAll = nullptr;            // 1029
    QDateEdit* m_pStartDate = nullptr;        // 1023
    QTimeEdit* m_pStartTime = nullptr;        // 1024
    QDateEdit* m_pEndDate = nullptr;          // 1025
    QTimeEdit* m_pEndTime = nullptr;          // 1026
    QLabel* m_pAnimation = nullptr;           // 1422
    QPushButton* m_pStop = nullptr;           // 4
    QPushButton* m_pStart = nullptr;          // 1259
    QPushButton* m_pClose = nullptr;          // 1
    QProgressBar* m_pProgress = nullptr;      // 1100
    QLabel* m_pStatus = nullptr;              // 1420
    QTimer* m_pAnimTimer = nullptr;
    int m_nAnimFrame = 0;
    // One per Start and Stop: the worker's queued calls of an older one are dropped.
    std::atomic<int> m_nGeneration{0};

    // Last: destroyed first, so the worker is joined while the window still stands.
    CRemoteDownload m_Download;
};
