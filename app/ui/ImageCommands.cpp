/*
 * Takes a copy of the picture on the video screen and either writes it as a scaled JPEG or draws
 * it on a printer page. Saving runs from OnSaveImage through SaveImageTo and SaveCapture down to
 * WriteJpegImage; printing runs from OnPrintImage to PrintCapture, with PrintRect placing the
 * picture on the page. The image-size index and the printer setup are shared by the whole process,
 * so what one command leaves there is what the next one uses.
 */
#include "app/ui/ImageCommands.h"

#include <QApplication>
#include <QFileDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "app/JpegFile.h"
#include "app/MainDialogState.h"
#include "app/ui/MyPellamDlg.h"
#include "app/ui/PrinterSetupDlg.h"
#include "recorded/FrameOps.h"
#include "uikit/MessageBox.h"
#include "uikit/UiText.h"

namespace {
// Index into ImageDimensionTable; atomic, so it can be set and read from different threads.
std::atomic<int> g_nImageSize{2};

// The screen picture as 32-bit rows, bottom row first.
std::vector<uint32_t> BottomUpPixels(const QImage& capture) {
    // RGB32 has four bytes a pixel, so each row is w * 4 bytes. Rows are copied singly because
    // their order is reversed: with a height of 480, image row 0 lands in row 479.
    const QImage img = capture.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&px[static_cast<size_t>(h - 1 - y) * w], img.constScanLine(y), static_cast<size_t>(w) * 4);
    return px;
}

// Qt stacks override cursors, so each push needs exactly one pop; the destructor gives it on every
// way out of the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};
}  // namespace

// Created on the first call. The caller gets the object itself, so a change made through the
// reference holds for later prints.
PrintSetup& CImageCommands::Setup() {
    static PrintSetup setup;
    return setup;
}

// An index outside the table is ignored and the earlier selection stays.
void CImageCommands::SetImageSizeIndex(int index) {
    if (index >= 0 && index < static_cast<int>(ImageDimensionTable.size())) g_nImageSize = index;
}

int CImageCommands::ImageSizeIndex() {
    return g_nImageSize.load();
}

bool CImageCommands::WriteJpegImage(const std::string& path, const uint32_t* bottomUp, int width, int height,
                                    int sizeIndex) {
    if (!bottomUp || width <= 0 || height <= 0) return false;
    // Here a bad index falls back to entry 2 instead of being refused, so the table is not read
    // out of bounds.
    if (sizeIndex < 0 || sizeIndex >= static_cast<int>(ImageDimensionTable.size())) sizeIndex = 2;
    const int w = ImageDimensionTable[sizeIndex].nWidth, h = ImageDimensionTable[sizeIndex].nHeight;
    std::vector<uint32_t> scaled(static_cast<size_t>(w) * h);
    // Scaling comes first, so the swap and the packing work on the target's pixels only. The swap
    // exchanges the lowest and third bytes and clears the fourth: 0xFF112233 becomes 0x00332211.
    ResizeBilinear(width, height, bottomUp, scaled.data(), w, h);
    // Blue, green, red, fourth becomes red, green, blue, 0.
    for (uint32_t& p : scaled) p = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
    std::vector<uint8_t> rgb(Rgb24RowBytes(w, true) * h);
    CopyRgb32ToRgb24(scaled.data(), w, h, rgb.data(), true, true);
    return CJpegFile().WriteJpegFile(path, rgb.data(), rgb.size(), 100, w, h);
}

bool CImageCommands::SaveCapture(const QImage& capture, int sizeIndex, const std::string& path, std::string& error) {
    if (capture.isNull()) {
        error = "no picture";
        return false;
    }
    const std::vector<uint32_t> px = BottomUpPixels(capture);
    // The temporary name lies in the target's own directory, because rename cannot cross file
    // systems. The process id keeps two running programs from writing the same temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    if (!WriteJpegImage(temp, px.data(), capture.width(), capture.height(), sizeIndex)) {
        std::remove(temp.c_str());
        error = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // The reason is read before the clean-up, since std::remove can change errno.
        error = std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

void CImageCommands::OnSaveImage(CMyPellamDlg& dlg) {
    QFileDialog fd(&dlg, MenuText(CMyPellamDlg::kMenuId, ID_SAVE_IMAGE), QString(), LoadText(IDS_JPEG_FILTER));
    fd.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one.
    fd.setDefaultSuffix(QStringLiteral("jpeg"));
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) return;
    SaveImageTo(dlg, fd.selectedFiles().first().toStdString());
}

bool CImageCommands::SaveImageTo(CMyPellamDlg& dlg, const std::string& path) {
    std::string error;
    bool ok;
    {
        // This scope closes before the message box opens, so the wait cursor is not left over it.
        WaitCursor wait;
        ok = SaveCapture(dlg.VideoScreen().CopyScreenImage(), ImageSizeIndex(), path, error);
    }
    // The old picture is still there: the user must know this one was not saved.
    if (!ok) ShowMessageBox(&dlg, FormatText(IDS_SAVE_IMAGE_FAILED, path, error), MessageIcon::Exclamation);
    return ok;
}

// Keeps the picture's screen size on paper by scaling with the ratio of the two resolutions. A
// width of 720 at 600 dpi against a 96 dpi screen gives 720 * 600 / 96 = 4500, and a height of
// 4500 / 4 * 3 = 3375. The product is formed in 64 bits to avoid overflow, and the 96 fallback
// keeps the divisor from being zero. The 250 and 50 offsets are printer pixels and do not scale.
QRect CImageCommands::PrintRect(int printWidth, int printerDpi, int screenDpi) {
    if (screenDpi <= 0) screenDpi = 96;
    const int w = static_cast<int>(static_cast<long long>(printWidth) * std::abs(printerDpi) / std::abs(screenDpi));
    return QRect(250, 50, w, (w / 4) * 3);
}

bool CImageCommands::PrintCapture(QPrinter& printer, const QImage& capture, const PrintSetup& setup, int screenDpi,
                                  QString& error) {
    if (capture.isNull()) {
        error = LoadText(IDS_PRINT_FAILED);
        return false;
    }
    if (!printer.isValid()) {
        error = FormatText(IDS_PRINTER_UNUSABLE, printer.printerName());
        return false;
    }
    // These must be set before begin, which starts the print job. With full page on, the offsets
    // of PrintRect count from the paper's corner, not from the printable area's.
    printer.setCopyCount(setup.nCopies);
    printer.setDocName(LoadText(IDS_PRINT_DOC_NAME));
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = LoadText(IDS_NO_PRINTER_DC);
        return false;
    }
    painter.drawImage(PrintRect(setup.nWidth, printer.resolution(), screenDpi), capture);
    return painter.end();
}

void CImageCommands::OnPrintImage(CMyPellamDlg& dlg) {
    WaitCursor wait;
    // Refused only when there is neither a system default nor a printer chosen in the setup;
    // either one is enough.
    if (QPrinterInfo::defaultPrinter().isNull() && Setup().strPrinter.isEmpty()) {
        ShowMessageBox(&dlg, LoadText(IDS_NO_PRINTER), MessageIcon::Exclamation);
        return;
    }
    // Copied before the dialog opens, so the page shows the picture from the moment of the
    // command, however long the dialog stays up.
    const QImage capture = dlg.VideoScreen().CopyScreenImage();
    if (capture.isNull()) {
        ShowMessageBox(&dlg, LoadText(IDS_PRINT_FAILED), MessageIcon::Exclamation);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog pd(&printer, &dlg);
    pd.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (pd.exec() != QDialog::Accepted) return;
    // A printer chosen in Printer Setup wins over the Print dialog's.
    if (Setup().bSaved && !Setup().strPrinter.isEmpty()) printer.setPrinterName(Setup().strPrinter);
    QString error;
    const int screenDpi = dlg.screen() ? static_cast<int>(dlg.screen()->logicalDotsPerInchX()) : 96;
    if (!PrintCapture(printer, capture, Setup(), screenDpi, error))
        ShowMessageBox(&dlg, error, MessageIcon::Exclamation);
}

void CImageCommands::OnSetupPrinter(CMyPellamDlg& dlg) {
    if (QPrinterInfo::defaultPrinter().isNull() && Setup().strPrinter.isEmpty()) {
        ShowMessageBox(&dlg, LoadText(IDS_NO_PRINTER), MessageIcon::Exclamation);
        return;
    }
    CPrinterSetupDlg setup(Setup(), &dlg);
    setup.exec();
}
