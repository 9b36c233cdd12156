#pragma once
// Ogg Vorbis encoding for the programs that make sound files from code: the game's asset
// generator, the test fixtures, the fuzz seeds and the benchmarks.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Encodes `frames` frames of `channels` channels at `rate` Hz, sample(channel, frame) in -1..1,
// at VBR quality -0.1..1; the bytes of the file, empty when the encoder refuses the settings.
std::vector<uint8_t> zt_encodeOggVorbis(int channels, int rate, long frames,
                                        const std::function<float(int, long)>& sample,
                                        float quality = 0.4f, int serial = 1);

// The same, written to `path`; false when it cannot be encoded or written.
bool zt_writeOggVorbis(const std::string& path, int channels, int rate, long frames,
                       const std::function<float(int, long)>& sample, float quality = 0.4f,
                       int serial = 1);

// One long Ogg Vorbis stream made cheaply from an encoded piece of `frames` frames: its audio
// pages `copies` times over, numbered and timed on, after its headers. The seams click, but the
// stream decodes as one link of about `copies` times the piece's length (each seam adds a block
// or two), as an ordinary long recording would.
std::vector<uint8_t> zt_repeatOggVorbis(const std::vector<uint8_t>& piece, long frames, int copies);

// The pages of an Ogg file in file order, each its header and body bytes; bytes that do not
// form a page are left out.
std::vector<std::vector<uint8_t>> zt_oggPages(const std::vector<uint8_t>& file);
// Puts a page's checksum right after its bytes were changed.
void zt_setOggChecksum(std::vector<uint8_t>& page);
// Gives a page another serial number, and its checksum.
void zt_setOggSerial(std::vector<uint8_t>& page, uint32_t serial);
