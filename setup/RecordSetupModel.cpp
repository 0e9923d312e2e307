/*
 * Reads the alarm and record blocks of a unit into edit fields and turns later edits into Set
 * frames. GetCameraInfoFromDVR passes each reply to ParsePropertyBlock, the setters change the
 * edit fields alone, and OnUpdate sends what PlanUpdate lists. Several fields have a twin holding
 * the value last read, and Commit brings that twin up to date once a frame is answered. Recording
 * times, motion and alarm outputs are planned only after their read flag is set, while names and
 * buzzer are in every plan.
 */
#include "setup/RecordSetupModel.h"

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"
#include "setup/SetupPageText.h"

int CRecordSetupModel::Channels() const {
    return ChannelsForModel(m_nModelCode);
}

bool CRecordSetupModel::FineMotion() const {
    return m_nModelCode == 1610 || m_nModelCode == 910;
}

int CRecordSetupModel::GetCameraInfoFromDVR() {
    static constexpr uint8_t kOrder[] = {SETUP_PRE_RECORD,     SETUP_POST_RECORD,     SETUP_MOTION_PARAM,
                                         SETUP_MOTION_AREA,    SETUP_ALARM_OUT,       SETUP_ALARM_OUT_SOURCE,
                                         SETUP_ALARM_NAME_1_8, SETUP_ALARM_NAME_9_16, SETUP_BUZZER};
    for (uint8_t code : kOrder) {
        std::string reply = SendGet(SetupGetData(code));
        // An empty reply ends the read but undoes nothing: blocks parsed before it stay, and flags
        // already set still let Update send their groups.
        if (reply.empty()) return 0;
        ParsePropertyBlock(code, reply);
        // Each flag is raised at the last block of its group in kOrder, so this one means that
        // both recording times have arrived. Reordering kOrder would break that.
        if (code == SETUP_POST_RECORD) m_bCommonRead = true;
        if (code == SETUP_MOTION_AREA) m_bMotionRead = true;
        if (code == SETUP_ALARM_OUT_SOURCE) m_bAlarmRead = true;
    }
    return 1;
}

// Where a field has a read twin, both are set together, so nothing counts as changed right after a
// read. Only an empty reply gives 0; a code without a case stores nothing and still gives 1.
int CRecordSetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    const int n = Channels();
    auto d = [&](size_t k) { return SetupReplyData(reply, k); };
    switch (expectedCode) {
        case SETUP_PRE_RECORD:
            m_byPreRecord = m_byPreRecordRead = d(0);
            break;
        case SETUP_POST_RECORD:
            m_byPostRecord = m_byPostRecordRead = d(0);
            break;
        case SETUP_MOTION_PARAM:
            for (int ch = 0; ch < n; ++ch) {
                m_byMotionMode[ch] = m_byMotionModeRead[ch] = d(2 * ch);
                m_byMotionSense[ch] = m_byMotionSenseRead[ch] = d(2 * ch + 1);
            }
            break;
        case SETUP_MOTION_AREA: {
            // The model code must be known before this point, since it decides both the number of
            // channels and the length of each record. A record is one channel byte plus two bytes
            // per row: 33 bytes with 16 rows, so channel 1 starts at byte 33, or at byte 25 with
            // 12 rows.
            const size_t rows = static_cast<size_t>(AreaRows());
            for (int ch = 0; ch < n; ++ch) {
                const size_t base = static_cast<size_t>(ch) * (1 + 2 * rows);
                m_byAreaChannel[ch] = d(base);
                // Rows arrive high byte first: 0x12 followed by 0x34 becomes 0x1234. PlanUpdate
                // writes them back in the same order.
                for (size_t r = 0; r < rows; ++r)
                    m_wAreaRows[ch][r] = m_wAreaRowsRead[ch][r] =
                        static_cast<uint16_t>(d(base + 1 + 2 * r) << 8 | d(base + 2 + 2 * r));
            }
            break;
        }
        case SETUP_ALARM_OUT:
            for (int o = 0; o < kOutputs; ++o) {
                m_byOutFlags[o] = m_byOutFlagsRead[o] = d(2 * o);
                m_byOutTime[o] = m_byOutTimeRead[o] = d(2 * o + 1);
            }
            break;
        case SETUP_ALARM_OUT_SOURCE:
            // The sources have no read twin, so PlanUpdate can't tell whether they changed and
            // sends all four outputs each time.
            for (int o = 0; o < kOutputs; ++o) {
                m_bySrcInputsLo[o] = d(4 * o);
                m_bySrcInputsHi[o] = d(4 * o + 1);
                m_bySrcEvents[o] = d(4 * o + 2);
                m_bySrcChannels[o] = d(4 * o + 3);
            }
            break;
        case SETUP_ALARM_NAME_1_8:
            for (int i = 0; i < 8; ++i) m_strAlarmName[i] = ReplyZeroText(reply, i * kNameBytes, kNameBytes);
            break;
        case SETUP_ALARM_NAME_9_16:
            // A 9-channel unit has one input past the eighth.
            for (int i = 8; i < n; ++i) m_strAlarmName[i] = ReplyZeroText(reply, (i - 8) * kNameBytes, kNameBytes);
            break;
        case SETUP_BUZZER:
            m_nBuzzerOn = d(0);
            m_byBuzzerSeconds = d(1);
            break;
        default:
            break;
    }
    return 1;
}

void CRecordSetupModel::SetAreaMode(int channel, bool area) {
    if (channel < 0 || channel >= 16) return;
    uint8_t& mode = m_byMotionMode[channel];
    // This return protects the rows kept aside. A second switch to Full would otherwise save the
    // rows already cleared, and a second switch to Area would overwrite fresh edits with the old
    // saved rows.
    if (area ? IsAreaMode(channel) : IsFullMode(channel)) return;  // the mode already in force
    auto& rows = m_wAreaRows[channel];
    auto& saved = m_wAreaSaved[channel];
    if (area) {
        mode = static_cast<uint8_t>(mode | 0x10);
        rows[0] = saved[0];
        rows[1] = saved[1];
    } else {
        mode = static_cast<uint8_t>(mode & ~0x10);
        // The rows must be saved before they are cleared two lines down, or the way back to Area
        // would restore zeros.
        saved[0] = rows[0];
        saved[1] = rows[1];
        rows[0] = rows[1] = 0;
    }
}

unsigned CRecordSetupModel::AlarmOffTime(int output) const {
    // Bit 7 of the flags is the ninth bit of the time: with it set and a time byte of 44 the
    // result is 256 + 44 = 300.
    return 256u * (m_byOutFlags[output] >> 7 & 1) + m_byOutTime[output];
}

int CRecordSetupModel::SetAlarmOffTime(int output, unsigned seconds) {
    if (output < 0 || output >= kOutputs) return 0;
    if (seconds > kMaxAlarmOff) return IDS_ALARM_OFF_TOO_LONG;
    // The time is split over two bytes: 300 sets bit 7 and leaves 44 for the time byte, while 255
    // clears bit 7 and fits whole. The other flag bits, among them the auto-off bit 4, are kept.
    m_byOutFlags[output] =
        static_cast<uint8_t>(seconds > 255 ? (m_byOutFlags[output] | 0x80) : (m_byOutFlags[output] & ~0x80));
    m_byOutTime[output] = static_cast<uint8_t>(seconds & 0xFF);
    return 0;
}

// The output must be 0 to 3, as it indexes the array directly. Bit 7 belongs to the alarm-off time
// and is left as it is.
void CRecordSetupModel::SetAutoOff(int output, bool autoOff) {
    m_byOutFlags[output] =
        static_cast<uint8_t>(autoOff ? (m_byOutFlags[output] | 0x10) : (m_byOutFlags[output] & ~0x10));
}

void CRecordSetupModel::SetInput(int output, int input, bool on) {
    if (input < 0 || input >= 16) return;
    // Inputs 0 to 7 are in the low byte and 8 to 15 in the high one, so input 9 is bit 1 of the
    // high byte.
    uint8_t& b = input < 8 ? m_bySrcInputsLo[output] : m_bySrcInputsHi[output];
    const uint8_t bit = static_cast<uint8_t>(1u << (input % 8));
    b = on ? (b | bit) : (b & ~bit);
}

bool CRecordSetupModel::Input(int output, int input) const {
    const uint8_t b = input < 8 ? m_bySrcInputsLo[output] : m_bySrcInputsHi[output];
    return b >> (input % 8) & 1;
}

// Sets or clears all 16 bits whatever the number of channels, so a 9-channel unit gets bits for
// inputs 9 to 15 too.
void CRecordSetupModel::AllInputs(int output, bool on) {
    m_bySrcInputsLo[output] = m_bySrcInputsHi[output] = on ? 0xFF : 0;
}

void CRecordSetupModel::SetVideoLossItem(int output, int item) {
    uint8_t& ev = m_bySrcEvents[output];
    if (item >= Channels()) {
        // "All" is a flag in the event byte. The channel nibble keeps its old value, which
        // VideoLossItem ignores while the flag is set.
        ev |= 0x10;
        return;
    }
    ev = static_cast<uint8_t>(ev & ~0x10);
    // Video loss and motion share this byte, the low nibble for video loss and the high one for
    // motion, so each setter must keep the other's half. Item 5 turns 0x31 into 0x35 here and into
    // 0x51 in SetMotionItem.
    m_bySrcChannels[output] = static_cast<uint8_t>((m_bySrcChannels[output] & 0xF0) | (item & 0x0F));
}

void CRecordSetupModel::SetMotionItem(int output, int item) {
    uint8_t& ev = m_bySrcEvents[output];
    if (item >= Channels()) {
        ev |= 0x20;
        return;
    }
    ev = static_cast<uint8_t>(ev & ~0x20);
    m_bySrcChannels[output] = static_cast<uint8_t>((m_bySrcChannels[output] & 0x0F) | (item & 0x0F) << 4);
}

int CRecordSetupModel::VideoLossItem(int output) const {
    // Channels() is the index of the "All" item, so the result can be passed back to
    // SetVideoLossItem unchanged.
    return (m_bySrcEvents[output] & 0x10) ? Channels() : (m_bySrcChannels[output] & 0x0F);
}

int CRecordSetupModel::MotionItem(int output) const {
    return (m_bySrcEvents[output] & 0x20) ? Channels() : (m_bySrcChannels[output] >> 4);
}

void CRecordSetupModel::SetAlarmName(int input, std::string_view name) {
    if (input >= 0 && input < 16) m_strAlarmName[input] = CutTextBytes(name, kNameBytes);
}

// Packs eight names into 8 x 16 = 128 bytes, each padded with zeros to its full width. The
// argument first must be 0 or 8, because the loop reads eight entries of a 16-entry array.
std::string CRecordSetupModel::NameFrame(uint8_t code, int first) const {
    std::vector<uint8_t> d;
    for (int i = first; i < first + 8; ++i)
        for (size_t k = 0; k < kNameBytes; ++k)
            d.push_back(k < m_strAlarmName[i].size() ? static_cast<uint8_t>(m_strAlarmName[i][k]) : 0);
    return SetupCommandFrame::Make(code, std::move(d)).ToText();
}

std::vector<CRecordSetupModel::PlannedStep> CRecordSetupModel::PlanUpdate() const {
    std::vector<PlannedStep> plan;
    // Steps without frames are dropped here, so the blocks below can pass their lists on without
    // testing them.
    auto add = [&](Step s, std::vector<PlannedFrame> frames) {
        if (!frames.empty()) plan.push_back({s, std::move(frames)});
    };
    // Decides whether the update-all frame closes the plan. The alarm, name and buzzer steps don't
    // touch it.
    bool changed = false;
    if (m_bCommonRead && m_byPreRecord != m_byPreRecordRead) {
        add(kPreRecord, {{SetupCommandFrame::Make(SETUP_PRE_RECORD, {m_byPreRecord}).ToText()}});
        changed = true;
    }
    if (m_bCommonRead && m_byPostRecord != m_byPostRecordRead) {
        add(kPostRecord, {{SetupCommandFrame::Make(SETUP_POST_RECORD, {m_byPostRecord}).ToText()}});
        changed = true;
    }
    const int n = Channels();
    if (m_bMotionRead) {
        // The unit takes the channel from the order of the frames; they carry none.
        std::vector<PlannedFrame> params;
        for (int ch = 0; ch < n; ++ch)
            if (m_byMotionMode[ch] != m_byMotionModeRead[ch] || m_byMotionSense[ch] != m_byMotionSenseRead[ch])
                params.push_back(
                    {SetupCommandFrame::Make(SETUP_MOTION_PARAM, {m_byMotionMode[ch], m_byMotionSense[ch]}).ToText(),
                     ch});
        // This must come before the next line, which moves the list away.
        changed = changed || !params.empty();
        add(kMotionParam, std::move(params));
    }
    if (m_bMotionRead && FineMotion()) {
        std::vector<PlannedFrame> areas;
        const int rows = AreaRows();
        for (int ch = 0; ch < n; ++ch) {
            bool differs = false;
            for (int r = 0; r < rows; ++r) differs = differs || m_wAreaRows[ch][r] != m_wAreaRowsRead[ch][r];
            if (!differs) continue;
            // The channel byte goes back just as the unit reported it. With 16 rows of two bytes
            // the data is 33 bytes long, the length the code table gives for this block.
            std::vector<uint8_t> d{m_byAreaChannel[ch]};
            for (int r = 0; r < 16; ++r) {
                d.push_back(static_cast<uint8_t>(m_wAreaRows[ch][r] >> 8));
                d.push_back(static_cast<uint8_t>(m_wAreaRows[ch][r]));
            }
            areas.push_back({SetupCommandFrame::Make(SETUP_MOTION_AREA, std::move(d)).ToText(), ch});
        }
        changed = changed || !areas.empty();
        add(kMotionArea, std::move(areas));
    }
    if (m_bAlarmRead) {
        std::vector<PlannedFrame> outs, sources;
        for (int o = 0; o < kOutputs; ++o) {
            if (m_byOutFlags[o] != m_byOutFlagsRead[o] || m_byOutTime[o] != m_byOutTimeRead[o])
                outs.push_back(
                    {SetupCommandFrame::Make(SETUP_ALARM_OUT, {m_byOutFlags[o], m_byOutTime[o]}).ToText(), o});
            // A Set names its output in a fifth byte, whereas the reply has four bytes per output
            // and relies on their order.
            sources.push_back({SetupCommandFrame::Make(SETUP_ALARM_OUT_SOURCE,
                                                       {m_bySrcInputsLo[o], m_bySrcInputsHi[o], m_bySrcEvents[o],
                                                        m_bySrcChannels[o], static_cast<uint8_t>(o)})
                                   .ToText(),
                               o});
        }
        add(kAlarmOut, std::move(outs));
        add(kAlarmOutSource, std::move(sources));
    }
    add(kNames1_8, {{NameFrame(SETUP_ALARM_NAME_1_8, 0)}});
    add(kNames9_16, {{NameFrame(SETUP_ALARM_NAME_9_16, 8)}});
    add(kBuzzer,
        {{SetupCommandFrame::Make(SETUP_BUZZER, {static_cast<uint8_t>(m_nBuzzerOn), m_byBuzzerSeconds}).ToText()}});
    if (changed) add(kUpdateAll, {{SetupControlFrame(SETUP_UPDATE_ALL)}});
    return plan;
}

std::vector<std::string> CRecordSetupModel::UpdateFrames() const {
    std::vector<std::string> out;
    for (const auto& s : PlanUpdate())
        for (const auto& f : s.frames) out.push_back(f.text);
    return out;
}

// Runs after each answered frame, not after the whole step. If a later frame of the step fails,
// the channels or outputs already written no longer differ and are left out of the next plan.
void CRecordSetupModel::Commit(Step step, int item) {
    switch (step) {
        case kPreRecord:
            m_byPreRecordRead = m_byPreRecord;
            break;
        case kPostRecord:
            m_byPostRecordRead = m_byPostRecord;
            break;
        case kMotionParam:
            m_byMotionModeRead[item] = m_byMotionMode[item];
            m_byMotionSenseRead[item] = m_byMotionSense[item];
            break;
        case kAlarmOut:
            m_byOutFlagsRead[item] = m_byOutFlags[item];
            m_byOutTimeRead[item] = m_byOutTime[item];
            break;
        default:
            break;  // the area's read rows stay, so it goes again on a later Update
    }
}

int CRecordSetupModel::OnUpdate() {
    CSetupBusyScope busy(m_pWaits);
    // The plan is built once, before the first frame goes out, so the commits made in the loop
    // can't alter it.
    for (const PlannedStep& step : PlanUpdate()) {
        // Two failed attempts in all per step, over all of its frames.
        int failures = 0;
        for (const PlannedFrame& frame : step.frames) {
            // An empty answer counts as a failure and the same frame is sent again. Since the
            // count isn't reset between frames, one failure on the first frame and one on the
            // third end the Update.
            while (SendSet(frame.text).empty()) {
                if (++failures >= 2) {
                    Wait(1000);
                    // The remaining steps are not sent. Values not yet committed still differ from
                    // their read twins, so the next Update plans them again.
                    return 0;
                }
            }
            Commit(step.step, frame.item);
        }
        if (step.step == kNames9_16) Wait(1000);
    }
    Wait(1000);
    return 1;
}
