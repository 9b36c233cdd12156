#pragma once
// Decodes Ogg Vorbis files. One pass over the pages at open finds each chained link and where
// the Ogg data ends, so libvorbisfile never searches a tail that is not Ogg (an interrupted
// download, a sparse file) and holds the set-up of one link at a time, whatever the number of
// links. Every link must have the first one's channels and rate.

#include "SoundReader_internal.h"

#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zt_audio_internal {

// The message an open reports for libvorbisfile's result code.
const char* vorbisOpenMessage(int result);

class VorbisReader : public SoundReader {
public:
    // Bytes holding no Ogg page after which the Ogg data counts as ended: two of the largest
    // pages, so a single damaged page inside the data never ends it.
    static constexpr int64_t MAX_GAP_BYTES = 2 * 65536;
    // Links a file may chain; beyond this the file is refused, as its table of links is the one
    // thing that grows with their number.
    static constexpr size_t MAX_LINKS = 65536;

    VorbisReader();
    ~VorbisReader() override;
    VorbisReader(const VorbisReader&) = delete;
    VorbisReader& operator=(const VorbisReader&) = delete;

    // Scans the file and opens its first link. Refuses more than two channels, rates that do
    // not fit and links that differ, with libvorbisfile's reason (code 1) otherwise.
    AudioProblem open(zt_platform::FileHandle file) override;
    // 16-bit mono or stereo.
    int format() const override;
    int frequency() const override { return rate; }
    int frameBytes() const override { return 2 * channels; }
    // Only decoding tells: granule positions may lie.
    long long frames() const override { return -1; }
    // libvorbis builds each link's code books afresh when it is set up.
    int linksSetUp() const override { return setUps; }
    // Decodes 16-bit signed little-endian PCM, going on into the next link at the end of one;
    // a link that fails otherwise is left for the next one.
    long read(char* out, int bytes, int maxLinkChanges) override;
    // Decoding goes on from the start of the Ogg page holding `seconds` (from the start of the
    // first link).
    bool seekTime(double seconds) override;
    double tell() override;

private:
    struct Link {
        int64_t begin = 0;
        int64_t end = 0;
        bool vorbis = false;
        uint32_t serial = 0;
        int channels = 0;
        uint32_t rate = 0;
        int64_t lastGranule = 0;
        bool pastHeaders = false;
        double startTime = 0.0;
    };
    // One libvorbisfile handle that sees the bytes of one link as its whole file.
    struct Decoder {
        OggVorbis_File vf;
        VorbisReader* reader = nullptr;
        int64_t begin = 0;
        int64_t end = 0;
        int64_t position = 0;
        bool open = false;
    };

    void close();
    AudioProblem scan();
    void addPage(const unsigned char* body, long bodyBytes, bool bos, uint32_t serial,
                 int64_t granule, int64_t offset, int64_t bytes);
    // Opens link `index` into `into`; libvorbisfile's result.
    int openLink(size_t index, Decoder& into);
    static void closeDecoder(Decoder& decoder);

    // libvorbisfile's file callbacks over a Decoder's window.
    static size_t readWindow(void* out, size_t size, size_t count, void* source);
    static int seekWindow(void* source, ogg_int64_t offset, int whence);
    static long tellWindow(void* source);

    zt_platform::FileHandle file;
    // Where the file's own position is; -1 when unknown.
    int64_t filePosition = -1;
    std::vector<Link> links;
    std::unique_ptr<Decoder> decoder;
    std::unique_ptr<Decoder> spare;
    size_t current = 0;
    int channels = 0;
    int rate = 0;
    int setUps = 0;
};

} // namespace zt_audio_internal
