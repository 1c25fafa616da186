#pragma once

// libavformat, loaded the first time a video's header is read. Linked at
// start-up, it and the codec libraries it pulls in (well over a hundred)
// cost every start of every program some 80 ms, though most runs never read
// a video.

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

namespace norvane {

// The calls the video date reader makes, each with the type its header
// declares.
struct VideoLibrary {
    decltype(&::av_malloc) malloc = nullptr;
    decltype(&::av_free) free = nullptr;
    decltype(&::av_freep) freep = nullptr;
    decltype(&::av_dict_get) dictGet = nullptr;
    decltype(&::av_dict_set) dictSet = nullptr;
    decltype(&::av_dict_free) dictFree = nullptr;
    decltype(&::avio_alloc_context) ioAllocContext = nullptr;
    decltype(&::avio_context_free) ioContextFree = nullptr;
    decltype(&::avformat_alloc_context) allocContext = nullptr;
    decltype(&::avformat_free_context) freeContext = nullptr;
    decltype(&::av_find_input_format) findInputFormat = nullptr;
    decltype(&::avformat_open_input) openInput = nullptr;
    decltype(&::avformat_close_input) closeInput = nullptr;
};

// The library of the major version this was built against, or null when it
// cannot be loaded (then no video date can be read). Loaded once per
// process, and told to print nothing of its own.
const VideoLibrary* LoadVideoLibrary() noexcept;

}  // namespace norvane
