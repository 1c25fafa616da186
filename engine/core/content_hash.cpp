/*
 * Hashes a byte stream that arrives in pieces of any size; how it is cut does not affect the
 * result. Add feeds whole 32-byte stripes to four 64-bit lanes and holds the remainder in
 * m_pending for the next call. Value folds lanes, length and remainder together without changing
 * them, so more bytes can be added afterwards.
 */
#include "engine/core/content_hash.h"

#include <algorithm>
#include <cstring>

namespace norvane {
namespace {

// Odd 64-bit constants with well-spread bits (the fractional digits of
// the golden ratio and of square roots of small primes).
constexpr std::uint64_t kMultiplyA = 0x9E3779B97F4A7C15ULL;
constexpr std::uint64_t kMultiplyB = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t kMultiplyC = 0x165667B19E3779F9ULL;

// `bits` must be 1 to 63: with 0 or 64, one of the shifts would be by the full width, which is
// undefined.
std::uint64_t RotateLeft(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t Word(const unsigned char* bytes) {
    std::uint64_t word = 0;
    for (int i = 7; i >= 0; --i) {
        word = (word << 8) | bytes[i];  // little-endian, the same on every machine
    }
    return word;
}

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
    return RotateLeft(lane + word * kMultiplyB, 31) * kMultiplyA;
}

// Each step can be undone (a shift and xor, or a product with an odd constant), so different
// inputs never meet in one result.
std::uint64_t Avalanche(std::uint64_t value) {
    value ^= value >> 33;
    value *= kMultiplyB;
    value ^= value >> 29;
    value *= kMultiplyC;
    value ^= value >> 32;
    return value;
}

}  // namespace

ContentHash::ContentHash()
    : m_lanes{kMultiplyA + kMultiplyB, kMultiplyB, 0, 0 - kMultiplyA}, m_pending{} {}

void ContentHash::AddStripe(const unsigned char* stripe) {
    for (int lane = 0; lane < 4; ++lane) {
        m_lanes[lane] = Mix(m_lanes[lane], Word(stripe + 8 * lane));
    }
}

void ContentHash::Add(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    m_length += size;
    // With 20 bytes waiting, adding 50 takes 12 to fill the stripe, hashes 32 straight from
    // `bytes` and leaves 6 waiting.
    if (m_pendingSize > 0) {
        const std::size_t taken = std::min(size, kStripe - m_pendingSize);
        std::memcpy(m_pending + m_pendingSize, bytes, taken);
        m_pendingSize += taken;
        bytes += taken;
        size -= taken;
        // Going on from here would set m_pendingSize to 0 and lose the bytes gathered so far.
        if (m_pendingSize < kStripe) {
            return;
        }
        AddStripe(m_pending);
        m_pendingSize = 0;
    }
    for (; size >= kStripe; bytes += kStripe, size -= kStripe) {
        AddStripe(bytes);
    }
    std::memcpy(m_pending, bytes, size);
    m_pendingSize = size;
}

void ContentHash::AddZeros(std::uint64_t count) {
    static constexpr unsigned char kZeros[4096] = {};
    while (count > 0) {
        // The minimum is taken in 64 bits, before the cast, so a large count is not cut short:
        // 10000 goes as 4096, 4096 and 1808.
        const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(count, 4096));
        Add(kZeros, piece);
        count -= piece;
    }
}

std::uint64_t ContentHash::Value() const {
    std::uint64_t value = RotateLeft(m_lanes[0], 1) + RotateLeft(m_lanes[1], 7) +
                          RotateLeft(m_lanes[2], 12) + RotateLeft(m_lanes[3], 18);
    value = (value ^ m_length) * kMultiplyA;
    // The bytes that did not fill a stripe, one at a time.
    for (std::size_t i = 0; i < m_pendingSize; ++i) {
        value = RotateLeft(value ^ (m_pending[i] * kMultiplyC), 11) * kMultiplyA;
    }
    return Avalanche(value);
}

}  // namespace norvane
