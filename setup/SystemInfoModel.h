#pragma once
// The system information page without its window: model name and the two
// version texts of block 0x70. The page writes nothing back.
#include <string>

#include "setup/SetupPageModel.h"

class CSystemInfoModel : public CSetupPageModel {
public:
    static constexpr int kSheetIndex = 6;
    int SheetIndex() const override { return kSheetIndex; }

    int GetCameraInfoFromDVR() override;
    int ParsePropertyBlock(int expectedCode, std::string_view reply) override;
    // Sends nothing; waits 2000 ms so the unit settles between the dialog's
    // start and completion frames.
    int OnUpdate() override;

    // "Quelt DVR-9" for the 9-channel models, else "Quelt DVR-16".
    std::string ModelName() const;
    const std::string& MainVersion() const { return m_strVersionA; }  // text A
    const std::string& BiosVersion() const { return m_strVersionB; }  // text B

private:
    std::string m_strVersionA;
    std::string m_strVersionB;
};
