#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <system_error>

namespace norvane {

// $XDG_STATE_HOME/norvane/log.txt, by default ~/.local/state/norvane/log.txt.
// Empty when the user has no home folder (the writers then report ENOENT).
std::string LogFilePath();

// The bytes a line's text is written as: U+0020..U+00FF (but U+007F) one byte
// each (ISO 8859-1); control characters and everything above U+00FF as
// "&#xH;" (upper-case hex, no leading zeros); a byte that is not part of valid
// UTF-8 as "&#xDCHH;". So no name can break or end a line.
std::string EncodeLogText(std::string_view utf8Text);
// The same bytes added to the end of `out`.
void AppendEncodedLogText(std::string& out, std::string_view utf8Text);

// Appends the encoded text and CR LF to `lines`.
void AppendEncodedLine(std::string& lines, std::string_view text);
// The same for a line given in parts, each encoded in turn.
void AppendEncodedLine(std::string& lines, std::initializer_list<std::string_view> parts);

// Appends one line (the encoded text, then CR LF) to the log at `path` in one
// write, creating the file and its missing folders. Returns the real cause of
// a failure (ENOSPC and EDQUOT for a full disk).
std::error_code AppendLogLine(std::string_view text, const std::string& path);

// The log held open by one run, from its first line to its last. Lines go out
// one write each on a file opened for appending, so concurrent writers never
// tear or drop a line.
class RunLog {
public:
    // Opens (creating file and folders when missing). A failure is kept and
    // returned by every WriteLine.
    explicit RunLog(std::string path);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    const std::string& path() const { return m_path; }
    std::error_code openError() const { return m_openError; }

    std::error_code WriteLine(std::string_view text);
    // Writes whole lines already encoded (AppendEncodedLine) in one write, so
    // that they reach the file together, in their order, untorn.
    std::error_code WriteLines(std::string_view encodedLines);
    std::error_code Close();

private:
    std::string m_path;
    int m_fd = -1;
    std::error_code m_openError;
};

}  // namespace norvane
