#pragma once
// The codec chooser of Make Video Clip: the movie's frames uncompressed or as
// Motion JPEG, in place of the system's compression dialog.
#include "platform/AviWriter.h"
#include "uikit/DialogBase.h"

class QComboBox;

class CCodecChooserDlg : public CDialogBase {
    Q_OBJECT
public:
    static constexpr uint32_t IDD = 61950;
    static constexpr int IDC_COMPRESSOR = 1000;
    explicit CCodecChooserDlg(QWidget* parent = nullptr);

    // In: the entry shown first; out: the one chosen on OK.
    AviCodec m_Codec = AviCodec::Uncompressed;

    QComboBox* Compressor() const { return m_pCompressor; }
    void accept() override;

protected:
    bool OnInitDialog() override;

private:
    QComboBox* m_pCompressor;
};
