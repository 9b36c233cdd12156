#include "JpegReader_internal.h"

#include <algorithm>
#include <climits>
#include <csetjmp>

#include <jerror.h>
#include <jpeglib.h>

namespace zt_image_internal {
namespace {

// A JPEG needs at least one bit for every 8 x 8 block of each component it codes, and a
// component may be sampled down by 4 in both directions: at most 8 * 64 * 16 pixels per byte.
constexpr double JPEG_MAX_PIXELS_PER_BYTE = 8192.0;

// libjpeg's default error handler ends the process; this one jumps back to the reader.
// Only the two functions that take the header and the pixels make calls that can fail.

struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    // The file ended before its end marker; libjpeg goes on as if it had found one.
    bool endOfFile = false;
    bool tooManyScans = false;
};

void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A file that ends before its last line would otherwise decode "successfully" with grey filler
// rows: once the file has ended, a decoder that runs short of data ends the read. An end alone
// is only a missing end marker, which costs no pixel.
void jpegMessage(j_common_ptr info, int level) {
    if (level >= 0) return;
    auto* error = reinterpret_cast<JpegError*>(info->err);
    if (info->err->msg_code == JWRN_JPEG_EOF) error->endOfFile = true;
    if (info->err->msg_code == JWRN_HIT_MARKER && error->endOfFile) jpegErrorExit(info);
}

void jpegSilent(j_common_ptr) {}

// libjpeg calls this before each row of blocks it takes in, so a file with more scans than
// allowed stops at the first block row past the limit.
void jpegProgress(j_common_ptr info) {
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= ZT_IMAGE_MAX_JPEG_SCANS)
        return;
    reinterpret_cast<JpegError*>(info->err)->tooManyScans = true;
    jpegErrorExit(info);
}

struct JpegSession {
    jpeg_decompress_struct info{};
    JpegError error{};
    jpeg_progress_mgr progress{};
    bool created = false;

    JpegSession() {
        info.err = jpeg_std_error(&error.manager);
        error.manager.error_exit = jpegErrorExit;
        error.manager.emit_message = jpegMessage;
        error.manager.output_message = jpegSilent;
    }
    ~JpegSession() {
        if (created) jpeg_destroy_decompress(&info);
    }
};

bool isInk(J_COLOR_SPACE space) {
    return space == JCS_CMYK || space == JCS_YCCK;
}

// Reads from the file or from memory.
bool readHeader(JpegSession& session, const PictureFile& file, long long memoryLimit) {
    if (setjmp(session.error.jump)) return false;
    jpeg_create_decompress(&session.info);
    session.created = true;
    // Beyond this the whole-image coefficient buffer of a progressive file would need backing
    // store, which this libjpeg lacks: the read fails instead of growing.
    session.info.mem->max_memory_to_use = static_cast<long>(memoryLimit);
    session.progress.progress_monitor = jpegProgress;
    session.info.progress = &session.progress;
    if (file.file)
        jpeg_stdio_src(&session.info, file.file);
    else
        jpeg_mem_src(&session.info, file.bytes, static_cast<unsigned long>(file.length));
    jpeg_read_header(&session.info, TRUE);
    // libjpeg makes YCCK into CMYK but no ink into light; that is done here.
    session.info.out_color_space = isInk(session.info.jpeg_color_space) ? JCS_CMYK : JCS_RGB;
    return true;
}

// Whether a progressive file sent every bit of every coefficient; one cut between two scans
// decodes without running short, but lacks the later ones.
bool progressionComplete(const jpeg_decompress_struct& info) {
    if (!info.progressive_mode || !info.coef_bits) return true;
    for (int c = 0; c < info.num_components; ++c)
        for (int k = 0; k < DCTSIZE2; ++k)
            if (info.coef_bits[c][k] != 0) return false;
    return true;
}

void putRgb(const JSAMPLE* in, unsigned char* out, int width) {
    for (int x = 0; x < width; ++x) {
        out[4 * x + RED] = in[3 * x];
        out[4 * x + GREEN] = in[3 * x + 1];
        out[4 * x + BLUE] = in[3 * x + 2];
        out[4 * x + ALPHA] = 255;
    }
}

// Light left by the inks: each colour is what its ink and the black leave of full light.
// Adobe's applications store the inks inverted (255 for none) and mark their files with their
// own segment; other writers store them plainly.
void putInk(const JSAMPLE* in, unsigned char* out, int width, bool inverted) {
    const auto light = [inverted](int ink, int black) {
        if (!inverted) ink = 255 - ink, black = 255 - black;
        return static_cast<unsigned char>((ink * black + 127) / 255);
    };
    for (int x = 0; x < width; ++x) {
        const JSAMPLE* p = in + 4 * x;
        out[4 * x + RED] = light(p[0], p[3]);
        out[4 * x + GREEN] = light(p[1], p[3]);
        out[4 * x + BLUE] = light(p[2], p[3]);
        out[4 * x + ALPHA] = 255;
    }
}

// Decodes into the image's storage, the top row first.
bool readPixels(JpegSession& session, zt_Image& image) {
    jpeg_decompress_struct& info = session.info;
    if (setjmp(session.error.jump)) return false;
    jpeg_start_decompress(&info);
    const int width = static_cast<int>(info.output_width);
    const bool ink = info.out_color_space == JCS_CMYK;
    if (info.output_components != (ink ? 4 : 3)) return false;
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               JDIMENSION(width * info.output_components), 1);
    while (info.output_scanline < info.output_height) {
        unsigned char* out = rowPointer(image, static_cast<int>(info.output_scanline));
        if (jpeg_read_scanlines(&info, row, 1) != 1) return false;
        if (ink)
            putInk(row[0], out, width, info.saw_Adobe_marker);
        else
            putRgb(row[0], out, width);
    }
    // The coefficient record goes with the image's memory at the finish.
    if (session.error.endOfFile && !progressionComplete(info)) return false;
    jpeg_finish_decompress(&info);
    return true;
}

// Failures that are libjpeg's word for a file it cannot decode at all, rather than a broken one.
bool isUnsupported(int code) {
    return code == JERR_BAD_PRECISION || code == JERR_SOF_UNSUPPORTED ||
           code == JERR_CONVERSION_NOTIMPL || code == JERR_ARITH_NOTIMPL ||
           code == JERR_NOT_COMPILED;
}

bool failure(const JpegSession& session, const char* reader) {
    if (session.error.tooManyScans) return report(reader, TOO_MANY_SCANS);
    if (session.error.manager.msg_code == JERR_NO_BACKING_STORE) return report(reader, TOO_LARGE);
    if (isUnsupported(session.error.manager.msg_code)) return report(reader, UNSUPPORTED);
    return false;
}

} // namespace

bool readJpeg(const PictureFile& file, const ReadBudget& budget, zt_Image& image) {
    if (file.length < 0) return false;
    JpegSession session;
    const long long memoryLimit = std::clamp<long long>(budget.workingBytes(), 1, LONG_MAX);
    if (!readHeader(session, file, memoryLimit)) return failure(session, budget.reader);

    const jpeg_decompress_struct& info = session.info;
    if (!budget.fits(info.image_width, info.image_height)) return false;
    // Arithmetic coding has no minimum size per block, so no file size can vouch for its pixels.
    if (info.arith_code) return report(budget.reader, UNSUPPORTED);
    if (double(info.image_width) * double(info.image_height) >
        double(file.length) * JPEG_MAX_PIXELS_PER_BYTE)
        return false;

    if (!image.newImage(int(info.image_width), int(info.image_height))) return false;
    return readPixels(session, image) || failure(session, budget.reader);
}

} // namespace zt_image_internal
