/*
 * Unpacks four blocks into fields, holds edits to their ranges, and packs the fields back for
 * Update. The tile table serves both the user screen block and the preview, so a changed tile
 * shows in the preview before it is sent. PresentScreens sets the order of tile bytes for reading
 * and writing alike. The preview lays each screen out from equal grids, with some cells left free
 * for a big tile or a finer grid.
 */
#include "setup/DisplaySetupModel.h"

#include <algorithm>

#include "setup/SetupCommandCode.h"
#include "setup/SetupCommandFrame.h"

int CDisplaySetupModel::Channels() const {
    return ChannelsForModel(m_nModelCode);
}

std::vector<int> CDisplaySetupModel::PresentScreens() const {
    if (Channels() == 9) return {0, 1, 2, 3, 6, 7};
    return {0, 1, 2, 3, 4, 5, 6, 7};
}

int CDisplaySetupModel::GetCameraInfoFromDVR() {
    std::string screens = SendGet(SetupGetData(SETUP_USER_SCREEN));
    // Only this block decides the result; the three after it are optional.
    if (screens.empty()) return 0;
    ParsePropertyBlock(SETUP_USER_SCREEN, screens);
    // A unit that does not answer these keeps the page's values.
    for (uint8_t code : {SETUP_SEQUENCE, SETUP_SPOT_MONITOR, SETUP_TRANSPARENCY})
        ParsePropertyBlock(code, SendGet(SetupGetData(code)));
    return 1;
}

int CDisplaySetupModel::ParsePropertyBlock(int expectedCode, std::string_view reply) {
    if (reply.empty()) return 0;
    switch (expectedCode) {
        case SETUP_USER_SCREEN: {
            size_t k = 0;
            // The tiles follow each other without gaps for absent screens. With 9 channels, screen
            // 6 starts at byte 26 (4 + 9 + 6 + 7); with 16 it starts at byte 49, after the 10 and
            // 13 tiles of screens 4 and 5.
            for (int s : PresentScreens())
                for (int t = 0; t < kTileCount[s]; ++t) m_byScreenTile[s][t] = SetupReplyData(reply, k++);
            break;
        }
        case SETUP_SEQUENCE: {
            const uint8_t b1 = SetupReplyData(reply, 1);
            // Nine bits, the top one in the flag byte: 300 is 0x12C, so it arrives as 2C with bit
            // 0 of the next byte set.
            m_wSeqInterval = static_cast<uint16_t>(SetupReplyData(reply, 0) | (b1 & 1) << 8);
            m_bSeqSkipVideoLoss = b1 >> 4 & 1;
            m_bAlarmSequence = b1 >> 5 & 1;
            m_wSeqMask = static_cast<uint16_t>(SetupReplyData(reply, 2) | SetupReplyData(reply, 3) << 8);
            break;
        }
        case SETUP_SPOT_MONITOR: {
            const uint8_t b1 = SetupReplyData(reply, 1);
            m_wSpotInterval = static_cast<uint16_t>(SetupReplyData(reply, 0) | (b1 & 1) << 8);
            m_bSpotSkipVideoLoss = b1 >> 4 & 1;
            m_bSpotMonitorOutput = b1 >> 5 & 1;
            m_wSpotMask = static_cast<uint16_t>(SetupReplyData(reply, 2) | SetupReplyData(reply, 3) << 8);
            const uint8_t b4 = SetupReplyData(reply, 4);
            // The mode is in the low two bits and the input in the high four: 0x51 is mode 1,
            // input 5.
            m_bySpotMode = b4 & 3;
            m_bySpotInput = b4 >> 4;
            break;
        }
        case SETUP_TRANSPARENCY:
            m_byStatusTransparency = SetupReplyData(reply, 0);
            m_byMenuTransparency = SetupReplyData(reply, 1);
            break;
        default:
            break;
    }
    return 1;
}

void CDisplaySetupModel::SetTile(int screen, int tile, int channel) {
    if (screen < 0 || screen >= kScreens || tile < 0 || tile >= kTileCount[screen]) return;
    if (channel < 0 || channel >= Channels()) return;
    m_byScreenTile[screen][tile] = static_cast<uint8_t>(channel);
}

void CDisplaySetupModel::SetSeqInterval(int typed) {
    // Clamping has to come before packing. A typed 600 becomes 300 here; cut to nine bits instead,
    // it would go out as 88.
    m_wSeqInterval = static_cast<uint16_t>(std::clamp(typed, 1, kMaxInterval));
}

void CDisplaySetupModel::SetSpotInterval(int typed) {
    m_wSpotInterval = static_cast<uint16_t>(std::clamp(typed, 1, kMaxInterval));
}

void CDisplaySetupModel::SetSpotInput(int typed) {
    m_bySpotInput = static_cast<uint8_t>(std::clamp(typed, 1, Channels()));
}

void CDisplaySetupModel::SetChannel(Mask m, int channel, bool on) {
    if (channel < 0 || channel >= Channels()) return;
    const uint16_t bit = static_cast<uint16_t>(1u << channel);
    MaskOf(m) = on ? (MaskOf(m) | bit) : (MaskOf(m) & ~bit);
}

void CDisplaySetupModel::All(Mask m) {
    // The bits above the model's channels stay as they were read: for 9 channels only 0x1FF is
    // added.
    MaskOf(m) |= static_cast<uint16_t>((1u << Channels()) - 1);
}

void CDisplaySetupModel::None(Mask m) {
    MaskOf(m) = 0;
}

std::string CDisplaySetupModel::UserScreenFrame() const {
    std::vector<uint8_t> d;
    // The same walk as in ParsePropertyBlock, so each tile goes back to the byte it came from.
    for (int s : PresentScreens())
        for (int t = 0; t < kTileCount[s]; ++t) d.push_back(m_byScreenTile[s][t]);
    return SetupCommandFrame::Make(SETUP_USER_SCREEN, std::move(d)).ToText();
}

std::string CDisplaySetupModel::SequenceFrame() const {
    return SetupCommandFrame::Make(SETUP_SEQUENCE,
                                   {static_cast<uint8_t>(m_wSeqInterval & 0xFF),
                                    static_cast<uint8_t>((m_wSeqInterval >> 8 & 1) | (m_bSeqSkipVideoLoss ? 0x10 : 0) |
                                                         (m_bAlarmSequence ? 0x20 : 0)),
                                    static_cast<uint8_t>(m_wSeqMask), static_cast<uint8_t>(m_wSeqMask >> 8)})
        .ToText();
}

std::string CDisplaySetupModel::SpotMonitorFrame() const {
    return SetupCommandFrame::Make(
               SETUP_SPOT_MONITOR,
               {static_cast<uint8_t>(m_wSpotInterval & 0xFF),
                static_cast<uint8_t>((m_wSpotInterval >> 8 & 1) | (m_bSpotSkipVideoLoss ? 0x10 : 0) |
                                     (m_bSpotMonitorOutput ? 0x20 : 0)),
                static_cast<uint8_t>(m_wSpotMask), static_cast<uint8_t>(m_wSpotMask >> 8),
                // Input 16 does not fit the nibble and goes out as 0, as units expect it.
                static_cast<uint8_t>((m_bySpotMode & 3) | (m_bySpotInput << 4 & 0xFF))})
        .ToText();
}

std::string CDisplaySetupModel::TransparencyFrame() const {
    return SetupCommandFrame::Make(SETUP_TRANSPARENCY, {m_byStatusTransparency, m_byMenuTransparency}).ToText();
}

std::vector<std::string> CDisplaySetupModel::UpdateFrames() const {
    return {UserScreenFrame(), SequenceFrame(), SpotMonitorFrame(), TransparencyFrame()};
}

int CDisplaySetupModel::OnUpdate() {
    if (SendSetsInOrder(UpdateFrames()) != 1) return 0;
    Wait(2000);
    return 1;
}

std::vector<PreviewTile> CDisplaySetupModel::Preview(int screen, int w, int h) const {
    std::vector<PreviewTile> out;
    if (screen < 0 || screen >= kScreens) return out;
    const auto& tiles = m_byScreenTile[screen];
    // Shows the channel from the tile table, not the tile's own index: a tile holding channel 4 is
    // numbered 5.
    auto add = [&](int x, int y, int cw, int ch, int tile) {
        out.push_back({x, y, cw, ch, tile, tiles[tile] + 1, tile == 0, false});
    };
    // Cells of an n x n grid over a rectangle, row by row, given their tiles
    // (-1: a cell that a big tile covers).
    auto grid = [&](int n, int x, int y, int rw, int rh, std::initializer_list<int> cellTiles) {
        // Division rounds down, so a few pixels can stay free at the right and bottom: 100 pixels
        // in 3 columns give cells of 33 and leave 1.
        const int cw = rw / n, ch = rh / n;
        int cell = 0;
        for (int t : cellTiles) {
            if (t >= 0) add(x + (cell % n) * cw, y + (cell / n) * ch, cw, ch, t);
            // Covered cells count too; otherwise the tiles after them would slide into the big
            // tile's place.
            ++cell;
        }
    };
    const int hw = w / 2, hh = h / 2;
    switch (screen) {
        case 0:
            grid(2, 0, 0, w, h, {0, 1, 2, 3});
            break;
        case 1:
            grid(3, 0, 0, w, h, {0, 1, 2, 3, 4, 5, 6, 7, 8});
            break;
        case 2:
            // Dividing before multiplying makes the big tile end where the grid's third column
            // starts. At w = 101 that is 2 * 33 = 66, while 2 * 101 / 3 would give 67 and overlap
            // by a pixel.
            add(0, 0, 2 * (w / 3), 2 * (h / 3), 0);
            grid(3, 0, 0, w, h, {-1, -1, 1, -1, -1, 2, 3, 4, 5});
            break;
        case 3:
            grid(2, 0, 0, w, h, {0, 1, 2, -1});
            // The free quarter is split again. It starts at hw, hh, exactly where the outer grid's
            // last cell would, and takes the rest of the area, odd pixel included.
            grid(2, hw, hh, w - hw, h - hh, {3, 4, 5, 6});
            break;
        case 4:
            grid(2, 0, 0, w, h, {0, 1, -1, -1});
            grid(2, 0, hh, hw, h - hh, {2, 3, 4, 5});
            grid(2, hw, hh, w - hw, h - hh, {6, 7, 8, 9});
            break;
        case 5:
            add(0, 0, 2 * (w / 4), 2 * (h / 4), 0);
            // The lower half is numbered by quarters, not by rows: tiles 5 to 8 fill the left
            // block and 9 to 12 the right one, so 9 and 10 come before 7 and 8 here.
            grid(4, 0, 0, w, h, {-1, -1, 1, 2, -1, -1, 3, 4, 5, 6, 9, 10, 7, 8, 11, 12});
            break;
        case 6:
            add(0, 0, 3 * (w / 4), 3 * (h / 4), 0);
            grid(4, 0, 0, w, h, {-1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, 4, 5, 6, 7});
            break;
        case 7:
            add(0, 0, w, h, 0);
            // Added after the tile that fills the area, and without the helper because it needs
            // the frame flag. At 400 x 200 it is a 100 x 50 box at 220, 20.
            out.push_back({hw + 20, 20, w / 4, h / 4, 1, tiles[1] + 1, false, true});
            break;
        default:
            break;
    }
    return out;
}
