/*
 * Each slot runs through the same steps under its own mutex: OpenClip stores the naming data and
 * sets bWanted, WriteClipField makes the file through OpenFile when none is open, and CloseClip
 * ends it through FinishFile. OpenFile, FinishFile and SaveMaskOf take no lock themselves, so they
 * may be called only with the slot's cs held. A full file is finished and replaced inside
 * WriteClipField, and the counter raised by FinishFile gives the next file its number.
 */
#include "recorded/LiveClipRecorder.h"

#include <cctype>

#include "recorded/ClipFile.h"

CLiveClipRecorder::CLiveClipRecorder(CMainDialogState& state, SlotValue saveMask, SlotValue modelCode)
    : m_State(state), m_fnSaveMask(std::move(saveMask)), m_fnModel(std::move(modelCode)) {}

CLiveClipRecorder::~CLiveClipRecorder() {
    // Finishing a file can call m_fnModel and m_fnWriteError, so whatever these functions refer to
    // must outlive the recorder.
    for (int i = 0; i < static_cast<int>(m_Clips.size()); ++i) CloseClip(i);
}

std::string CLiveClipRecorder::SafeUnitName(const std::string& strName) {
    std::string out;
    for (unsigned char ch : strName) {
        if (out.size() >= 64) break;
        // A dot is kept only after another character, and '/' is replaced, so a name cannot lead
        // out of the folder: "../a" becomes "_._a".
        const bool keep = std::isalnum(ch) || ch == ' ' || ch == '-' || ch == '_' || (ch == '.' && !out.empty()) ||
                          ch >= 0x80;  // UTF-8 letters of a unit name
        out += keep ? static_cast<char>(ch) : '_';
    }
    // A name left with nothing but fillers counts as empty: "///" turns into "___" and so into
    // "Unit".
    if (out.empty() || out.find_first_not_of("._ ") == std::string::npos) return "Unit";
    return out;
}

uint8_t CLiveClipRecorder::LiveWhich(int nChannel, int nSubInfo, uint16_t wSaveMask) {
    if (nSubInfo < 128) return 1;
    // For a dual field the low four bits name the partner channel. With nSubInfo 0x85, channel 2
    // and mask 0x0020 the partner is 5, only its bit is set, and the result is 2.
    const int partner = nSubInfo & 0x0F;
    const bool own = (wSaveMask >> (nChannel & 0x0F)) & 1;
    const bool other = (wSaveMask >> partner) & 1;
    if (own && other) return 3;
    if (own) return 1;
    if (other) return 2;
    return 0;
}

bool CLiveClipRecorder::OpenClip(int nSlot, int nCounter, int nVideoStandard, const std::string& strUnitName) {
    if (nSlot < 0 || nSlot >= static_cast<int>(m_Clips.size())) return false;
    Clip& c = m_Clips[static_cast<size_t>(nSlot)];
    std::lock_guard<std::mutex> lock(c.cs);
    // A file still open in the slot is not finished here, and WriteClipField would go on filling
    // it. CloseClip has to come first for the new name and counter to reach a file.
    c.bWanted = true;
    c.nCounter = nCounter;
    c.bPal = nVideoStandard != 0;
    c.strName = SafeUnitName(strUnitName);
    c.bErrorReported = false;
    // Latched: the view mode may change before the stream's thread has ended.
    c.bPlayback = nSlot == 0 && m_State.GetViewMode() == VIEW_REMOTE_PLAYBACK;
    c.nPlaybackModel = m_State.m_Model.m_nModelCode.load();
    return true;
}

bool CLiveClipRecorder::OpenFile(int, Clip& c, const std::string& strTimeText) {
    const std::string folder = m_State.GetFullPath();
    if (folder.empty()) return false;
    if (!c.writer.OpenNamed(folder, c.strName, strTimeText, c.nCounter, c.bPal)) return false;
    // Read once per file, so the records and the final Finish of one file agree even if the option
    // changes in between. A file made by roll-over reads it anew.
    c.bWatermark = m_State.m_bWatermark.load();
    // This copy lets ClipPath and the error report in FinishFile name the file after the writer is
    // done with it.
    c.strLastPath = c.writer.Path();
    return true;
}

void CLiveClipRecorder::FinishFile(int nSlot, Clip& c) {
    // A second CloseClip, or one for a slot that got no field, ends here and leaves the counter as
    // it was.
    if (!c.writer.IsOpen()) return;
    const int model = c.bPlayback ? c.nPlaybackModel : m_fnModel ? m_fnModel(nSlot) : 0;
    // Only OpenClip clears bErrorReported, so the files of one roll-over chain share a single
    // report.
    if (!c.writer.Finish(static_cast<uint16_t>(model), c.bWatermark) && !c.bErrorReported) {
        c.bErrorReported = true;
        // The handler runs with the slot's mutex held. It must not call ClipPath, ClipRecords or
        // CloseClip for this slot, since std::mutex cannot be locked twice by one thread.
        if (m_fnWriteError) m_fnWriteError(c.strLastPath);
    }
    // Counts up even when Finish failed, so the next file does not ask for the same number.
    ++c.nCounter;
}

uint16_t CLiveClipRecorder::SaveMaskOf(int nSlot, const Clip& c) const {
    if (c.bPlayback) return m_State.m_wSaveMask.load();
    // Without a mask function the mask is 0: dual fields get which 0, while single ones still get
    // 1.
    return static_cast<uint16_t>(m_fnSaveMask ? m_fnSaveMask(nSlot) : 0);
}

void CLiveClipRecorder::WriteClipField(int nSlot, int nChannel, int nSubInfo, const uint8_t* pField, uint32_t nBytes,
                                       uint8_t byStatus, const RecordTime& time) {
    if (nSlot < 0 || nSlot >= static_cast<int>(m_Clips.size())) return;
    Clip& c = m_Clips[static_cast<size_t>(nSlot)];
    std::lock_guard<std::mutex> lock(c.cs);
    // Fields that come before OpenClip or after CloseClip are dropped.
    if (!c.bWanted) return;
    const std::string text = FormatTimeText(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
    // A folder that is missing: tried again with the next saved field.
    if (!c.writer.IsOpen() && !OpenFile(nSlot, c, text)) return;
    ClipRecordHeader h;
    // The header's time is parsed back from the text that also names the file, and a field whose
    // text does not parse is not written.
    if (!ParseTimeText(text, h)) return;
    h.nChannel = static_cast<uint8_t>(nChannel & 0x0F);
    h.nWhich = LiveWhich(nChannel, nSubInfo, SaveMaskOf(nSlot, c));
    h.wStatus = byStatus;
    h.wDualInfo = static_cast<uint16_t>(nSubInfo & 0xFFFF);
    CClipWriter::WriteResult r = c.writer.WriteHeader(h, pField, nBytes, c.bWatermark);
    if (r == CClipWriter::FULL) {
        // The clip's tables are full: on to the next clip.
        FinishFile(nSlot, c);
        if (!OpenFile(nSlot, c, text)) return;
        // The field that found the file full is written again as the first of the new one, so the
        // roll-over loses no field.
        r = c.writer.WriteHeader(h, pField, nBytes, c.bWatermark);
    }
    if (r == CClipWriter::FAILED && !c.bErrorReported) {
        c.bErrorReported = true;
        if (m_fnWriteError) m_fnWriteError(c.writer.Path());
    }
}

void CLiveClipRecorder::CloseClip(int nSlot) {
    if (nSlot < 0 || nSlot >= static_cast<int>(m_Clips.size())) return;
    Clip& c = m_Clips[static_cast<size_t>(nSlot)];
    std::lock_guard<std::mutex> lock(c.cs);
    FinishFile(nSlot, c);
    c.bWanted = false;
}

std::string CLiveClipRecorder::ClipPath(int nSlot) const {
    if (nSlot < 0 || nSlot >= static_cast<int>(m_Clips.size())) return {};
    const Clip& c = m_Clips[static_cast<size_t>(nSlot)];
    std::lock_guard<std::mutex> lock(c.cs);
    return c.strLastPath;
}

uint32_t CLiveClipRecorder::ClipRecords(int nSlot) const {
    if (nSlot < 0 || nSlot >= static_cast<int>(m_Clips.size())) return 0;
    const Clip& c = m_Clips[static_cast<size_t>(nSlot)];
    std::lock_guard<std::mutex> lock(c.cs);
    return c.writer.Count();
}
