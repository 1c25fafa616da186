#pragma once

// An ext4 image for one test, attached to a loop device and mounted, which
// can be unmounted and mounted again, through another loop device if asked:
// the same disk with another device number, as a USB disk plugged in again
// gets. Only root may attach and mount.

#include <string>

namespace norvane::testing {

class LoopImage {
public:
    LoopImage() = default;
    ~LoopImage();
    LoopImage(const LoopImage&) = delete;
    LoopImage& operator=(const LoopImage&) = delete;

    // Makes the image; false when mkfs.ext4 is missing or failed.
    bool Make(const std::string& image);
    // Attaches the image to the first free loop device and mounts it at `at`.
    bool Mount(const std::string& at);
    void Unmount();

private:
    void Detach();

    std::string m_image;
    std::string m_device;
    std::string m_at;
};

}  // namespace norvane::testing
