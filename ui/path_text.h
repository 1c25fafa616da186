#pragma once

#include <QString>
#include <string>

namespace norvane {

// A path is bytes; the dialog shows it as text. Valid UTF-8 reads as itself.
// A byte that is not part of valid UTF-8 is shown as the character U+DC00 plus
// the byte (U+DC80 to U+DCFF, drawn as a replacement mark), so the person sees
// that the name holds something unreadable, and PathBytes gives the very same
// bytes back. This is the convention the run log writes such bytes in.
QString PathText(const std::string& bytes);

// The bytes of a path shown by PathText, or typed: U+DC80 to U+DCFF become
// the bytes they stand for, every other character its UTF-8.
std::string PathBytes(const QString& text);

}  // namespace norvane
