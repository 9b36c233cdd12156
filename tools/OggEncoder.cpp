/*
 * Encodes samples to Ogg Vorbis in memory with libvorbis and libogg, and takes finished streams
 * apart to patch their pages. In encoding, samples pass through the analysis buffer, blocks,
 * packets and pages before they reach the byte vector. The patching code writes header fields at
 * their fixed offsets, and since the checksum covers the whole page it must be set after the last
 * change.
 */
#include "OggEncoder.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

std::vector<uint8_t> zt_encodeOggVorbis(int channels, int rate, long frames,
                                        const std::function<float(int, long)>& sample,
                                        float quality, int serial) {
    std::vector<uint8_t> bytes;
    vorbis_info info;
    vorbis_info_init(&info);
    // On refusal only info has been set up, so it alone is cleared.
    if (channels < 1 || vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return bytes;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_page page;
    // Copies the page at once, because it points into the stream's own memory, which later libogg
    // calls may reuse.
    auto takePage = [&] {
        bytes.insert(bytes.end(), page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The headers stand on pages of their own, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0)
        takePage();

    // Takes out every block the samples so far allow. Packets come from the bitrate stage even at
    // variable bitrate, and pageout hands over only pages that are full enough, so a remainder
    // stays in the stream for the next call.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                    takePage();
            }
        }
    };
    constexpr long CHUNK = 1024;
    for (long done = 0; done < frames; done += CHUNK) {
        // The last chunk may be short: 2500 frames go in as 1024, 1024 and 452.
        const long count = std::min(CHUNK, frames - done);
        float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
        for (long f = 0; f < count; ++f)
            for (int c = 0; c < channels; ++c)
                buffer[c][f] = sample(c, done + f);
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        drain();
    }
    // Writing zero samples tells the encoder that the sound has ended, so that the next drain
    // yields the tail and marks the last packet as the end of the stream.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    // Forces out the packets still waiting for a full page.
    while (ogg_stream_flush(&stream, &page) != 0)
        takePage();

    // Clears in reverse order of setup, as block and dsp refer to what was set up before them.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

bool zt_writeOggVorbis(const std::string& path, int channels, int rate, long frames,
                       const std::function<float(int, long)>& sample, float quality, int serial) {
    const std::vector<uint8_t> bytes =
        zt_encodeOggVorbis(channels, rate, frames, sample, quality, serial);
    // Returns before opening the file, so refused settings leave an existing one untouched.
    if (bytes.empty()) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The close comes first in the test so that it happens even after a short write; it can also
    // report buffered data that failed to reach the disk.
    return std::fclose(file) == 0 && written;
}

std::vector<std::vector<uint8_t>> zt_oggPages(const std::vector<uint8_t>& file) {
    std::vector<std::vector<uint8_t>> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes in at once, so a later request for more data can only mean the end, and
    // a page cut off there is dropped.
    char* into = ogg_sync_buffer(&sync, static_cast<long>(file.size()));
    if (!file.empty()) std::memcpy(into, file.data(), file.size());
    ogg_sync_wrote(&sync, static_cast<long>(file.size()));
    ogg_page page;
    for (long result; (result = ogg_sync_pageseek(&sync, &page)) != 0;) {
        // A negative result counts bytes skipped in search of a page; the search goes on behind
        // them.
        if (result < 0) continue;
        std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
        pages.push_back(std::move(bytes));
    }
    ogg_sync_clear(&sync);
    return pages;
}

namespace {

// Reads the 64-bit position in bytes 6 to 13, lowest byte first, so it starts from the top one: 00
// 04 followed by zeros gives 1024.
int64_t granuleOf(const std::vector<uint8_t>& page) {
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = granule << 8 | page[6 + static_cast<size_t>(i)];
    return static_cast<int64_t>(granule);
}

void setGranule(std::vector<uint8_t>& page, int64_t granule) {
    for (int i = 0; i < 8; ++i)
        page[6 + static_cast<size_t>(i)] =
            static_cast<uint8_t>(static_cast<uint64_t>(granule) >> (8 * i));
}

void setSequence(std::vector<uint8_t>& page, uint32_t sequence) {
    for (int i = 0; i < 4; ++i)
        page[18 + static_cast<size_t>(i)] = static_cast<uint8_t>(sequence >> (8 * i));
}

} // namespace

std::vector<uint8_t> zt_repeatOggVorbis(const std::vector<uint8_t>& piece, long frames,
                                        int copies) {
    const std::vector<std::vector<uint8_t>> pages = zt_oggPages(piece);
    std::vector<uint8_t> out;
    // The header pages are the first ones, up to the first page that carries audio.
    size_t audio = 0;
    // Header pages have position 0. A position of -1 also ends the search, as it occurs on audio
    // pages.
    while (audio < pages.size() && granuleOf(pages[audio]) == 0)
        ++audio;
    for (size_t i = 0; i < audio; ++i)
        out.insert(out.end(), pages[i].begin(), pages[i].end());
    // Numbering runs on from the header pages without a gap, since decoders take a jump for lost
    // pages.
    uint32_t sequence = static_cast<uint32_t>(audio);
    constexpr uint8_t END_OF_STREAM = 0x04;
    for (int copy = 0; copy < copies; ++copy)
        for (size_t i = audio; i < pages.size(); ++i) {
            std::vector<uint8_t> page = pages[i];
            const int64_t granule = granuleOf(page);
            // A position of -1 means that no packet ends on the page and must stay as it is.
            // Others move on by the copies before: 600 in copy 2 of a 1000-frame piece becomes
            // 2600.
            if (granule != -1) setGranule(page, granule + int64_t(copy) * frames);
            setSequence(page, sequence++);
            const bool last = copy == copies - 1 && i + 1 == pages.size();
            // Only the very last page may keep the end mark, or a decoder would stop at the first
            // seam.
            if (!last) page[5] = static_cast<uint8_t>(page[5] & ~END_OF_STREAM);
            zt_setOggChecksum(page);
            out.insert(out.end(), page.begin(), page.end());
        }
    return out;
}

void zt_setOggChecksum(std::vector<uint8_t>& page) {
    if (page.size() < 27) return;
    ogg_page view{};
    view.header = page.data();
    // The header is 27 fixed bytes plus one length byte for each segment, counted in byte 26:
    // three segments make 30. The rest of the vector is taken as the body, so it must hold exactly
    // one page.
    view.header_len = 27 + page[26];
    view.body = page.data() + view.header_len;
    view.body_len = static_cast<long>(page.size()) - view.header_len;
    ogg_page_checksum_set(&view);
}

void zt_setOggSerial(std::vector<uint8_t>& page, uint32_t serial) {
    if (page.size() < 27) return;
    // The serial number lies in bytes 14 to 17, lowest byte first. All pages of one stream need
    // the same one.
    for (int i = 0; i < 4; ++i)
        page[14 + static_cast<size_t>(i)] = static_cast<uint8_t>(serial >> (8 * i));
    zt_setOggChecksum(page);
}
