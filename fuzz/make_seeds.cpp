// Writes the fuzz targets' seed corpora: small valid files of every format the readers take,
// made here from code so that no sample comes from elsewhere.
//
// usage: make_seeds FOLDER   (writes FOLDER/<target>/<seed>)

#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include "FixtureWriter.h"
#include "MeshFixtures.h"
#include "OggEncoder.h"
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zt_fixture::Bytes;

// Set once by main before the first save. Every folder the program writes or lists is built from
// it.
fs::path root;

using zt_fixture::appendU16;
using zt_fixture::appendU32;

// Makes the target's folder when it is not there yet and replaces a seed of the same name, so the
// program can run again over an existing corpus. A failed write ends the program with status 1
// rather than leaving a corpus with gaps unnoticed.
void save(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = root / target;
    fs::create_directories(folder);
    if (!zt_fixture::writeFile((folder / name).string(), bytes)) {
        std::fprintf(stderr, "make_seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
        std::exit(1);
    }
}

// A seed written before, for a target that takes the same files.
Bytes readSeed(const fs::path& path) {
    std::FILE* file = std::fopen(path.string().c_str(), "rb");
    Bytes bytes;
    // A file that cannot be opened gives an empty result, not an error.
    if (!file) return bytes;
    unsigned char buffer[4096];
    // fread returns 0 both at the end and on a read error, so either one ends the loop. The last
    // block is usually short, hence the insert up to n and not the whole buffer.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    return bytes;
}

// ---- PNG -----------------------------------------------------------------------

Bytes png(int width, int height, int colorType, int bitDepth, bool interlaced) {
    zt_fixture::PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = colorType;
    picture.bitDepth = bitDepth;
    picture.interlaced = interlaced;
    // Four entries, to match the row bytes below, which for a palette picture are taken modulo 4
    // so that each 8-bit index names an entry.
    if (colorType == zt_fixture::PNG_TYPE_PALETTE)
        picture.palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const int channels = colorType == zt_fixture::PNG_TYPE_RGB          ? 3
                         : colorType == zt_fixture::PNG_TYPE_RGBA       ? 4
                         : colorType == zt_fixture::PNG_TYPE_GREY_ALPHA ? 2
                                                                        : 1;
    // Samples are packed, so the bit count is rounded up to whole bytes: 13 grey pixels of 1 bit
    // need (13 + 7) / 8 = 2 bytes, and 3 RGB pixels of 16 bits need 144 / 8 = 18.
    const size_t rowBytes = (size_t(width) * channels * bitDepth + 7) / 8;
    for (int y = 0; y < height; ++y) {
        Bytes row(rowBytes);
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] =
                uint8_t(colorType == zt_fixture::PNG_TYPE_PALETTE ? (i + y) % 4 : i * 37 + y * 11);
        picture.rows.push_back(row);
    }
    Bytes out = zt_fixture::encodePng(picture);
    if (out.empty()) std::exit(1);
    return out;
}

// ---- BMP -----------------------------------------------------------------------

Bytes bmp(int width, int height, int bits, bool bitFields) {
    // BMP rows are padded to a multiple of four bytes: 7 pixels of 24 bits are 168 bits, and (168
    // + 31) / 32 * 4 gives 24 bytes for 21 bytes of pixels.
    const uint32_t stride = (uint32_t(width) * bits + 31) / 32 * 4;
    const uint32_t paletteBytes = bits <= 8 ? (1u << bits) * 4 : 0;
    const uint32_t maskBytes = bitFields ? 12 : 0;
    // The pixels follow the 14-byte file header, the 40-byte info header, the masks and the
    // palette. With 16 bits and masks that is 14 + 40 + 12 + 0 = 66. The appends below must keep
    // this order and these sizes, or the stored offset points elsewhere.
    const uint32_t offset = 14 + 40 + maskBytes + paletteBytes;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    appendU32(out, offset + stride * uint32_t(std::abs(height)));
    appendU32(out, 0);
    appendU32(out, offset);
    appendU32(out, 40);
    appendU32(out, uint32_t(width));
    // The sign is kept here, since a negative height marks rows stored from the top down; sizes
    // and the row loop use the absolute value. A height of -5 is stored as 0xFFFFFFFB and followed
    // by five rows.
    appendU32(out, uint32_t(height));
    appendU16(out, 1);
    appendU16(out, bits);
    // Compression 3 announces the three colour masks that follow the header; 0 is plain
    // uncompressed data.
    appendU32(out, bitFields ? 3 : 0);
    appendU32(out, stride * uint32_t(std::abs(height)));
    appendU32(out, 2835);
    appendU32(out, 2835);
    // Zero colours used means the full palette for the bit depth, which is what paletteBytes
    // provides: 16 entries at 4 bits.
    appendU32(out, 0);
    appendU32(out, 0);
    if (bitFields) {
        // Red, green and blue masks in that order: 5-6-5 bits for 16-bit pixels, otherwise eight
        // bits each.
        appendU32(out, bits == 16 ? 0xF800 : 0x00FF0000);
        appendU32(out, bits == 16 ? 0x07E0 : 0x0000FF00);
        appendU32(out, bits == 16 ? 0x001F : 0x000000FF);
    }
    for (uint32_t i = 0; i < paletteBytes / 4; ++i)
        appendU32(out, i * 0x010203u);
    // Runs over the whole stride, so the padding bytes carry the pattern too instead of zeros.
    for (int y = 0; y < std::abs(height); ++y)
        for (uint32_t i = 0; i < stride; ++i)
            out.push_back(uint8_t(i * 13 + y * 7));
    return out;
}

// ---- JPEG ----------------------------------------------------------------------

Bytes jpeg(int width, int height, int components, bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, so no failure is checked for
    // below.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    // Starting from a null pointer and size 0 makes the library allocate the output buffer itself;
    // it becomes the caller's to free.
    jpeg_mem_dest(&info, &memory, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on the input colour space, so that is set first. Quality and progression
    // come afterwards because this call would reset them, and before jpeg_start_compress, which
    // fixes the settings.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 60, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    Bytes row(size_t(width) * components);
    // jpeg_write_scanlines advances next_scanline, which both ends the loop and varies the pattern
    // from row to row.
    while (info.next_scanline < info.image_height) {
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 5 + info.next_scanline * 9);
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    // Finishing flushes the data and stores the final pointer and size, so both may be read only
    // after this call.
    jpeg_finish_compress(&info);
    Bytes out(memory, memory + size);
    jpeg_destroy_compress(&info);
    std::free(memory);
    return out;
}

// The JPEG with its last scan (start-of-scan marker to end marker) repeated until the file has
// `scans` scans.
Bytes withRepeatedLastScan(const Bytes& file, int scans) {
    size_t last = 0;
    int found = 0;
    // Counts start-of-scan markers and remembers the last. Compressed data cannot imitate one,
    // because JPEG follows an 0xFF data byte there with a zero.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA) {
            last = i;
            ++found;
        }
    // Both copies leave out the two-byte end marker, which is put back once after the repeats. A
    // file with 6 scans asked for 40 gets 34 copies; one that already has enough comes back
    // unchanged.
    Bytes out(file.begin(), file.end() - 2);
    const Bytes scan(file.begin() + long(last), file.end() - 2);
    for (; found < scans; ++found)
        out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// ---- WAV -----------------------------------------------------------------------

Bytes wav(int channels, int rate, int bits, size_t dataBytes, int extraFormat, bool listChunk) {
    Bytes chunks;
    zt_fixture::appendChunk(chunks, "fmt ",
                            zt_fixture::formatBody(1, channels, rate, bits, extraFormat));
    // An odd-sized chunk between format and data, so a reader has to step over it, and over RIFF's
    // padding byte, to find the sound.
    if (listChunk) zt_fixture::appendChunk(chunks, "LIST", {'I', 'N', 'F', 'O', 'x'});
    Bytes data;
    // The sine stays between 28 and 228 and so fits a byte. For 16-bit sound the same bytes are
    // simply taken in pairs.
    for (size_t i = 0; i < dataBytes; ++i)
        data.push_back(uint8_t(128 + 100 * std::sin(double(i) / 7.0)));
    zt_fixture::appendChunk(chunks, "data", data);
    return zt_fixture::riffFile(chunks);
}

// ---- Ogg Vorbis ----------------------------------------------------------------

Bytes ogg(int channels, int rate, long frames, float quality, int serial = 1) {
    // The serial number tells logical streams apart; links that are chained into one file need
    // different ones. Each channel gets its own pitch, so channels that are swapped or mixed up
    // differ.
    Bytes out = zt_encodeOggVorbis(
        channels, rate, frames,
        [](int channel, long frame) {
            return float(0.4 * std::sin(frame * (0.05 + 0.02 * channel)));
        },
        quality, serial);
    if (out.empty()) std::exit(1);
    return out;
}

// Ogg allows streams to follow one another directly, so plain concatenation makes a chained file.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// ---- text ----------------------------------------------------------------------

Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values)
        out.push_back(uint8_t(v));
    return out;
}

// Takes code units, not characters: one above U+FFFF is given as its two surrogates, and a lone
// surrogate passes unchecked.
Bytes utf16(std::initializer_list<int> units) {
    Bytes out;
    for (int u : units)
        appendU16(out, uint32_t(u));
    return out;
}

Bytes join(Bytes head, const Bytes& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

// Puts the selector byte of the converter and file-reading targets before the text.
Bytes prefixed(uint8_t first, const Bytes& rest) {
    Bytes out{first};
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    root = argv[1];

    // The PNG, BMP and JPEG folders must be filled before the fuzz_picture loop, which copies
    // whatever it finds in them; rgb.png becomes png-rgb.png there.
    save("fuzz_png", "rgb.png", png(7, 5, zt_fixture::PNG_TYPE_RGB, 8, false));
    save("fuzz_png", "rgba.png", png(5, 3, zt_fixture::PNG_TYPE_RGBA, 8, false));
    save("fuzz_png", "grey.png", png(9, 4, zt_fixture::PNG_TYPE_GREY, 8, false));
    save("fuzz_png", "grey1.png", png(13, 3, zt_fixture::PNG_TYPE_GREY, 1, false));
    save("fuzz_png", "palette.png", png(6, 6, zt_fixture::PNG_TYPE_PALETTE, 8, false));
    save("fuzz_png", "interlaced.png", png(11, 9, zt_fixture::PNG_TYPE_RGB, 8, true));
    save("fuzz_png", "grey-alpha.png", png(4, 4, zt_fixture::PNG_TYPE_GREY_ALPHA, 8, false));
    save("fuzz_png", "deep.png", png(3, 2, zt_fixture::PNG_TYPE_RGB, 16, false));

    save("fuzz_bmp", "1.bmp", bmp(17, 3, 1, false));
    save("fuzz_bmp", "4.bmp", bmp(9, 4, 4, false));
    save("fuzz_bmp", "8.bmp", bmp(6, -5, 8, false));
    save("fuzz_bmp", "16.bmp", bmp(5, 3, 16, false));
    save("fuzz_bmp", "16-fields.bmp", bmp(5, 3, 16, true));
    save("fuzz_bmp", "24.bmp", bmp(7, 2, 24, false));
    save("fuzz_bmp", "32-fields.bmp", bmp(3, 3, 32, true));

    save("fuzz_jpg", "rgb.jpg", jpeg(16, 8, 3, false));
    save("fuzz_jpg", "grey.jpg", jpeg(9, 7, 1, false));
    save("fuzz_jpg", "progressive.jpg", jpeg(12, 10, 3, true));
    // Shapes the reader bounds: a file without its end marker, and one whose last scan is
    // repeated past the scan limit; changing its frame size makes each scan cost.
    const Bytes progressive = jpeg(12, 10, 3, true);
    save("fuzz_jpg", "no-end.jpg", Bytes(progressive.begin(), progressive.end() - 2));
    save("fuzz_jpg", "many-scans.jpg", withRepeatedLastScan(jpeg(64, 64, 1, true), 40));

    // The full reader: every format it tells apart, with the variants only it takes.
    for (const char* format : {"fuzz_png", "fuzz_bmp", "fuzz_jpg"})
        for (const auto& seed : fs::directory_iterator(root / format))
            save("fuzz_picture", std::string(format + 5) + "-" + seed.path().filename().string(),
                 readSeed(seed.path()));
    save("fuzz_picture", "grey2-trns.png", [] {
        zt_fixture::PngPicture p =
            zt_fixture::samplePicture(7, 3, zt_fixture::PNG_TYPE_GREY, 2,
                                      [](int x, int y) { return std::vector<int>{(x + y) % 4}; });
        p.interlaced = true;
        return zt_fixture::encodePng(p);
    }());
    save("fuzz_picture", "rgba16.png", png(3, 3, zt_fixture::PNG_TYPE_RGBA, 16, false));
    // Dividing x by 3 gives runs of equal pixels for the run-length codings. The largest index is
    // 10 / 3 + 4 = 7, which also fits the 4-bit palette of 16.
    const auto indexed = [](int bits, uint32_t coding, uint32_t infoSize) {
        std::vector<uint32_t> palette(size_t(1) << bits);
        for (size_t i = 0; i < palette.size(); ++i)
            palette[i] = uint32_t(i * 0x030507u);
        return zt_fixture::encodeBmp(
            zt_fixture::BmpPicture{11,
                                   5,
                                   bits,
                                   coding,
                                   infoSize,
                                   {},
                                   palette,
                                   [](int x, int y) { return uint32_t(x / 3 + y); }},
            [](int x, int y) { return y == 1 && x > 6; });
    };
    save("fuzz_picture", "rle8.bmp", indexed(8, zt_fixture::BMP_CODING_RLE8, 40));
    save("fuzz_picture", "rle4.bmp", indexed(4, zt_fixture::BMP_CODING_RLE4, 40));
    save("fuzz_picture", "os2v1.bmp", indexed(8, zt_fixture::BMP_CODING_RGB, 12));
    save("fuzz_picture", "os2v2-rle8.bmp", indexed(8, zt_fixture::BMP_CODING_RLE8, 64));

    for (const char* target : {"fuzz_wav"}) {
        save(target, "mono16.wav", wav(1, 8000, 16, 300, 0, false));
        // 257 bytes are 128 stereo frames and one byte left over.
        save(target, "stereo8.wav", wav(2, 11025, 8, 257, 0, false));
        // 4100 bytes run four past one 4096-byte block, so a second, short block is needed.
        save(target, "fmt18-list.wav", wav(1, 22050, 16, 4100, 2, true));
    }
    for (const char* target : {"fuzz_ogg_buffer", "fuzz_ogg_stream"}) {
        save(target, "mono.ogg", ogg(1, 8000, 600, 0.0f));
        save(target, "stereo.ogg", ogg(2, 11025, 1500, -0.1f));
        // Chained links, of one format and of two; three channels; a tail that is not Ogg.
        save(target, "chain.ogg", joined({ogg(1, 8000, 300, 0.0f, 1), ogg(1, 8000, 300, 0.0f, 2)}));
        save(target, "chain-rates.ogg",
             joined({ogg(1, 8000, 300, 0.0f, 1), ogg(1, 16000, 300, 0.0f, 2)}));
        save(target, "three.ogg", ogg(3, 8000, 300, 0.0f));
        save(target, "tail.ogg", joined({ogg(1, 8000, 300, 0.0f), Bytes(4096, 0)}));
    }

    // Converter inputs: one byte picking how the text is cut, then the text.
    const Bytes sjis = bytes({0x83, 0x58, 0x83, 0x52, 0x83, 0x41, ':',  ' ',  '2',  '5',
                              '6',  '\n', 0x93, 0xFA, 0x96, 0x7B, 0xB1, 0xB2, 0x87, 0x40,
                              0xFA, 0x40, 0x7F, 0xFD, 0x81, 0x60, 0xF0, 0x40, 0x82});
    // Includes a two-byte half-width katakana (0x8E), a three-byte character (0x8F) and, at the
    // end, a lead byte without its second byte.
    const Bytes euc = bytes({0xA5, 0xB9, 0xA5, 0xB3, 0xA5, 0xA2, 'a', '\n', 0xC6, 0xFC, 0xCB, 0xDC,
                             0x8E, 0xB1, 0x8F, 0xA2, 0xAF, 0xA4});
    // Switches between the two-byte, Roman, katakana and ASCII sets by escape sequences and ends
    // in the middle of a two-byte character.
    const Bytes jis =
        bytes({'a',  0x1B, '$',  'B', 0x25, 0x39, 0x25, 0x33, 0x46, 0x7C, 0x1B, '(', 'J', 0x5C,
               0x7E, '\n', 0x1B, '(', 'I',  0x31, 0x1B, '(',  'B',  'z',  0x1B, '$', '@', 0x4B});
    const Bytes u16 = utf16({0xFEFF, 0x30B9, 0x30B3, 0x30A2, 13, 10, 'a', 0xD83D, 0xDE00, 13});
    // The converter targets cut the text every first byte % 17 + 1 bytes, so 3 gives pieces of 4
    // and leaves the final lone lead byte in a piece of its own.
    save("fuzz_sjis", "text", prefixed(3, sjis));
    save("fuzz_euc", "text", prefixed(2, euc));
    // Pieces of 6 bytes split the second escape sequence before its last byte, so the converter
    // must carry it over.
    save("fuzz_jis", "text", prefixed(5, jis));
    // Pieces of 2 bytes put the two halves of the surrogate pair in separate calls.
    save("fuzz_utf16", "text", prefixed(1, u16));
    // Well-formed characters of one to four bytes, then the ill-formed shapes: overlong, a
    // surrogate, above U+10FFFF, a stray continuation byte and a cut character.
    const Bytes u8 = bytes({0xEF, 0xBB, 0xBF, 'a',  0xC3, 0xA9, 0xE3, 0x82, 0xB9, 0xF0,
                            0xA0, 0xAE, 0x9F, '\r', '\n', 0xC0, 0xAF, 0xED, 0xA0, 0x80,
                            0xF4, 0x90, 0x80, 0x80, 0x80, 0xE3, 0x81, 'z',  0xF0, 0x9F});
    // Pieces of 3 bytes cut the four-byte character after its third byte.
    save("fuzz_utf8", "text", prefixed(2, u8));
    // Here the first byte modulo 6 is the text code and its quotient by 6 the budget; values below
    // 6 keep the default budget.
    save("fuzz_readfile", "utf16", prefixed(0, u16));
    save("fuzz_readfile", "jis", prefixed(2, jis));
    save("fuzz_readfile", "sjis", prefixed(3, sjis));
    save("fuzz_readfile", "euc", prefixed(4, euc));
    save("fuzz_readfile", "utf8", prefixed(5, u8));
    Bytes longLine(1100, 'x');
    // One two-byte character at offsets 509 and 510 of a line without an end; the selector byte is
    // not part of the text the target writes.
    longLine[509] = 0x83;
    longLine[510] = 0x58;
    save("fuzz_readfile", "long-line", prefixed(3, longLine));

    // Layout inputs: point size, flags, shadow and spacing bytes, then UTF-16LE code units.
    save("fuzz_text_layout", "score",
         join(Bytes{23, 4, 0, 0}, utf16({0x30B9, 0x30B3, 0x30A2, ':', ' ', '2', '5', '6', '\n'})));
    // Read by the layout target as 12 points, alignment 1, smoothing and shadow on. 0x22 is 34, a
    // shadow offset of 34 % 8 = 2 by 34 / 16 = 2; 0x13 is 19, a character spacing of 3 and a line
    // spacing of 1.
    save(
        "fuzz_text_layout", "shadow",
        join(Bytes{11, 1 | 4 | 8, 0x22, 0x13}, utf16({'a', 'b', '\n', '\n', 'c', 0x3000, ' ', 0})));
    // 0xF2 is -14 as a signed byte, a negative character spacing, for which the target skips its
    // line box checks. The text ends with a lone surrogate and a line feed.
    save("fuzz_text_layout", "bold-right",
         join(Bytes{40, 2 | 16, 0xFE, 0xF2}, utf16({0x65E5, 0x672C, 0xFF71, 0xFFFF, 0xD800, 10})));

    // Mesh files: the files the mesh-file tests read, each a single file (an OBJ's MTL and
    // picture are not there, which the reader takes as parts missing).
    const auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
    save("fuzz_obj", "quad.obj", text(zt_fixture::texturedQuadObj("quad.mtl")));
    save("fuzz_obj", "cube.obj", text(zt_fixture::cubeObj("cube.mtl")));
    // Only the main file is saved, since the target hands the reader a single file.
    save("fuzz_gltf", "scene.gltf", zt_fixture::gltfScene(zt_fixture::GltfStorage::EMBEDDED).main);
    save("fuzz_glb", "scene.glb",
         zt_fixture::gltfScene(zt_fixture::GltfStorage::BINARY_CHUNK).main);
    return 0;
}
