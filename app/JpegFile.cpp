#include "app/JpegFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace {
// libjpeg's own error_exit ends the process; this one jumps back to the write.
struct ReturningError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ReturningError*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void OnJpegMessage(j_common_ptr) {
    // Warnings are not shown: the write either succeeds or fails.
}

// Everything libjpeg touches between setjmp and longjmp lives here, so no
// C++ object with a destructor is skipped by the jump.
bool Compress(FILE* file, const uint8_t* pixels, int quality, int width, int height) {
    jpeg_compress_struct cinfo;
    ReturningError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.output_message = OnJpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}
}  // namespace

bool CJpegFile::WriteJpegFile(const std::string& path, const uint8_t* pixels, size_t bytes, int quality, int width,
                              int height) {
    if (!pixels || width <= 0 || height <= 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return false;
    if (bytes / 3 / static_cast<size_t>(width) < static_cast<size_t>(height)) return false;
    if (quality < 0) quality = 0;
    if (quality > 100) quality = 100;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    struct stat st {};
    // Only a regular file of ours is removed after a failure (never a device).
    const bool bRegular = ::fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode);
    bool ok = Compress(file, pixels, quality, width, height);
    // A full disk may show only when the buffered rest goes out.
    if (std::fflush(file) != 0) ok = false;
    if (ok && ::fsync(fileno(file)) != 0 && errno != EINVAL && errno != EROFS) ok = false;
    if (std::fclose(file) != 0) ok = false;
    if (!ok && bRegular) std::remove(path.c_str());
    return ok;
}
