/*
 * Helpers that let a test play sound into a file and measure the result. A test makes a folder,
 * has captureTo write a configuration there and set the environment that selects it, plays its
 * sounds, then loads the file with Capture::read and checks loudness with rms.
 */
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
    // This overload throws when the folder cannot be made, so a returned path names an existing
    // folder.
    std::filesystem::create_directories(folder);
    return folder.string();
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
    // Closing flushes the text, so the configuration is complete before the variables point to it.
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
    // Chunks begin after the 12 bytes of "RIFF", the size and "WAVE".
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            at += 8;
            break;
        }
        uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                        static_cast<uint32_t>(bytes[at + 7]) << 24;
        // Chunks are padded to even length: a size of 5 advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size & 1u);
    }
    capture.dataStart = static_cast<long>(at);
    // Reads to the end of the file instead of trusting the chunk size, and drops an odd last byte.
    for (size_t i = at; i + 1 < bytes.size(); i += 2)
        capture.samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return capture;
}

double Capture::rms(long from, long to) const {
    from = std::max(0L, from);
    to = std::min(frames(), to);
    // An empty range counts as silence and would otherwise divide by zero.
    if (to <= from) return 0.0;
    double sum = 0.0;
    for (long i = from * 2; i < to * 2; ++i) {
        double v = samples[static_cast<size_t>(i)] / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>((to - from) * 2));
}

} // namespace zt_audio_test
