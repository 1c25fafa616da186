#include "engine/journal/compressed_text.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/unique_fd.h"
#include "engine/journal/compressed_layout.h"

namespace norvane::journal {
namespace {

// The most text one member may hold when the journal is read as a stream:
// a whole line of the longest a journal takes, and a writer's piece.
constexpr std::size_t kMostStreamedMember = (16u << 20) + kMemberText;
constexpr std::size_t kMemberPiece = 16 * 1024;
constexpr int kGzipOnly = 15 + 16;

class CompressedProblemCategory : public std::error_category {
public:
    const char* name() const noexcept override { return "norvane.journal.compressed"; }

    std::string message(int value) const override {
        switch (static_cast<CompressedProblem>(value)) {
            case CompressedProblem::Damaged:
                return "The compressed journal is damaged: it does not inflate to a journal.";
            case CompressedProblem::NotLaidOut:
                return "The compressed journal was not written by Norvane: its first and last "
                       "records cannot be found.";
        }
        return "Unknown compressed journal problem.";
    }
};

// Up to `size` bytes at `offset`; fewer only at the end of the file.
std::error_code ReadAt(int fd, std::uint64_t offset, unsigned char* into, std::size_t size,
                       std::size_t& got) {
    got = 0;
    while (got < size) {
        const ssize_t more = ::pread(fd, into + got, size - got, static_cast<off_t>(offset + got));
        if (more < 0 && errno == EINTR) {
            continue;
        }
        if (more < 0) {
            return LastError();
        }
        if (more == 0) {
            break;
        }
        got += static_cast<std::size_t>(more);
    }
    return {};
}

std::uint64_t LittleEndian(const unsigned char* bytes) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// One gzip inflater, made once and reset for every member.
class Inflater {
public:
    Inflater() { m_ready = ::inflateInit2(&m_stream, kGzipOnly) == Z_OK; }
    ~Inflater() {
        if (m_ready) {
            ::inflateEnd(&m_stream);
        }
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    bool ready() const { return m_ready; }
    z_stream& stream() { return m_stream; }

private:
    z_stream m_stream{};
    bool m_ready = false;
};

struct Member {
    std::uint64_t at = 0;      // where its bytes begin in the file
    std::uint64_t textAt = 0;  // where its text begins in the journal's text
};

struct InflatedMember {
    std::size_t index = static_cast<std::size_t>(-1);
    std::string text;
    std::uint64_t next = 0;  // where the member after it begins in the file
};

}  // namespace

std::error_code make_error_code(CompressedProblem problem) {
    static const CompressedProblemCategory category;
    return {static_cast<int>(problem), category};
}

struct CompressedText::State {
    int fd = -1;
    std::uint64_t fileSize = 0;
    std::optional<std::uint64_t> lastMemberAt;
    // The members found so far, in order: by the stream, or by a line looked
    // for beyond where the stream is.
    mutable std::vector<Member> members;

    // The stream through the text, a whole member at a time: a member's
    // text is handed out only once its check sum has been found right, so
    // no line of a damaged member is ever read as a record.
    std::string streamText;
    std::size_t streamTextAt = 0;    // how much of it was handed out
    std::uint64_t streamNextAt = 0;  // where the next member begins in the file
    std::uint64_t textOut = 0;       // where the next member's text begins
    std::size_t streamMember = 0;    // the next member's index
    bool streamEnded = false;

    // Members inflated whole, for lines read again: the two latest, since
    // an item's intent and outcome may lie on either side of a member's end.
    mutable Inflater memberInflater;
    mutable std::array<InflatedMember, 2> inflated;
    mutable std::size_t older = 0;

    void NoteMember(std::size_t index, const Member& member) const {
        if (index == members.size()) {
            members.push_back(member);
        }
    }

    std::error_code InflateMember(std::uint64_t at, std::size_t limit, std::string& text,
                                  std::uint64_t& next) const;
    std::error_code Inflated(std::size_t index, std::size_t limit,
                             const InflatedMember*& member) const;
    std::error_code MemberHolding(std::uint64_t offset, std::size_t limit,
                                  std::size_t& index) const;
};

// The text of the member that begins at `at`, of at most `limit` bytes, and
// where the next member begins.
std::error_code CompressedText::State::InflateMember(std::uint64_t at, std::size_t limit,
                                                     std::string& text, std::uint64_t& next) const {
    z_stream& stream = memberInflater.stream();
    if (!memberInflater.ready() || ::inflateReset(&stream) != Z_OK) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    text.clear();
    std::array<unsigned char, kMemberPiece> in;
    std::array<char, kMemberPiece> out;
    for (std::uint64_t readAt = at;;) {
        std::size_t got = 0;
        if (auto error = ReadAt(fd, readAt, in.data(), in.size(), got)) {
            return error;
        }
        if (got == 0) {
            return CompressedProblem::Damaged;  // cut off inside the member
        }
        stream.next_in = in.data();
        stream.avail_in = static_cast<uInt>(got);
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            const int result = ::inflate(&stream, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
                return CompressedProblem::Damaged;
            }
            text.append(out.data(), out.size() - stream.avail_out);
            if (text.size() > limit) {
                return CompressedProblem::Damaged;
            }
            if (result == Z_STREAM_END) {
                next = readAt + (got - stream.avail_in);
                return {};
            }
        } while (stream.avail_out == 0);
        readAt += got;
    }
}

std::error_code CompressedText::State::Inflated(std::size_t index, std::size_t limit,
                                                const InflatedMember*& member) const {
    for (std::size_t slot = 0; slot < inflated.size(); ++slot) {
        if (inflated[slot].index == index) {
            older = 1 - slot;
            member = &inflated[slot];
            return {};
        }
    }
    InflatedMember& slot = inflated[older];
    slot.index = static_cast<std::size_t>(-1);
    if (auto error = InflateMember(members[index].at, limit, slot.text, slot.next)) {
        return error;
    }
    slot.index = index;
    older = 1 - older;
    member = &slot;
    return {};
}

// The member whose text holds `offset`, found on from the last one known.
std::error_code CompressedText::State::MemberHolding(std::uint64_t offset, std::size_t limit,
                                                     std::size_t& index) const {
    for (;;) {
        const auto after = std::upper_bound(
            members.begin(), members.end(), offset,
            [](std::uint64_t value, const Member& member) { return value < member.textAt; });
        if (after == members.begin()) {
            return std::make_error_code(std::errc::illegal_byte_sequence);
        }
        index = static_cast<std::size_t>(after - members.begin()) - 1;
        if (after != members.end()) {
            return {};
        }
        const InflatedMember* member = nullptr;
        if (auto error = Inflated(index, limit, member)) {
            return error;
        }
        if (offset < members[index].textAt + member->text.size()) {
            return {};
        }
        if (member->next >= fileSize) {
            return std::make_error_code(std::errc::illegal_byte_sequence);  // past the end
        }
        NoteMember(index + 1, {member->next, members[index].textAt + member->text.size()});
    }
}

CompressedText::CompressedText() = default;

CompressedText::~CompressedText() = default;

std::error_code CompressedText::Open(int fd) {
    m_state = std::make_unique<State>();
    State& state = *m_state;
    state.fd = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return LastError();
    }
    state.fileSize = static_cast<std::uint64_t>(status.st_size);
    std::array<unsigned char, kHeaderLength> header{};
    std::size_t got = 0;
    if (auto error = ReadAt(fd, 0, header.data(), header.size(), got)) {
        return error;
    }
    constexpr unsigned char kExtraFlag = 0x04;
    if (got < 10 || header[0] != 0x1f || header[1] != 0x8b || header[2] != Z_DEFLATED) {
        return CompressedProblem::Damaged;
    }
    const bool laidOut = got == header.size() && (header[3] & kExtraFlag) != 0 &&
                         header[10] == kExtraLength && header[11] == 0 && header[12] == kFieldId1 &&
                         header[13] == kFieldId2 && header[14] == kFieldLength && header[15] == 0 &&
                         header[16] == kLayoutVersion;
    if (laidOut) {
        const std::uint64_t lastAt = LittleEndian(&header[kLastMemberFieldAt]);
        if (lastAt == 0 || lastAt >= state.fileSize) {
            return CompressedProblem::Damaged;
        }
        state.lastMemberAt = lastAt;
    }
    if (!state.memberInflater.ready()) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    state.members.push_back({0, 0});
    return {};
}

std::error_code CompressedText::Read(char* into, std::size_t size, std::size_t& got) {
    State& state = *m_state;
    got = 0;
    while (state.streamTextAt == state.streamText.size()) {
        if (state.streamEnded || state.streamNextAt >= state.fileSize) {
            state.streamEnded = true;
            return {};  // the text ends only where a member does
        }
        const std::uint64_t at = state.streamNextAt;
        std::uint64_t next = 0;
        if (auto error = state.InflateMember(at, kMostStreamedMember, state.streamText, next)) {
            state.streamEnded = true;
            state.streamText.clear();
            state.streamTextAt = 0;
            return error;
        }
        if (next <= at) {
            state.streamEnded = true;
            return CompressedProblem::Damaged;
        }
        state.NoteMember(state.streamMember, {at, state.textOut});
        ++state.streamMember;
        state.streamNextAt = next;
        state.textOut += state.streamText.size();
        state.streamTextAt = 0;
    }
    got = std::min(size, state.streamText.size() - state.streamTextAt);
    std::memcpy(into, state.streamText.data() + state.streamTextAt, got);
    state.streamTextAt += got;
    return {};
}

std::error_code CompressedText::LineAt(std::uint64_t offset, std::size_t maxLine,
                                       std::string& line) const {
    const State& state = *m_state;
    line.clear();
    const std::size_t limit = maxLine + 1 + kMemberText;
    std::size_t index = 0;
    if (auto error = state.MemberHolding(offset, limit, index)) {
        return error;
    }
    for (std::uint64_t at = offset;; ++index) {
        const InflatedMember* member = nullptr;
        if (auto error = state.Inflated(index, limit, member)) {
            return error;
        }
        const std::uint64_t textAt = state.members[index].textAt;
        if (at < textAt || at - textAt > member->text.size()) {
            return CompressedProblem::Damaged;
        }
        const std::string_view rest = std::string_view(member->text).substr(at - textAt);
        const std::size_t end = rest.find('\n');
        line.append(rest.substr(0, end));
        if (line.size() > maxLine) {
            return std::make_error_code(std::errc::illegal_byte_sequence);
        }
        if (end != std::string_view::npos) {
            return {};
        }
        if (member->next >= state.fileSize) {
            return std::make_error_code(std::errc::illegal_byte_sequence);  // no '\n' at the end
        }
        at = textAt + member->text.size();
        state.NoteMember(index + 1, {member->next, at});
    }
}

std::error_code CompressedText::LastLine(std::size_t maxLine, std::string& line) const {
    const State& state = *m_state;
    line.clear();
    if (!state.lastMemberAt) {
        return CompressedProblem::NotLaidOut;
    }
    std::string text;
    std::uint64_t next = 0;
    if (auto error = state.InflateMember(*state.lastMemberAt, maxLine + 1, text, next)) {
        return error;
    }
    // The last member holds one whole line and ends the file.
    if (next != state.fileSize || text.empty() || text.back() != '\n' ||
        text.find('\n') != text.size() - 1) {
        return CompressedProblem::Damaged;
    }
    text.pop_back();
    line = std::move(text);
    return {};
}

}  // namespace norvane::journal
