// The one reader of local files behind the command line, the open dialog and
// a dropped file: what it refuses before reading, and what it reads.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "core/file_choice.h"
#include "core/file_path.h"
#include "core/local_file.h"
#include "core/table.h"

using namespace tarnwick;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path = fs::temp_directory_path() / ("tarnwick-local-file-" + std::to_string(std::random_device{}()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

std::string message(const std::function<void()>& read) {
    try {
        read();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "<read without complaint>";
}

}  // namespace

TEST(LocalFile, ReadsARegularFileAndKnowsItsNameAndFolder) {
    Folder dir;
    const fs::path file = dir.path / pathFromUtf8("Kontakte Müller ✓.csv");
    std::ofstream(file, std::ios::binary) << "email\r\nann@example.com\r\n";
    const LocalFile local(file);
    EXPECT_EQ(local.name(), "Kontakte Müller ✓.csv");
    EXPECT_EQ(local.length(), 24u);
    EXPECT_EQ(local.readBytes(), "email\r\nann@example.com\r\n");
    EXPECT_EQ(pathFromUtf8(local.folder()), dir.path);
}

// Each refusal happens before a byte is read, with a sentence for the user.
TEST(LocalFile, RefusesWhatItMustNotRead) {
    Folder dir;
    const fs::path big = dir.path / "big.csv";
    std::ofstream(big, std::ios::binary).close();
    fs::resize_file(big, kChosenFileMaxBytes + 1);  // sparse: costs no disk

    EXPECT_EQ(message([&] { LocalFile(big).readBytes(); }), fileTooLargeMessage());
    EXPECT_EQ(message([&] { readLocalFile(big, "big.csv", Streams::allowed); }), fileTooLargeMessage());
    EXPECT_EQ(message([&] { LocalFile(dir.path).readBytes(); }), dir.path.filename().string() + " is a folder, not a file.");
    EXPECT_EQ(message([&] { readLocalFile(dir.path, "X", Streams::allowed); }), "X is a folder, not a file.");
    EXPECT_EQ(message([&] { LocalFile(dir.path / "gone.csv").readBytes(); }),
              "Could not open gone.csv: No such file or directory.");
}

#ifndef _WIN32
// Opening a pipe with no writer would wait for ever: the window refuses it
// unopened.
TEST(LocalFile, WindowRefusesAStream) {
    Folder dir;
    const fs::path fifo = dir.path / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(message([&] { LocalFile(fifo).readBytes(); }), "Only files can be opened.");
    EXPECT_EQ(LocalFile(fifo).length(), std::nullopt);
}

// The command line reads a stream to its end, or one byte past the limit
// for intake to refuse.
TEST(LocalFile, CommandLineReadsAStream) {
    Folder dir;
    const fs::path fifo = dir.path / "pipe.csv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::signal(SIGPIPE, SIG_IGN);  // the reader stops before the writer does
    std::thread writer([&] {
        std::ofstream out(fifo, std::ios::binary);
        out << std::string(kChosenFileMaxBytes + 5000, 'x');
    });
    const std::string bytes = readLocalFile(fifo, "pipe.csv", Streams::allowed);
    writer.join();
    EXPECT_EQ(bytes.size(), kChosenFileMaxBytes + 1);
}
#endif
