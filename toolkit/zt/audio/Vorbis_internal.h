#pragma once
// What the Ogg buffer and the Ogg stream share of libvorbisfile: the report text of a failed
// open, and the OpenAL format and rate of a decoded stream.

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

namespace zt_audio_internal {

// The message an open reports for libvorbisfile's result code.
inline const char* vorbisOpenMessage(int result) {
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

// 16-bit mono for one channel, 16-bit stereo otherwise; the rate in Hz, 0 when unknown.
inline void vorbisFormat(OggVorbis_File& file, ALenum& format, int& frequency) {
    const vorbis_info* info = ov_info(&file, -1);
    format = info && info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    frequency = info ? static_cast<int>(info->rate) : 0;
}

} // namespace zt_audio_internal
