#include "AudioFixtures.h"
#include "HostShell.h"

#include "OggEncoder.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

namespace zt_audio_test {

std::string makeTempFolder(const std::string& tag) {
    std::random_device device;
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("zt_audio_" + tag + "_" + std::to_string(device()) + "_" +
                                    std::to_string(std::time(nullptr)));
    std::filesystem::create_directories(folder);
    return folder.string();
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void appendU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xff));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}

void appendU32(std::vector<uint8_t>& out, uint32_t value) {
    appendU16(out, value & 0xffff);
    appendU16(out, value >> 16);
}

void appendTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

void appendChunk(std::vector<uint8_t>& out, const char* tag, const std::vector<uint8_t>& body,
                 long long sizeField) {
    appendTag(out, tag);
    appendU32(out, static_cast<uint32_t>(sizeField < 0 ? static_cast<long long>(body.size())
                                                       : sizeField));
    out.insert(out.end(), body.begin(), body.end());
    if (body.size() % 2 == 1) out.push_back(0);
}

std::vector<uint8_t> formatBody(int formatTag, int channels, int rate, int bits, int extraBytes) {
    std::vector<uint8_t> body;
    int align = channels * bits / 8;
    appendU16(body, static_cast<uint32_t>(formatTag));
    appendU16(body, static_cast<uint32_t>(channels));
    appendU32(body, static_cast<uint32_t>(rate));
    appendU32(body, static_cast<uint32_t>(rate * align));
    appendU16(body, static_cast<uint32_t>(align));
    appendU16(body, static_cast<uint32_t>(bits));
    body.insert(body.end(), static_cast<size_t>(extraBytes), 0);
    return body;
}

std::vector<uint8_t> riffFile(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out;
    appendTag(out, "RIFF");
    appendU32(out, static_cast<uint32_t>(4 + chunks.size()));
    appendTag(out, "WAVE");
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

std::vector<uint8_t> pcmWav(int channels, int rate, int bits, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> chunks;
    appendChunk(chunks, "fmt ", formatBody(1, channels, rate, bits));
    appendChunk(chunks, "data", data);
    return riffFile(chunks);
}

std::vector<uint8_t> pcm16(const std::vector<float>& samples) {
    std::vector<uint8_t> out;
    out.reserve(samples.size() * 2);
    for (float s : samples) {
        long v = std::lround(std::fmax(-1.0f, std::fmin(1.0f, s)) * 32767.0f);
        appendU16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    }
    return out;
}

bool encodeOgg(const std::string& path, int channels, int rate, long frames,
               const std::function<float(int, long)>& sample) {
    return zt_writeOggVorbis(path, channels, rate, frames, sample);
}

void captureTo(const std::string& folder, const std::string& wavePath) {
    std::string conf = folder + "/alsoft.conf";
    std::ofstream out(conf, std::ios::trunc);
    out << "channels = stereo\nsample-type = int16\nfrequency = " << CAPTURE_RATE
        << "\nhrtf = false\n\n[wave]\nfile = " << wavePath << "\n";
    out.close();
    zt_test::setEnvironment("ALSOFT_CONF", conf);
    zt_test::setEnvironment("ALSOFT_DRIVERS", "wave");
}

long fileBytes(const std::string& path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<long>(size);
}

Capture Capture::read(const std::string& wavePath) {
    Capture capture;
    std::ifstream in(wavePath, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            at += 8;
            break;
        }
        uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                        static_cast<uint32_t>(bytes[at + 7]) << 24;
        at += 8 + size + (size & 1u);
    }
    capture.dataStart = static_cast<long>(at);
    for (size_t i = at; i + 1 < bytes.size(); i += 2)
        capture.samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return capture;
}

double Capture::rms(long from, long to) const {
    from = std::max(0L, from);
    to = std::min(frames(), to);
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (long i = from * 2; i < to * 2; ++i) {
        double v = samples[static_cast<size_t>(i)] / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>((to - from) * 2));
}

} // namespace zt_audio_test
