#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Registry.h"

namespace registry {

// A registry file read a piece of whole lines at a time, under bounds that tell anything that
// is not a registry file early, before it can take much memory or time: binary data by its
// first block, a file beyond the size any registry has, a line beyond any row's length. A
// regular file comes in pieces of about `pieceSize` bytes, each read while it is still in the
// cache, so that no more than a piece and a line are held at once; one that is rewritten or cut
// short while it is read is told so when its end is reached. A pipe or a device comes in one
// piece, for it cannot be read twice; opening one never waits, but reading waits for its
// writer as any reader of a pipe does, or it is refused where nothing may wait.
class LineReader {
  public:
    LineReader(const std::string& path, Streams streams, std::size_t pieceSize = kPieceSize);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next piece: whole lines, the last piece ending where the file ends. It lasts until
    // the next call. False at the end, and when the reading failed (outcome()).
    bool next(std::string_view& piece);
    // Whether the piece given last ends the file.
    bool last() const { return m_ended; }
    // The physical line, from 1, that the piece given last starts on.
    std::size_t line() const { return m_line; }

    // Every piece not yet given, appended to `bytes`. False when the reading failed.
    bool rest(std::string& bytes);
    // The file from its start again, for a reader that must see it whole after all: only a
    // regular file, whose pieces were given and gone, can be.
    bool rewind();

    // Loaded while the reading goes well; else why it failed, as a FileReport says it.
    Outcome outcome() const { return m_outcome; }
    const std::string& error() const { return m_error; }
    // A regular file's size when it was opened; 0 for a stream.
    std::size_t size() const;

  private:
    bool readBlock();
    // Whether the lines read end in CR alone, as a spreadsheet's "Macintosh" CSV has them.
    bool crOnly() const;
    bool fail(Outcome outcome, std::string error);

    int m_fd = -1;
    struct stat m_opened {};
    bool m_regular = false;
    std::size_t m_pieceSize;
    // The bytes held, the first m_given of them the piece given last, the first m_lineEnd of
    // them whole lines.
    std::vector<char> m_buffer;
    std::size_t m_held = 0;
    std::size_t m_given = 0;
    std::size_t m_lineEnd = 0;
    // Bytes and line ends read since the start.
    std::size_t m_read = 0;
    std::size_t m_lineEnds = 0;
    std::size_t m_line = 1;
    bool m_ended = false;
    bool m_done = false;
    Outcome m_outcome = Outcome::Loaded;
    std::string m_error;
};

// Whether bytes without a LF have lines that end in CR alone, as a spreadsheet's Macintosh
// text does: such a file is refused with kCrOnly, not read as one line.
bool linesEndInCrAlone(std::string_view bytes);
inline constexpr const char* kCrOnly =
    "its lines end in CR alone (a spreadsheet's Macintosh CSV): save it with LF or CR LF "
    "line ends";

}  // namespace registry
