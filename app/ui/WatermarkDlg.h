#pragma once
// Watermark Proof (template 346): a ".602"/".603" file is probed and its
// records tested by the proof worker; each record that does not prove is
// listed and shown, and the worker waits for Continue. The worker's requests
// reach the window through queued calls; the picture goes straight into the
// proof view's back buffer, which is made for that.
#include <atomic>
#include <functional>
#include <string>

#include "recorded/WatermarkProof.h"
#include "uikit/DialogBase.h"

class CProofFrameView;
class QListWidget;
class QPushButton;

class CWatermarkDlg : public CDialogBase, public IWatermarkProofSink {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 346;
    explicit CWatermarkDlg(QWidget* parent = nullptr);
    ~CWatermarkDlg() override;

    // The file chooser of Load: the chosen path, or empty when cancelled.
    // Unset, the open dialog for ".602" and ".603" files.
    using FileChooser = std::function<std::string(QWidget* parent)>;
    void SetFileChooser(FileChooser chooser) { m_Choose = std::move(chooser); }

    void OnLoad();
    void OnStop();
    void OnContinue();
    void OnCancel();

    // IWatermarkProofSink (the worker's thread, or this one during Load)
    void ClearLines() override;
    void AddLine(const std::string& strText) override;
    void SetImageFormat(int nModelCode, bool bPal) override;
    void ShowPercent(int nPercent) override;
    void DrawFrame(bool bDual, int nHalf, const uint32_t* pPicture) override;
    void ClearView() override;
    void EnableContinue(bool bEnable) override;
    void EnableLoad(bool bEnable) override;

    CProofFrameView* View() const { return m_pView; }
    QListWidget* Lines() const { return m_pList; }
    QPushButton* LoadButton() const { return m_pLoad; }
    QPushButton* ContinueButton() const { return m_pContinue; }
    QPushButton* StopButton() const { return m_pStop; }
    const CWatermarkProof& Proof() const { return m_Proof; }

    // Escape and the close box: the walk is told to end, the worker joined.
    void reject() override;

protected:
    bool OnInitDialog() override;

private:
    void Post(std::function<void()> fn);

    FileChooser m_Choose;
    CProofFrameView* m_pView = nullptr;  // 1115
    QListWidget* m_pList = nullptr;      // 1261
    QPushButton* m_pStop = nullptr;      // 4
    QPushButton* m_pContinue = nullptr;  // 5
    QPushButton* m_pLoad = nullptr;      // 1259
    QPushButton* m_pClose = nullptr;     // 2
    // Last: destroyed first, so the worker is joined while the window still stands.
    CWatermarkProof m_Proof;
};
