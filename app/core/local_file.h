#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

#include "core/platform_services.h"

namespace tarnwick {

// Whether a file that has no size to check first (a pipe, a terminal) may be
// read. The command line reads standard input that way; the window never
// does, since such a file may never end.
enum class Streams { refused, allowed };

// The bytes of one file, the one reader behind the command line, the open
// dialog and a dropped file. A regular file over the chosen-file limit is
// refused before anything is read; a folder, and with `Streams::refused`
// anything but a regular file, is refused unread; a stream is read up to one
// byte past the limit, which intake then refuses. Throws std::runtime_error
// with a sentence for the user that names `shown`.
std::string readLocalFile(const std::filesystem::path& file, const std::string& shown, Streams streams);

// The bytes of an open stream (standard input), read up to one byte past the
// chosen-file limit, which intake then refuses; `expected` reserves room when
// the size is known. Throws std::runtime_error naming `shown` when the stream
// fails.
std::string readUpToLimit(std::istream& in, const std::string& shown, std::uintmax_t expected = 0);

// A file on this machine, chosen in the open dialog or dropped on the window.
class LocalFile final : public PickedFile {
public:
    explicit LocalFile(std::filesystem::path path) : path_(std::move(path)) {}
    std::string name() const override;
    std::optional<std::uint64_t> length() const override;
    std::string readBytes() const override;  // regular files only
    std::string folder() const override;

private:
    std::filesystem::path path_;
};

}  // namespace tarnwick
