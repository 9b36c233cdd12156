#include "VorbisReader_internal.h"

#include <AL/al.h>
#include <ogg/ogg.h>

#include <algorithm>
#include <cstring>

namespace zt_audio_internal {

namespace {

// Bytes read at a time while the pages are scanned.
constexpr long SCAN_CHUNK_BYTES = 65536;

// The identification header that opens every Vorbis stream: packet type 1, "vorbis", version,
// channels, rate, three bit rates, block sizes and framing, 30 bytes.
bool readIdentification(const unsigned char* body, long bytes, int& channels, uint32_t& rate) {
    if (bytes < 30 || body[0] != 1 || std::memcmp(body + 1, "vorbis", 6) != 0) return false;
    channels = body[11];
    rate = uint32_t(body[12]) | uint32_t(body[13]) << 8 | uint32_t(body[14]) << 16 |
           uint32_t(body[15]) << 24;
    return true;
}

} // namespace

const char* vorbisOpenMessage(int result) {
    switch (result) {
    case OV_EVERSION:
        return "Version Error";
    case OV_EBADHEADER:
        return "Header Error";
    case OV_ENOTVORBIS:
        return "Not Vorbis Error";
    case OV_EFAULT:
        return "Fault Error";
    case OV_EREAD:
        return "Read Error";
    default:
        return "Undefined Error";
    }
}

VorbisReader::VorbisReader()
    : decoder(std::make_unique<Decoder>()), spare(std::make_unique<Decoder>()) {}

VorbisReader::~VorbisReader() {
    close();
}

void VorbisReader::closeDecoder(Decoder& d) {
    if (d.open) ov_clear(&d.vf);
    d.open = false;
}

void VorbisReader::close() {
    closeDecoder(*decoder);
    closeDecoder(*spare);
    file.reset();
    filePosition = -1;
    links.clear();
    links.shrink_to_fit();
    current = 0;
    channels = 0;
    rate = 0;
    setUps = 0;
}

int VorbisReader::format() const {
    return channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
}

AudioProblem VorbisReader::open(zt_platform::FileHandle opened) {
    close();
    file = std::move(opened);
    // libvorbisfile's own open answers a file it cannot open with -1.
    if (!file) return readProblem(vorbisOpenMessage(-1));
    AudioProblem problem = scan();
    // Where a long has 32 bits, libvorbisfile takes a rate of 2^31 or more for a broken header;
    // the first link's own header says what is wrong with it.
    const Link& head = links.front();
    if (!problem && head.vorbis && !frequencyFits(head.rate))
        problem = head.channels < 1 || head.channels > 2 ? CHANNEL_COUNT : SAMPLE_RATE;
    int result = problem ? 0 : openLink(0, *decoder);
    if (!problem && result < 0) problem = readProblem(vorbisOpenMessage(result));
    if (!problem) {
        const vorbis_info* info = ov_info(&decoder->vf, -1);
        const Link& first = links.front();
        // The rate is read from the header as the unsigned 32 bits it is; a long may be too
        // short for it.
        const long long firstRate = first.vorbis ? first.rate : info->rate;
        if (info->channels < 1 || info->channels > 2)
            problem = CHANNEL_COUNT;
        else if (!frequencyFits(firstRate))
            problem = SAMPLE_RATE;
        for (size_t i = 1; !problem && i < links.size(); ++i)
            if (!links[i].vorbis || links[i].channels != info->channels ||
                links[i].rate != firstRate)
                problem = FORMAT_CHANGE;
        channels = info->channels;
        rate = static_cast<int>(firstRate);
    }
    if (problem) {
        close();
        return problem;
    }
    current = 0;
    // Start times from the granule positions the scan saw; they steer seeks to a link.
    double start = 0.0;
    for (Link& link : links) {
        link.startTime = start;
        start += static_cast<double>(std::max<int64_t>(0, link.lastGranule)) / rate;
    }
    return {};
}

AudioProblem VorbisReader::scan() {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    AudioProblem problem;
    int64_t offset = 0;
    int64_t gap = 0;
    bool atEnd = false;
    std::rewind(file.get());
    while (!problem) {
        ogg_page page;
        const long result = ogg_sync_pageseek(&sync, &page);
        if (result == 0) {
            if (atEnd) break;
            char* into = ogg_sync_buffer(&sync, SCAN_CHUNK_BYTES);
            const size_t got = into ? std::fread(into, 1, SCAN_CHUNK_BYTES, file.get()) : 0;
            if (got == 0) atEnd = true;
            ogg_sync_wrote(&sync, static_cast<long>(got));
            continue;
        }
        if (result < 0) {
            offset -= result;
            gap -= result;
            if (gap > MAX_GAP_BYTES) break;
            continue;
        }
        addPage(page.body, page.body_len, ogg_page_bos(&page) != 0,
                static_cast<uint32_t>(ogg_page_serialno(&page)), ogg_page_granulepos(&page), offset,
                result);
        offset += result;
        gap = 0;
        if (links.size() > MAX_LINKS) problem = TOO_MANY_LINKS;
    }
    ogg_sync_clear(&sync);
    filePosition = -1;
    // Without a page libvorbisfile is given the empty start of the file, and refuses it.
    if (links.empty()) links.push_back(Link{});
    return problem;
}

void VorbisReader::addPage(const unsigned char* body, long bodyBytes, bool bos, uint32_t serial,
                           int64_t granule, int64_t offset, int64_t bytes) {
    // A chained link starts with its group of first pages; the first link also takes whatever
    // comes before its first page.
    if (links.empty() || (bos && links.back().pastHeaders)) {
        Link link;
        link.begin = links.empty() ? 0 : offset;
        links.push_back(link);
    }
    Link& link = links.back();
    if (bos) {
        if (!link.vorbis && readIdentification(body, bodyBytes, link.channels, link.rate)) {
            link.vorbis = true;
            link.serial = serial;
        }
    } else {
        link.pastHeaders = true;
    }
    // A granule position of -1 marks a page on which no packet ends.
    if (link.vorbis && serial == link.serial && granule >= 0) link.lastGranule = granule;
    link.end = offset + bytes;
}

int VorbisReader::openLink(size_t index, Decoder& into) {
    closeDecoder(into);
    into.reader = this;
    into.begin = links[index].begin;
    into.end = links[index].end;
    into.position = into.begin;
    const ov_callbacks callbacks = {readWindow, seekWindow, nullptr, tellWindow};
    ++setUps;
    const int result = ov_open_callbacks(&into, &into.vf, nullptr, 0, callbacks);
    into.open = result >= 0;
    return result;
}

long VorbisReader::read(char* out, int bytes, int maxLinkChanges) {
    if (!file) return 0;
    for (int changes = 0;; ++changes) {
        if (decoder->open) {
            int bitstream = 0;
            const long got = ov_read(&decoder->vf, out, bytes, 0, 2, 1, &bitstream);
            if (got > 0) return got;
            if (got == OV_HOLE) return READ_GAP;
            // Any other failure (a link whose decoder could not be set up) ends the link: asked
            // again, libvorbis would decode with the code books it left half built.
            if (got < 0) closeDecoder(*decoder);
        }
        if (current + 1 >= links.size()) return 0;
        if (changes >= maxLinkChanges) return READ_LINK_LIMIT;
        // A link that cannot be opened or does not match the first is passed over.
        ++current;
        if (openLink(current, *decoder) >= 0) {
            const vorbis_info* info = ov_info(&decoder->vf, -1);
            if (!info || info->channels != channels || info->rate != rate) closeDecoder(*decoder);
        }
    }
}

bool VorbisReader::seekTime(double seconds) {
    if (!file || !(seconds >= 0.0)) return false;
    // The last link starting at or before the time; start times never decrease.
    const auto after =
        std::upper_bound(links.begin() + 1, links.end(), seconds,
                         [](double t, const Link& link) { return t < link.startTime; });
    const size_t index = static_cast<size_t>(after - links.begin()) - 1;
    const double within = seconds - links[index].startTime;
    // Within the link being decoded, libvorbisfile laps the new start with what it decoded last.
    if (index == current && decoder->open) return ov_time_seek_page_lap(&decoder->vf, within) == 0;
    if (openLink(index, *spare) < 0) return false;
    const vorbis_info* info = ov_info(&spare->vf, -1);
    if (!info || info->channels != channels || info->rate != rate ||
        ov_time_seek_page_lap(&spare->vf, within) != 0) {
        closeDecoder(*spare);
        return false;
    }
    std::swap(decoder, spare);
    closeDecoder(*spare);
    current = index;
    return true;
}

double VorbisReader::tell() {
    if (!file) return 0.0;
    const double start = links[current].startTime;
    if (!decoder->open) return start;
    const double within = ov_time_tell(&decoder->vf);
    return within >= 0.0 ? start + within : start;
}

size_t VorbisReader::readWindow(void* out, size_t size, size_t count, void* source) {
    Decoder& d = *static_cast<Decoder*>(source);
    VorbisReader& reader = *d.reader;
    if (size == 0 || d.position >= d.end) return 0;
    const uint64_t left = static_cast<uint64_t>(d.end - d.position);
    const uint64_t wanted = count < left / size ? count * size : left / size * size;
    if (wanted == 0) return 0;
    if (reader.filePosition != d.position) {
        if (!seekFile(reader.file.get(), d.position)) {
            reader.filePosition = -1;
            return 0;
        }
        reader.filePosition = d.position;
    }
    const size_t got = std::fread(out, 1, static_cast<size_t>(wanted), reader.file.get());
    d.position += static_cast<int64_t>(got);
    reader.filePosition = got == wanted ? d.position : -1;
    return got / size;
}

int VorbisReader::seekWindow(void* source, ogg_int64_t offset, int whence) {
    Decoder& d = *static_cast<Decoder*>(source);
    const int64_t base = whence == SEEK_SET ? d.begin : whence == SEEK_CUR ? d.position : d.end;
    if (offset < d.begin - base || offset > d.end - base) return -1;
    d.position = base + offset;
    return 0;
}

long VorbisReader::tellWindow(void* source) {
    const Decoder& d = *static_cast<const Decoder*>(source);
    return static_cast<long>(d.position - d.begin);
}

} // namespace zt_audio_internal
