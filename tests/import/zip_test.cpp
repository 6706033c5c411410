/*
 * Builds archives in memory with ZipWriter, bends single header fields where a case needs it, and
 * checks what ZipArchive returns or which sentence it fails with. Opening and reading are separate
 * stages: directory faults and declared sizes are judged on opening, while encryption, compression
 * method, local headers and the real expanded size matter only when an entry is read. The outcome
 * helper runs both stages on a fresh archive, and the table in cases() names the stage each fault
 * belongs to. Later tests cover the extraction budget that one archive object accumulates,
 * streaming into a consumer, and archives from an independent writer.
 */
#include "import/zip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "support/zip_writer.h"

namespace tarnwick {
namespace {

using test_support::ZipWriter;
using test_support::Zlib;
using Options = ZipWriter::Options;

// The sentences are compared in full, so a change of wording in the importer has to be repeated
// here.
constexpr const char* kNotZip = "This XLSX file is not a valid ZIP-based workbook.";
constexpr const char* kTooMany = "This XLSX workbook contains too many archive entries.";
constexpr const char* kTruncated = "The XLSX archive is truncated.";
// Used when a record does not begin with the directory signature. A record whose fixed part leaves
// the file is "truncated" instead, and one whose name or comment does so has the "directory is
// truncated" sentence.
constexpr const char* kDirDamaged = "The XLSX archive directory is damaged.";
// Covers one entry above 32 MiB, both when the directory declares it on opening and when the
// expansion really produces it.
constexpr const char* kEntryTooLarge = "An XLSX archive entry expands beyond the safe limit.";
// Concerns the sum of the declared sizes, checked on opening. The sum of what was really extracted
// ends in kTooLargeToOpen.
constexpr const char* kWorkbookTooLarge = "This XLSX workbook expands beyond the safe limit.";
constexpr const char* kDirTruncated = "The XLSX archive directory is truncated.";
constexpr const char* kEncrypted = "Password-protected XLSX files are not supported.";
constexpr const char* kDamagedEntry = "The XLSX archive contains a damaged file entry.";
constexpr const char* kEntryTruncated = "The XLSX archive entry is truncated.";
constexpr const char* kMethod = "This XLSX file uses an unsupported ZIP compression method.";
constexpr const char* kDamagedPart = "The XLSX file contains a damaged part.";
constexpr const char* kTooLargeToOpen = "This XLSX file is too large to open safely.";

// ZIP fields are little-endian, so 0x1234 is stored as 34 12. The caller must make sure that both
// bytes lie within the string.
void patch16(std::string& bytes, std::size_t at, std::uint16_t value) {
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}
// Writes the low half first, which continues the little-endian order over four bytes.
void patch32(std::string& bytes, std::size_t at, std::uint32_t value) {
    patch16(bytes, at, std::uint16_t(value & 0xFFFF));
    patch16(bytes, at + 2, std::uint16_t(value >> 16));
}

// Lets a case set only the options it is about, in the middle of an expression. The setter runs
// before this returns, so it may capture the caller's locals by reference.
Options opts(std::function<void(Options&)> set) {
    Options o;
    set(o);
    return o;
}

// The failure text of opening the archive and reading `entry` (when given), or
// "" when both succeed.
std::string outcome(const std::string& bytes, const std::string& entry = "") {
    try {
        ZipArchive archive(bytes);
        // A missing name does not throw, so it also ends in "". Cases that expect success should
        // name an entry that exists.
        if (!entry.empty()) archive.readEntry(entry);
        return "";
    } catch (const ImportError& e) {
        return e.what();
    }
}

TEST(NormalizePartPathTest, Rules) {
    // In the first row the empty segment and "." are dropped, and ".." takes "worksheets" away
    // again, leaving xl/workbook.xml. A ".." with nothing left to remove is dropped, so a path
    // cannot climb above the archive root. Case is kept, and "..." is an ordinary name.
    const std::pair<const char*, const char*> cases[] = {
        {"/xl//./worksheets/../workbook.xml", "xl/workbook.xml"},
        {"/xl/workbook.xml", "xl/workbook.xml"},
        {"xl/./workbook.xml", "xl/workbook.xml"},
        {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"../../a.xml", "a.xml"},
        {"a/b/..", "a"},
        {"a/./b/", "a/b"},
        {"///", ""},
        {"", ""},
        {"xl\\workbook.xml", "xl\\workbook.xml"},  // backslash is an ordinary character
        {"XL/Workbook.XML", "XL/Workbook.XML"},
        {"...", "..."},
    };
    for (auto [in, expected] : cases) EXPECT_EQ(normalizePartPath(in), expected) << in;
}

TEST(ZipArchiveTest, ReadsStoredDeflatedAndDescriptorEntries) {
    const std::string text = "<workbook>" + std::string(5000, 'x') + "</workbook>";
    // Random bytes hardly compress, and 70,000 of them are more than the 65,535 one stored deflate
    // block can hold. The fixed seed gives the same bytes on every run.
    std::string binary(70'000, '\0');
    std::mt19937 rng(5);
    for (char& c : binary) c = char(rng());
    ZipWriter w;
    // The directory is found from the end of the file, so bytes ahead of the first header must not
    // disturb reading.
    w.setPrefix("junk before the first header");
    w.add("xl/workbook.xml", text);
    w.add("docProps/app.xml", "stored text", ZipWriter::Store);
    // With a data descriptor the sizes follow the data, so the reader has to take them from the
    // directory.
    w.add("xl/media/image1.bin", binary, ZipWriter::Deflate, opts([](Options& o) { o.dataDescriptor = true; }));
    w.add("empty.xml", "", ZipWriter::Deflate);
    w.add("empty-stored.xml", "", ZipWriter::Store);
    w.add("with-extra.xml", "extra", ZipWriter::Store, opts([](Options& o) {
              // The two extra fields differ in length on purpose. A reader that used the
              // directory's 5 in place of the local 9 would start the data 4 bytes too early.
              o.localExtra = std::string(9, 'L');
              o.centralExtra = std::string(5, 'C');
              o.comment = "a comment";
          }));
    w.setComment("archive comment");
    const std::string bytes = w.finish();

    ZipArchive archive(bytes);
    EXPECT_EQ(archive.entryCount(), 6u);
    EXPECT_EQ(archive.readEntry("xl/workbook.xml"), text);
    EXPECT_EQ(archive.readEntry("docProps/app.xml"), "stored text");
    // Compared inside EXPECT_TRUE so that a failure does not print 70,000 binary bytes.
    EXPECT_TRUE(archive.readEntry("xl/media/image1.bin") == binary);
    EXPECT_EQ(archive.readEntry("empty.xml"), "");
    EXPECT_EQ(archive.readEntry("empty-stored.xml"), "");
    EXPECT_EQ(archive.readEntry("with-extra.xml"), "extra");
    EXPECT_EQ(archive.requireEntry("xl/workbook.xml"), text);
    EXPECT_EQ(archive.readEntry("xl/missing.xml"), std::nullopt);
    EXPECT_EQ(archive.readEntry("/xl/workbook.xml"), std::nullopt);  // looked up exactly as passed
}

TEST(ZipArchiveTest, NamesAreNormalisedAndTheLaterRecordWins) {
    ZipWriter w;
    // This name and the next one both normalise to xl/workbook.xml, which is why four records
    // leave three entries.
    w.add("/xl/workbook.xml", "first", ZipWriter::Store);
    w.add("xl/./workbook.xml", "second", ZipWriter::Store);
    // The literal is split after \xFF because a hex escape takes in every hex digit that follows,
    // and "b" is one.
    w.add("a\xFF" "b\xE2\x82.xml", "bad name", ZipWriter::Store);
    w.add("ok-\xC3\xA9.xml", "good name", ZipWriter::Store);
    const std::string bytes = w.finish();
    ZipArchive archive(bytes);
    EXPECT_EQ(archive.entryCount(), 3u);
    EXPECT_EQ(archive.readEntry("xl/workbook.xml"), "second");
    // The lone FF and the cut sequence E2 82 each become one U+FFFD, and the entry is found under
    // that repaired name.
    EXPECT_EQ(archive.readEntry("a\xEF\xBF\xBD" "b\xEF\xBF\xBD.xml"), "bad name");
    EXPECT_EQ(archive.readEntry("ok-\xC3\xA9.xml"), "good name");
}

TEST(ZipArchiveTest, EmptyArchiveReportsRequiredPartsMissing) {
    const std::string bytes = ZipWriter().finish();
    // An end record without a comment is 22 bytes long, which is also the smallest archive there
    // can be.
    ASSERT_EQ(bytes.size(), 22u);
    ZipArchive archive(bytes);
    EXPECT_EQ(archive.entryCount(), 0u);
    EXPECT_EQ(archive.readEntry("xl/workbook.xml"), std::nullopt);
    try {
        // Where readEntry returns std::nullopt, requireEntry throws and puts the requested path
        // into the sentence.
        archive.requireEntry("xl/workbook.xml");
        ADD_FAILURE() << "no failure";
    } catch (const ImportError& e) {
        EXPECT_STREQ(e.what(), "The XLSX file is missing xl/workbook.xml.");
    }
}

TEST(ZipArchiveTest, EndRecordSearchWindow) {
    ZipWriter w;
    w.add("a.xml", "content", ZipWriter::Store);
    // The comment length is a 16-bit field, so 65,535 is its largest value. The end record then
    // starts 22 + 65,535 = 65,557 bytes from the end, the furthest the search has to look back.
    w.setComment(std::string(65'535, 'c'));
    const std::string longest = w.finish();
    EXPECT_EQ(outcome(longest, "a.xml"), "");

    // One byte more behind the comment puts the record 65,558 bytes from the end.
    EXPECT_EQ(outcome(longest + "x"), kNotZip);

    // A signature inside the comment is taken: the highest match wins.
    ZipWriter decoy;
    decoy.add("a.xml", "content", ZipWriter::Store);
    // The comment is 34 bytes, enough for a whole 22-byte record made of zeros after its
    // signature. Its own comment length of 0 leaves 12 bytes unexplained at the end, and the
    // record is taken all the same.
    decoy.setComment(std::string("PK\x05\x06", 4) + std::string(30, '\0'));
    const std::string decoyBytes = decoy.finish();
    EXPECT_EQ(ZipArchive(decoyBytes).entryCount(), 0u);  // the zero-entry record in the comment
}

TEST(ZipArchiveTest, EntryCountLimit) {
    // The limit is inclusive: 4,096 entries open and the last one can be read, while one more is
    // refused on opening alone.
    for (std::size_t count : {std::size_t(4'096), std::size_t(4'097)}) {
        ZipWriter w;
        for (std::size_t i = 0; i < count; ++i) w.add("e" + std::to_string(i), "", ZipWriter::Store);
        const std::string bytes = w.finish();
        if (count == 4'096) {
            ZipArchive archive(bytes);
            EXPECT_EQ(archive.entryCount(), 4'096u);
            EXPECT_EQ(archive.readEntry("e4095"), "");
        } else {
            EXPECT_EQ(outcome(bytes), kTooMany);
        }
    }
}

// One row per broken or hostile archive: how it is made, which entry is read
// (none: opening alone), and the sentence it must end in ("" = no failure).
struct Case {
    const char* name;
    // Archives are built only when their row runs, so the large ones are not all in memory
    // together.
    std::function<std::string()> make;
    // A null pointer stands for opening alone, and the test turns it into an empty string before a
    // std::string is made from it.
    const char* entry;
    const char* message;
};

// Wraps one small entry in an otherwise regular archive, so that the options passed in are the
// only thing wrong with it.
std::string oneEntry(Options o, ZipWriter::Method method = ZipWriter::Deflate, std::string content = "<x>hello</x>") {
    ZipWriter w;
    w.add("xl/workbook.xml", content, method, std::move(o));
    return w.finish();
}

// The table is a local static, so it is built on the first call and not during program start-up.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"21 bytes", [] { return std::string(21, 'P'); }, nullptr, kNotZip},
        {"CSV starting with PK", [] { return std::string("PK;email\nA;a@x.io\nB;b@x.io\n"); }, nullptr, kNotZip},
        {"no bytes", [] { return std::string(); }, nullptr, kNotZip},
        {"declared 33,554,432 bytes",
         [] { return oneEntry(opts([](Options& o) { o.uncompressedSize = 33'554'432; })); }, nullptr, ""},
        {"declared 33,554,433 bytes never read",
         [] { return oneEntry(opts([](Options& o) { o.uncompressedSize = 33'554'433; })); }, nullptr,
         kEntryTooLarge},
        {"three entries of 30 MiB declared",
         [] {
             // Each entry stays below the limit of 32 MiB, but together they declare 90 MiB, more
             // than the 64 MiB allowed. Only the declarations count here, as the contents are five
             // bytes each.
             ZipWriter w;
             for (const char* n : {"a", "b", "c"})
                 w.add(n, "small", ZipWriter::Store, opts([](Options& o) { o.uncompressedSize = 30u << 20; }));
             return w.finish();
         },
         nullptr, kWorkbookTooLarge},
        {"declared sum of exactly 64 MiB",
         [] {
             // Twice 32 MiB sits exactly on both the entry limit and the total limit, and both
             // still admit it.
             ZipWriter w;
             for (const char* n : {"a", "b"})
                 w.add(n, "small", ZipWriter::Store, opts([](Options& o) { o.uncompressedSize = 32u << 20; }));
             return w.finish();
         },
         nullptr, ""},
        {"directory offset past the end",
         [] {
             ZipWriter w;
             w.add("a", "x", ZipWriter::Store);
             w.setDirectoryOffset(1'000'000);
             return w.finish();
         },
         nullptr, kTruncated},
        {"directory offset at a local header",
         [] {
             ZipWriter w;
             w.add("a", "x", ZipWriter::Store);
             // Offset 0 lies inside the file but holds the signature of a local header, so the
             // fault is a damaged directory and not a truncated one.
             w.setDirectoryOffset(0);
             return w.finish();
         },
         nullptr, kDirDamaged},
        {"more records announced than present",
         [] {
             ZipWriter w;
             w.add("a", "x", ZipWriter::Store);
             w.setDeclaredEntryCount(2);
             return w.finish();
         },
         nullptr, kDirDamaged},  // the second "record" is the end record
        {"record's fixed part past the end",
         [] {
             // A record signature 14 bytes before the end record: its 46 fixed
             // bytes run 10 bytes past the file.
             std::string bytes = std::string("PK\x01\x02", 4) + std::string(10, '\0');
             ZipWriter w;
             // No entry was added, so the count has to be claimed to make the reader look for a
             // record at all.
             w.setDeclaredEntryCount(1);
             w.setDirectoryOffset(0);
             return bytes + w.finish();
         },
         nullptr, kTruncated},
        {"name past the end",
         [] {
             ZipWriter w;
             w.add("a.xml", "x", ZipWriter::Store);
             std::string bytes = w.finish();
             // Offset 28 of a directory record is the length of the name. directoryOffset() is
             // asked only after finish() has laid out the archive.
             patch16(bytes, w.directoryOffset() + 28, 0xFFFF);
             return bytes;
         },
         nullptr, kDirTruncated},
        {"comment past the end",
         [] {
             ZipWriter w;
             w.add("a.xml", "x", ZipWriter::Store);
             std::string bytes = w.finish();
             // Offset 32 is the length of the record's comment. Only the end record follows, so 23
             // reaches exactly one byte past the file.
             patch16(bytes, w.directoryOffset() + 32, 23);  // end record is 22 bytes
             return bytes;
         },
         nullptr, kDirTruncated},
        {"comment exactly to the end",
         [] {
             ZipWriter w;
             w.add("a.xml", "x", ZipWriter::Store);
             std::string bytes = w.finish();
             // The claimed comment covers the whole end record and stops at the last byte of the
             // file, which the bounds check must still allow.
             patch16(bytes, w.directoryOffset() + 32, 22);
             return bytes;
         },
         "a.xml", ""},
        {"encrypted entry never read",
         [] { return oneEntry(opts([](Options& o) { o.flags = 1; })); }, nullptr, ""},
        {"encrypted entry read before its header is checked",
         [] {
             // Flag bit 0 marks encryption. The offset is far outside the file and would end in
             // the truncated sentence if the header were looked up first, so the expected sentence
             // fixes the order of the checks.
             return oneEntry(opts([](Options& o) {
                 o.flags = 1;
                 o.localHeaderOffset = 0xFFFFFF00;
             }));
         },
         "xl/workbook.xml", kEncrypted},
        {"method 12", [] { return oneEntry(opts([](Options& o) { o.method = 12; })); }, "xl/workbook.xml", kMethod},
        {"method 12 with data past the end",
         [] {
             // Two faults at once: the expected sentence shows that the extent of the data is
             // checked before the compression method.
             return oneEntry(opts([](Options& o) {
                 o.method = 12;
                 o.compressedSize = 100'000;
             }));
         },
         "xl/workbook.xml", kEntryTruncated},
        {"local header offset past the end",
         [] { return oneEntry(opts([](Options& o) { o.localHeaderOffset = 0x7FFFFFFF; })); }, "xl/workbook.xml",
         kTruncated},
        {"local header offset at a wrong place",
         [] { return oneEntry(opts([](Options& o) { o.localHeaderOffset = 3; })); }, "xl/workbook.xml",
         kDamagedEntry},
        {"local header lengths past the end",
         [] {
             // A local signature in the last bytes of the archive comment.
             ZipWriter w;
             w.add("a.xml", "x", ZipWriter::Store, opts([](Options& o) { o.localHeaderOffset = 0; }));
             w.setComment(std::string(20, ' ') + std::string("PK\x03\x04", 4) + std::string(20, '\0'));
             std::string bytes = w.finish();
             // The right offset depends on the finished size, so the field at 42 is patched
             // afterwards. The signature starts 24 bytes before the end, since 20 zeros follow its
             // 4 bytes, while a local header needs 30 bytes.
             patch32(bytes, w.directoryOffset() + 42, std::uint32_t(bytes.size() - 24));
             return bytes;
         },
         "a.xml", kTruncated},
        {"entry data past the end",
         [] { return oneEntry(opts([](Options& o) { o.compressedSize = 1'000'000; })); }, "xl/workbook.xml",
         kEntryTruncated},
        {"stored entry up to the last byte",
         [] {
             // Data running exactly to the end of the file is whole.
             ZipWriter w;
             w.add("a.xml", "0123456789", ZipWriter::Store);
             std::string bytes = w.finish();
             // The data starts after the 30 fixed bytes of the local header and the 5 of the name,
             // so the size patched in at offset 20 ends exactly at the end of the file.
             patch32(bytes, w.directoryOffset() + 20, std::uint32_t(bytes.size() - 30 - 5));
             return bytes;
         },
         "a.xml", ""},
        {"deflate stream with an oversubscribed code",
         [] {
             // Dynamic block whose code-length code has four 1-bit codes.
             const std::string stream("\x05\x00\x92\x04\x00\x00\x00\x00", 8);
             return oneEntry(opts([&](Options& o) { o.data = stream; }));
         },
         "xl/workbook.xml", kDamagedPart},
        {"deflate stream cut short: whatever decoded is the content",
         [] {
             // This row only asks that nothing is thrown. That the content is a true prefix is
             // checked by CutShortDeflateGivesThePrefix.
             const std::string stream = Zlib::get().deflateRaw(std::string(10'000, 'q') + "tail", 6);
             return oneEntry(opts([&](Options& o) { o.data = stream.substr(0, stream.size() / 2); }));
         },
         "xl/workbook.xml", ""},
        {"deflate stream past 32 MiB",
         [] {
             // One byte more than 32 MiB. The false declaration gets past the check on opening, so
             // the limit has to be applied to the bytes as they are produced.
             const std::string stream = Zlib::get().deflateRaw(std::string(33'554'433, '\0'), 9);
             return oneEntry(opts([&](Options& o) {
                 o.data = stream;
                 o.uncompressedSize = 1000;  // the declared size is a lie
             }));
         },
         "xl/workbook.xml", kEntryTooLarge},
        {"deflate stream of exactly 32 MiB",
         [] {
             // The same stream one byte shorter, which shows that the limit is inclusive for
             // extracted bytes too.
             const std::string stream = Zlib::get().deflateRaw(std::string(33'554'432, '\0'), 9);
             return oneEntry(opts([&](Options& o) { o.data = stream; }));
         },
         "xl/workbook.xml", ""},
    };
    return all;
}

TEST(ZipArchiveTest, BrokenAndHostileArchives) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(c.make(), c.entry ? c.entry : ""), c.message);
    }
}

TEST(ZipArchiveTest, CutShortDeflateGivesThePrefix) {
    const std::string content = std::string(10'000, 'q') + "tail";
    const std::string stream = Zlib::get().deflateRaw(content, 6);
    ZipWriter w;
    // Only the last 3 bytes are missing, so the end of the stream is never reached although nearly
    // all of it can be decoded.
    w.add("a.xml", content, ZipWriter::Deflate, opts([&](Options& o) { o.data = stream.substr(0, stream.size() - 3); }));
    const std::string bytes = w.finish();
    ZipArchive archive(bytes);
    const auto got = archive.readEntry("a.xml");
    ASSERT_TRUE(got.has_value());
    // The result has to be shorter than the original and agree with it from the first byte. How
    // much is lost is left open.
    EXPECT_LT(got->size(), content.size());
    EXPECT_TRUE(content.starts_with(*got));
}

TEST(ZipArchiveTest, ExtractionTotalCoversRepeatedAndSeparateReads) {
    // Declared sizes lie small; what counts is what extraction produces.
    const std::string big(30u << 20, '\0');
    // The 30 MiB are compressed once and the stream serves all three entries.
    const std::string stream = Zlib::get().deflateRaw(big, 9);
    ZipWriter w;
    for (const char* n : {"a", "b", "c"})
        w.add(n, big, ZipWriter::Deflate, opts([&](Options& o) {
                  o.data = stream;
                  // Three declarations of 10 bytes pass the checks on opening, so only the count
                  // kept during extraction can refuse anything.
                  o.uncompressedSize = 10;
              }));
    const std::string bytes = w.finish();

    ZipArchive separate(bytes);
    // Two reads make 60 MiB of the 64 MiB allowed. The third would make 90 MiB and is refused even
    // though c was not read from this archive before.
    EXPECT_EQ(separate.readEntry("a")->size(), big.size());
    EXPECT_EQ(separate.readEntry("b")->size(), big.size());
    EXPECT_EQ(outcome(bytes, "c"), "");  // a fresh archive starts from zero
    try {
        separate.readEntry("c");
        ADD_FAILURE() << "third 30 MiB extraction accepted";
    } catch (const ImportError& e) {
        EXPECT_STREQ(e.what(), kTooLargeToOpen);
    }

    // Reading one name again costs its full size each time, so three reads of the same entry run
    // out of budget just as three different names do.
    ZipArchive repeated(bytes);
    repeated.readEntry("a");
    repeated.readEntry("a");
    EXPECT_THROW(repeated.readEntry("a"), ImportError);
}

// Keeps what it is given, and fails on its `failAt`-th chunk when asked to.
class RecordingConsumer final : public ChunkConsumer {
public:
    // Chunks are counted from 1, so the default of 0 is never reached and the consumer does not
    // fail.
    explicit RecordingConsumer(std::size_t failAt = 0) : failAt_(failAt) {}
    void consume(std::string_view chunk) override {
        // Throws before anything is appended, so after a failure on chunk n received holds exactly
        // the n - 1 chunks before it.
        if (++chunks == failAt_) throw ImportError("the consumer's own failure");
        received.append(chunk);
    }
    std::string received;
    std::size_t chunks = 0;

private:
    std::size_t failAt_;
};

// Large deflated entries are expanded and consumed on two threads, stored
// ones on one: either way the consumer must
// get every byte in order, and when both sides fail, the failure a reader
// would meet first without the second thread.
TEST(ZipArchiveTest, StreamedEntriesAsTheConsumerWouldReadThemInOneThread) {
    // The varying cell numbers make a lost, repeated or swapped chunk visible, which uniform
    // filler would hide.
    std::string text;
    std::mt19937 random(7);
    while (text.size() < (9u << 20)) text += "<c r=\"A" + std::to_string(random() % 100000) + "\"><v>x</v></c>";
    // 40 MiB is above the limit of 32 MiB for one entry, so expanding it must fail at some point.
    const std::string huge(40u << 20, 'z');
    ZipWriter w;
    w.add("text.xml", text, ZipWriter::Deflate);
    w.add("stored.xml", text, ZipWriter::Store);
    // Declared large enough for the second thread, expanding past the limit.
    w.add("huge.xml", huge, ZipWriter::Deflate, opts([](Options& o) { o.uncompressedSize = 3u << 20; }));
    const std::string bytes = w.finish();

    for (const char* name : {"text.xml", "stored.xml"}) {
        ZipArchive archive(bytes);
        RecordingConsumer whole;
        ASSERT_TRUE(archive.streamEntry(name, whole));
        EXPECT_EQ(whole.received, text) << name;
        // Shows that the data really arrives in pieces, and in enough of them for the consumer
        // below to fail on its third.
        EXPECT_GT(whole.chunks, 4u) << name;

        // Uses the same archive again. Two passes over a little more than 9 MiB stay well inside
        // its extraction budget.
        RecordingConsumer failing(3);
        try {
            archive.streamEntry(name, failing);
            ADD_FAILURE() << name << ": the consumer's failure was lost";
        } catch (const ImportError& e) {
            EXPECT_STREQ(e.what(), "the consumer's own failure") << name;
        }
        // What arrived before the failure must be an unbroken beginning of the text, with nothing
        // out of order and nothing added afterwards.
        EXPECT_EQ(failing.received, text.substr(0, failing.received.size())) << name;
    }

    // Takes the consumer by value and opens a new archive, so each call starts with no chunks
    // counted and an unused budget.
    const auto failureOf = [&](RecordingConsumer consumer) -> std::string {
        try {
            ZipArchive archive(bytes);
            archive.streamEntry("huge.xml", consumer);
            return "";
        } catch (const ImportError& e) {
            return e.what();
        }
    };
    // With a willing consumer the only failure is the size limit, so it has to come back to the
    // caller from wherever the expansion runs.
    EXPECT_EQ(failureOf(RecordingConsumer()), kEntryTooLarge);
    // Both sides fail here. The consumer gives up on its second chunk, long before 32 MiB have
    // been handed over, so its failure is the one to report.
    EXPECT_EQ(failureOf(RecordingConsumer(2)), "the consumer's own failure");
}

TEST(ZipArchiveTest, ReadsArchivesThatPythonWrites) {
    // An independent writer: Python's zipfile, when Python is at hand.
    const std::string dir = ::testing::TempDir();
    const std::string path = dir + "/tarnwick_zip_test_py.zip";
    const std::string script =
        "import zipfile,sys\n"
        "with zipfile.ZipFile(sys.argv[1],'w') as z:\n"
        "  z.writestr('xl/workbook.xml','<workbook/>'*300,compress_type=zipfile.ZIP_DEFLATED)\n"
        "  z.writestr('[Content_Types].xml','<Types/>',compress_type=zipfile.ZIP_STORED)\n"
        "  z.writestr('xl/worksheets/sheet1.xml','<row/>'*100000,compress_type=zipfile.ZIP_DEFLATED,compresslevel=9)\n";
    // The script is passed inside double quotes, where a shell still interprets these four
    // characters, so each gets a backslash. The path follows as the script's first argument.
    const std::string command = "python3 -c \"" + [&] {
        std::string escaped;
        for (char c : script) {
            if (c == '"' || c == '\\' || c == '$' || c == '`') escaped += '\\';
            escaped += c;
        }
        return escaped;
    }() + "\" " + path;
    // Any non-zero status skips the test, so a failure inside the script is skipped as well and
    // not reported as an error.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "python3 not available";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string bytes;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    // The file is removed before the checks begin, so a failing check does not leave it behind.
    std::remove(path.c_str());

    ZipArchive archive(bytes);
    EXPECT_EQ(archive.entryCount(), 3u);
    std::string workbook, sheet;
    for (int i = 0; i < 300; ++i) workbook += "<workbook/>";
    for (int i = 0; i < 100000; ++i) sheet += "<row/>";
    EXPECT_EQ(archive.readEntry("xl/workbook.xml"), workbook);
    EXPECT_EQ(archive.readEntry("[Content_Types].xml"), "<Types/>");
    // The sheet is 600,000 bytes, so it is compared as a plain condition to keep it out of the
    // failure message.
    EXPECT_TRUE(archive.readEntry("xl/worksheets/sheet1.xml") == sheet);
}

}  // namespace
}  // namespace tarnwick
