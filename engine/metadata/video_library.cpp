#include "engine/metadata/video_library.h"

#include <dlfcn.h>

#include <string>

namespace norvane {
namespace {

// The soname of the version the headers describe: another major version
// lays its structures out differently.
std::string LibraryName() {
    return "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR);
}

template <typename Function>
bool Find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    return function != nullptr;
}

const VideoLibrary* Load() {
    // Never closed: what it allocated may outlive any one read.
    void* handle = ::dlopen(LibraryName().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    static VideoLibrary library;
    // libavutil's calls are found through libavformat, which depends on it.
    const bool found =
        Find(handle, "av_malloc", library.malloc) && Find(handle, "av_free", library.free) &&
        Find(handle, "av_freep", library.freep) && Find(handle, "av_dict_get", library.dictGet) &&
        Find(handle, "av_dict_set", library.dictSet) &&
        Find(handle, "av_dict_free", library.dictFree) &&
        Find(handle, "avio_alloc_context", library.ioAllocContext) &&
        Find(handle, "avio_context_free", library.ioContextFree) &&
        Find(handle, "avformat_alloc_context", library.allocContext) &&
        Find(handle, "avformat_free_context", library.freeContext) &&
        Find(handle, "av_find_input_format", library.findInputFormat) &&
        Find(handle, "avformat_open_input", library.openInput) &&
        Find(handle, "avformat_close_input", library.closeInput);
    decltype(&::av_log_set_level) setLogLevel = nullptr;
    if (!found || !Find(handle, "av_log_set_level", setLogLevel)) {
        return nullptr;
    }
    setLogLevel(AV_LOG_QUIET);
    return &library;
}

}  // namespace

const VideoLibrary* LoadVideoLibrary() noexcept {
    try {
        static const VideoLibrary* const library = Load();
        return library;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace norvane
