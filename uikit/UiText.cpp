/*
 * Looks up texts of the current string table as UTF-8; each lookup first passes its key to a
 * recorder, whose flag and key set share one mutex.
 */
#include "uikit/UiText.h"

#include <mutex>
#include <set>

namespace {
std::mutex g_csKeys;
bool g_bRecording = false;
std::set<UiTextKey> g_Keys;

// The flag is tested under the lock, so a lookup on another thread cannot slip in between the flag
// and the clearing in StartRecordingTextKeys.
void Record(UiTextKey::Kind kind, uint32_t id, int64_t key) {
    std::lock_guard<std::mutex> lock(g_csKeys);
    if (g_bRecording) g_Keys.insert({kind, id, key});
}
}  // namespace

QString LoadText(uint32_t id) {
    Record(UiTextKey::String, id, 0);
    return FromUtf8(CStringTable::Current().LoadString(id));
}

QString DialogText(uint32_t dialog, int64_t control) {
    Record(UiTextKey::Dialog, dialog, control);
    return FromUtf8(CStringTable::Current().DialogText(dialog, control));
}

QString DialogCaption(uint32_t dialog) {
    return DialogText(dialog, CLanguageFile::CAPTION_KEY);
}

QString MenuText(uint32_t menu, int64_t key) {
    Record(UiTextKey::Menu, menu, key);
    return FromUtf8(CStringTable::Current().MenuText(menu, key));
}

// Nothing turns recording off again; a second call only empties the set.
void StartRecordingTextKeys() {
    std::lock_guard<std::mutex> lock(g_csKeys);
    g_bRecording = true;
    g_Keys.clear();
}

std::vector<UiTextKey> RecordedTextKeys() {
    std::lock_guard<std::mutex> lock(g_csKeys);
    return {g_Keys.begin(), g_Keys.end()};
}

