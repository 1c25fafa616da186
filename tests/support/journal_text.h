#pragma once

// A journal's text as a person sees it, whether the journal is plain or
// kept compressed (read with zlib's own gzip reader, not the engine's), and
// a journal edited as text.

#include <string>

namespace norvane::testing {

// The text of the journal at `path`; a name ending in ".gz" is inflated.
// Throws when the file cannot be read as gzip.
std::string ReadJournalText(const std::string& path);

// Replaces the journal at `path`, in either form, by a plain journal of
// `text` under the plain name, as an edited journal is left; returns its path.
std::string WritePlainJournal(const std::string& path, const std::string& text);

}  // namespace norvane::testing
