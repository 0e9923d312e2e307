#pragma once
// "Analyze Hard Disk Drives": one check box per found disk with its log
// count, size and usage, all checked at the start. Analyze ends with OK and
// the selection mask; disks already in the HDD index are analysed again
// only after the operator agrees, their old nodes removed first.
#include <array>
#include <cstdint>
#include <functional>

#include "uikit/DialogBase.h"

class QCheckBox;
class CDvrDisks;

class CAnalyzeDrivesDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr int IDD = 232;
    static constexpr int IDC_FIRST_DRIVE = 1172;
    static constexpr int IDC_ANALYZE = 1171;
    CAnalyzeDrivesDlg(CDvrDisks& disks, QWidget* parent = nullptr);

    // Bit i = disk i of the disk array.
    uint16_t SelectionMask() const { return m_wSelection; }
    void OnDrive(int i);
    void OnAnalyze();
    void SetDriveText(int i);
    QCheckBox* DriveBox(int i) const { return m_Boxes[static_cast<size_t>(i)]; }
    // The Yes/No question (tests answer it); unset: a message box.
    void SetAskHandler(std::function<bool(const QString&)> fn) { m_fnAsk = std::move(fn); }

protected:
    bool OnInitDialog() override;

private:
    bool Ask(const QString& text);

    CDvrDisks& m_Disks;
    std::array<QCheckBox*, 16> m_Boxes{};
    uint16_t m_wSelection = 0;
    std::function<bool(const QString&)> m_fnAsk;
};
