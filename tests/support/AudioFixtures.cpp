/*
 * Supports audio tests from making the input files to judging what was played. captureTo sends
 * OpenAL Soft's output to a WAV file, Capture::read loads it, windowLevels reduces it to one level
 * per 10 ms, and findMarkedPass looks for the expected loud and quiet parts.
 * expectWholePassThenAgain then checks their order and distance in windows. AudioFileTest gives
 * each test its own folder and an empty report queue.
 */
#include "AudioFixtures.h"
#include "HostShell.h"

#include "OggEncoder.h"
#include <zt/base/ErrorService.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace zt_audio_test {

std::string makeTempFolder(const std::string& tag) {
    std::random_device device;
    // The random number and the time keep test programs that run side by side with the same tag
    // out of each other's files.
    std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                   ("zt_audio_" + tag + "_" + std::to_string(device()) + "_" +
                                    std::to_string(std::time(nullptr)));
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
    // The rate and the 16-bit stereo format must match what Capture assumes, four bytes per frame
    // at CAPTURE_RATE. HRTF is off because its filtering would change the levels being measured.
    out << "channels = stereo\nsample-type = int16\nfrequency = " << CAPTURE_RATE
        << "\nhrtf = false\n\n[wave]\nfile = " << wavePath << "\n";
    // Closing flushes the text, so the file is complete before the library is pointed to it.
    out.close();
    zt_test::setEnvironment("ALSOFT_CONF", conf);
    zt_test::setEnvironment("ALSOFT_DRIVERS", "wave");
}

long fileBytes(const std::string& path) {
    std::error_code error;
    // The error_code overload does not throw; a failure of any kind counts as size 0.
    auto size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<long>(size);
}

Capture Capture::read(const std::string& wavePath) {
    Capture capture;
    std::ifstream in(wavePath, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives no bytes and so an empty capture.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // Skips the RIFF tag, the size and the WAVE tag, four bytes each.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        if (std::memcmp(&bytes[at], "data", 4) == 0) {
            at += 8;
            break;
        }
        // Little-endian. The top byte is cast first so that shifting it by 24 cannot reach the
        // sign bit of an int.
        uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                        static_cast<uint32_t>(bytes[at + 7]) << 24;
        // Chunks are padded to an even length. A 16-byte body moves on by 24 bytes, a 17-byte one
        // by 26.
        at += 8 + size + (size & 1u);
    }
    capture.dataStart = static_cast<long>(at);
    // Reads to the end of the file and ignores the size in the data header, which may not be final
    // while the backend is still writing. An odd last byte is dropped.
    for (size_t i = at; i + 1 < bytes.size(); i += 2)
        capture.samples.push_back(static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8));
    return capture;
}

double Capture::rms(long from, long to) const {
    from = std::max(0L, from);
    to = std::min(frames(), to);
    // Also covers a range wholly outside the capture, and avoids dividing by zero below.
    if (to <= from) return 0.0;
    double sum = 0.0;
    // Frames become sample indices by doubling: frames 10 to 20 are samples 20 to 39, and the sum
    // is divided by 20. A constant 16384 gives 0.5.
    for (long i = from * 2; i < to * 2; ++i) {
        double v = samples[static_cast<size_t>(i)] / 32768.0;
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>((to - from) * 2));
}

void sleepSeconds(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::vector<double> windowLevels(const Capture& capture) {
    std::vector<double> levels;
    // 441 frames. A remainder shorter than that is left out: 1000 frames give two windows and drop
    // 118.
    const long window = CAPTURE_RATE / 100;
    for (long at = 0; at + window <= capture.frames(); at += window)
        levels.push_back(capture.rms(at, at + window));
    return levels;
}

int firstWindow(const std::vector<double>& levels, size_t from, double low, double high) {
    for (size_t i = from; i < levels.size(); ++i)
        if (levels[i] >= low && levels[i] < high) return static_cast<int>(i);
    return -1;
}

// Looks for each mark after the one before it and stops at the first one missing, so the later
// marks stay -1. Levels are judged relative to the peak: with a peak of 0.4 and a body of 0.5, the
// body is a window from 0.12 up to 0.28. In a silent capture the peak is 0, the onset matches
// window 0 and the empty body range ends the search.
MarkedPass findMarkedPass(const std::vector<double>& levels, double body, double closing) {
    MarkedPass pass;
    if (levels.empty()) return pass;
    pass.peak = *std::max_element(levels.begin(), levels.end());
    const double peak = pass.peak;
    const auto after = [](int mark, int by) { return static_cast<size_t>(std::max(0, mark + by)); };
    // An RMS level cannot exceed 1, so the bound of 10 means no upper limit.
    pass.onset = firstWindow(levels, 0, 0.05 * peak, 10);
    if (pass.onset < 0) return pass;
    pass.body = firstWindow(levels, after(pass.onset, 0), 0.6 * body * peak, 1.4 * body * peak);
    if (pass.body < 0) return pass;
    pass.closing =
        firstWindow(levels, after(pass.body, 2), 0.8 * closing * peak, 1.25 * closing * peak);
    if (pass.closing < 0) return pass;
    pass.again = firstWindow(levels, after(pass.closing, 1), 0.8 * peak, 10);
    // Searched from just after the onset and not limited to the pass, so it may lie beyond the
    // closing. The caller compares the two.
    pass.dropout = firstWindow(levels, after(pass.onset, 1), 0, 0.05 * peak);
    return pass;
}

void expectWholePassThenAgain(const MarkedPass& pass, int closingAt, int slack, int againAt,
                              int againSlack) {
    ASSERT_GT(pass.peak, 0.2);
    // A missing mark is -1, so the order is asserted before any distance is computed from it. An
    // onset of 5 and a closing of 93 give a distance of 88, which passes for closingAt 90 with
    // slack 3.
    ASSERT_GE(pass.onset, 0);
    ASSERT_GT(pass.body, pass.onset);
    ASSERT_GT(pass.closing, pass.body);
    ASSERT_GT(pass.again, pass.closing);
    EXPECT_NEAR(pass.closing - pass.onset, closingAt, slack);
    EXPECT_NEAR(pass.again - pass.onset, againAt, againSlack);
    EXPECT_TRUE(pass.dropout == -1 || pass.dropout > pass.closing)
        << "silence inside the first pass at window " << pass.dropout;
}

void AudioFileTest::SetUp() {
    setReportMode(REPORT_STDERR_QUEUED);
    // Drops reports left by earlier tests, so a test finds just its own in the queue.
    clearReports();
    folder = makeTempFolder(tag);
}

void AudioFileTest::TearDown() {
    clearReports();
    std::error_code error;
    // Uses the error_code overload so that a file that cannot be deleted does not throw out of the
    // teardown.
    std::filesystem::remove_all(folder, error);
}

std::string AudioFileTest::put(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "/" + name;
    writeFile(path, bytes);
    return path;
}

} // namespace zt_audio_test
