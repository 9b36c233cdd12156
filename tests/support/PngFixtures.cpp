/*
 * Writes PNG files, either from a pixel function through the shared fixture writer or, for huge
 * black bitmaps, chunk by chunk by hand. The bitmap path compresses one block of rows twice and
 * the remainder once, then repeats the second result as often as the height needs. Because zlib
 * never sees those repeats, the stream's closing checksum is worked out separately and put in
 * place of zlib's.
 */
#include "PngFixtures.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace zt_image_test {

bool writeRgbaPng(const std::string& path, int width, int height,
                  const std::function<Rgba(int x, int y)>& pixel) {
    return zt_fixture::writePng(path, zt_fixture::rgbaPicture(width, height, pixel));
}

namespace {

using Bytes = std::vector<unsigned char>;

// Most significant byte first, as PNG and zlib store numbers: 0x01020304 becomes 1, 2, 3, 4.
void putBig32(Bytes& out, uint32_t value) {
    for (int shift : {24, 16, 8, 0})
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void putChunk(Bytes& out, const char* type, const Bytes& data) {
    putBig32(out, uint32_t(data.size()));
    // The length counts the data alone, while the CRC covers the type and the data, hence the
    // joined body.
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putBig32(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// Deflates `raw` into `out` with the given flush, all of it.
bool deflateAll(z_stream& stream, const Bytes& raw, int flush, Bytes& out) {
    stream.next_in = const_cast<Bytef*>(raw.data());
    stream.avail_in = uInt(raw.size());
    unsigned char buffer[1 << 16];
    int result = Z_OK;
    // A full output buffer may mean that more is pending, so deflate is called again until it
    // leaves room.
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR) return false;
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    } while (stream.avail_out == 0 || stream.avail_in > 0);
    return flush != Z_FINISH || result == Z_STREAM_END;
}

} // namespace

bool writeBlackBitmapPng(const std::string& path, uint32_t width, uint32_t height) {
    // One filter byte, then eight pixels to a byte, rounded up: a width of 60000 gives 7501.
    const size_t rowBytes = 1 + (size_t(width) + 7) / 8;
    // A full flush forgets the history, so the same rows deflate to the same bytes each time and
    // the stream is the first block's bytes, repeats of the next, and the remainder's.
    const uint32_t rowsPerBlock = uint32_t(std::max<size_t>(1, (size_t(1) << 20) / rowBytes));
    // With 7501-byte rows a block of about 1 MiB holds 139 rows, so a height of 60000 makes 431
    // blocks and a remainder of 91 rows.
    const uint32_t blocks = height / rowsPerBlock;
    const Bytes block(rowBytes * rowsPerBlock, 0);
    const Bytes rest(rowBytes * (height % rowsPerBlock), 0);

    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) return false;
    Bytes first, repeated, last;
    bool ok = true;
    // Kept apart from the repeats because only the first output carries the zlib header.
    if (blocks > 0) ok = ok && deflateAll(stream, block, Z_FULL_FLUSH, first);
    if (blocks > 1) ok = ok && deflateAll(stream, block, Z_FULL_FLUSH, repeated);
    // Runs even when no rows remain, since it writes the end of the stream and its checksum.
    ok = ok && deflateAll(stream, rest, Z_FINISH, last);
    deflateEnd(&stream);
    if (!ok || last.size() < 4) return false;
    // The stream saw the block only twice; its checksum must cover every repeat.
    uLong adler = adler32(0, nullptr, 0);
    const uLong blockAdler = adler32(1, block.data(), uInt(block.size()));
    for (uint32_t i = 0; i < blocks; ++i)
        adler = adler32_combine(adler, blockAdler, z_off_t(block.size()));
    adler =
        adler32_combine(adler, adler32(1, rest.data(), uInt(rest.size())), z_off_t(rest.size()));
    // The last four bytes are zlib's own Adler-32, which covers just the data it was given.
    last.resize(last.size() - 4);
    putBig32(last, uint32_t(adler));

    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    putBig32(header, width);
    putBig32(header, height);
    header.insert(header.end(), {1, PNG_COLOR_TYPE_GRAY, 0, 0, 0});
    putChunk(file, "IHDR", header);
    Bytes data = first;
    // Starts at 1 because first already stands for block 0: 431 blocks take 430 repeats.
    for (uint32_t i = 1; i < blocks; ++i)
        data.insert(data.end(), repeated.begin(), repeated.end());
    data.insert(data.end(), last.begin(), last.end());
    putChunk(file, "IDAT", data);
    putChunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose comes first so that the file is closed even after a short write; it can also fail
    // itself when it flushes buffered bytes.
    return std::fclose(out) == 0 && written;
}

} // namespace zt_image_test
