/*
 * Reads camera titles, picture adjustment and audio settings from the unit into per-channel
 * arrays, and builds the same three blocks for sending back. The parser and the frame builders
 * mirror each other, so a change to an offset, bit or bias on one side needs the same change on
 * the other. The model code sets how many of the 16 array slots take part.
 */
#include "setup/CameraSetupModel.h"

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupPageText.h"

int CCameraSetupModel::Channels() const {
    return ChannelsForModel(m_nModelCode);
}

int CCameraSetupModel::GetInfoDVR() {
    // The audio block is requested only after the titles were read.
    return GetCameraInfoFromDVR() == 1 && GetPropertyFromDVR() == 1 ? 1 : 0;
}

int CCameraSetupModel::GetCameraInfoFromDVR() {
    std::string titles = SendGet(SetupGetData(SETUP_CAMERA_TITLE));
    if (titles.empty()) return 0;
    ParsePropertyBlock(SETUP_CAMERA_TITLE, titles);
    std::string adjust = SendGet(SetupGetData(SETUP_CAMERA_ADJUST));
    ParsePropertyBlock(SETUP_CAMERA_ADJUST, adjust);  // an empty reply keeps the values
    return 1;
}

int CCameraSetupModel::GetPropertyFromDVR() {
    std::string audio = SendGet(SetupGetData(SETUP_AUDIO));
    return ParsePropertyBlock(SETUP_AUDIO, audio);
}

int CCameraSetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    const int n = Channels();
    switch (expectedCode) {
        case SETUP_CAMERA_TITLE:
            // Titles lie end to end in fixed slots: channel 2 starts at data byte 32.
            for (int ch = 0; ch < n; ++ch) m_strTitle[ch] = ReplyZeroText(reply, ch * kTitleBytes, kTitleBytes);
            break;
        case SETUP_CAMERA_ADJUST:
            for (int ch = 0; ch < n; ++ch) {
                m_byBrightness[ch] = SetupReplyData(reply, 4 * ch);
                m_byContrast[ch] = SetupReplyData(reply, 4 * ch + 1);
                m_bySaturation[ch] = SetupReplyData(reply, 4 * ch + 2);
                // The wire value is biased by 50 to stay unsigned: 30 becomes a hue of -20, and
                // the frame builder adds the 50 back.
                m_cHue[ch] = static_cast<int8_t>(SetupReplyData(reply, 4 * ch + 3) - 50);
            }
            break;
        case SETUP_AUDIO: {
            const uint8_t b0 = SetupReplyData(reply, 0);
            // One byte holds three fields: 0x5B gives channel 5, bypass 1 and gain 3.
            m_byAudioChannel = b0 >> 4;
            m_nAudioBypass = b0 >> 3 & 1;
            m_byAudioGain = b0 & 7;
            m_byAudioRate = SetupReplyData(reply, 1) & 1;
            break;
        }
        default:
            break;
    }
    return 1;
}

void CCameraSetupModel::SetTitle(int channel, std::string_view title) {
    // The bound is the array size, not the model's channel count.
    if (channel >= 0 && channel < 16) m_strTitle[channel] = CutTextBytes(title, kTitleBytes);
}

std::string CCameraSetupModel::TitleFrame() const {
    SetupCommandFrame f;
    f.command = SETUP_CAMERA_TITLE;
    // Set by hand because the true count does not always fit a byte: 16 channels of 16 bytes make
    // 256.
    f.length = 0xFF;
    for (int ch = 0; ch < Channels(); ++ch) {
        const std::string& t = m_strTitle[ch];
        // Short titles are padded with zeros, since the reader finds each one by its fixed offset.
        for (size_t k = 0; k < kTitleBytes; ++k) f.data.push_back(k < t.size() ? static_cast<uint8_t>(t[k]) : 0);
    }
    return f.ToText();
}

std::string CCameraSetupModel::AdjustFrame() const {
    std::vector<uint8_t> data;
    for (int ch = 0; ch < Channels(); ++ch) {
        data.push_back(m_byBrightness[ch]);
        data.push_back(m_byContrast[ch]);
        data.push_back(m_bySaturation[ch]);
        data.push_back(static_cast<uint8_t>(m_cHue[ch] + 50));
    }
    return SetupCommandFrame::Make(SETUP_CAMERA_ADJUST, std::move(data)).ToText();
}

std::string CCameraSetupModel::AudioFrame() const {
    const uint8_t b0 =
        static_cast<uint8_t>(m_byAudioChannel << 4 | (m_nAudioBypass ? 1 : 0) << 3 | (m_byAudioGain & 7));
    return SetupCommandFrame::Make(SETUP_AUDIO, {b0, static_cast<uint8_t>(m_byAudioRate & 1)}).ToText();
}

int CCameraSetupModel::OnUpdate() {
    CSetupBusyScope busy(m_pWaits);
    return SendSetsInOrder(UpdateFrames());
}
