/*
 * Reads a local file into a string, bounded by kChosenFileMaxBytes, and reports its name, size and
 * folder. LocalFile::readBytes goes through readLocalFile, which turns away folders and files
 * reported as too large, and then readUpToLimit, which does the reading. Their failures are thrown
 * as std::runtime_error with a sentence to show.
 */
#include "core/local_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "core/file_choice.h"
#include "core/file_path.h"
#include "core/memory.h"
#include "core/table.h"

namespace tarnwick {

namespace fs = std::filesystem;

std::string readLocalFile(const fs::path& file, const std::string& shown, Streams streams) {
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (fs::is_directory(status)) throw std::runtime_error(shown + " is a folder, not a file.");
    const bool regular = fs::is_regular_file(status);
    if (!regular && fs::exists(status) && streams == Streams::refused)
        throw std::runtime_error("Only files can be opened.");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("Could not open " + shown + ": " + std::strerror(errno) + ".");
    // Stays 0 when no size is known; then nothing is reserved and only the reading loop keeps the
    // limit.
    std::uintmax_t expected = 0;
    if (regular) {
        const std::uintmax_t size = fs::file_size(file, ec);
        if (!ec) {
            if (size > kChosenFileMaxBytes) throw std::runtime_error(fileTooLargeMessage());
            expected = size;
        }
    }
    return readUpToLimit(in, shown, expected);
}

std::string readUpToLimit(std::istream& in, const std::string& shown, std::uintmax_t expected) {
    std::string bytes;
    if (expected > 0) {
        bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(expected, kChosenFileMaxBytes + 1)));
        adviseHugePages(bytes.data(), bytes.capacity());
    }
    // Read through a small buffer and appended: sizing the string first would
    // fill it with zeros only to overwrite them.
    constexpr std::size_t kPiece = 262'144;
    const std::unique_ptr<char[]> piece(new char[kPiece]);
    // Reads up to one byte past the limit: with a limit of 10 it would stop at 11, enough to show
    // that the file is too large without reading the rest.
    while (bytes.size() <= kChosenFileMaxBytes) {
        const std::size_t want = std::min(kPiece, kChosenFileMaxBytes + 1 - bytes.size());
        in.read(piece.get(), static_cast<std::streamsize>(want));
        bytes.append(piece.get(), static_cast<std::size_t>(in.gcount()));
        if (in.bad()) throw std::runtime_error("Could not read " + shown + ".");
        // The last piece is usually short and sets the end state, so it is appended before this
        // test.
        if (!in) break;
    }
    return bytes;
}

std::string LocalFile::name() const { return utf8FromPath(path_.filename()); }

std::optional<std::uint64_t> LocalFile::length() const {
    std::error_code ec;
    // Without a size, loadChosenFile skips its early check.
    if (!fs::is_regular_file(path_, ec)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(path_, ec);
    if (ec) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

std::string LocalFile::readBytes() const { return readLocalFile(path_, name(), Streams::refused); }

std::string LocalFile::folder() const {
    std::error_code ec;
    // A bare name such as "list.csv" has no parent, so the path is made absolute first.
    const fs::path absolute = fs::absolute(path_, ec);
    return utf8FromPath((ec ? path_ : absolute).parent_path());
}

}  // namespace tarnwick
