// Expanding a worksheet-sized deflate stream: our decoder against zlib and
// libdeflate on the same bytes. Throughput is in bytes of output per second.

#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "import/inflate.h"

namespace {

// About 30 MB of sheet XML as a spreadsheet program writes it: shared-string
// cells, numbers and dates in rows of eight columns.
std::string worksheetXml() {
    // The fixed seed gives the same sheet on every run of a build, so figures from separate runs
    // can be compared.
    std::mt19937 rng(2024);
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    // Leaves 100,000 bytes beyond the loop's limit for the last row and the closing tags, so the
    // string does not have to grow and copy itself.
    xml.reserve(30'100'000);
    // The size is tested only between rows, so the text ends slightly above 30,000,000 bytes and
    // the last row is whole.
    for (unsigned r = 1; xml.size() < 30'000'000; ++r) {
        const std::string row = std::to_string(r);
        xml += "<row r=\"" + row + "\" spans=\"1:8\">";
        for (char col = 'A'; col <= 'H'; ++col) {
            xml += "<c r=\"";
            xml += col;
            xml += row;
            if (col <= 'D') {
                xml += "\" t=\"s\"><v>" + std::to_string(rng() % 60'000) + "</v></c>";
            } else if (col == 'E') {
                xml += "\" s=\"3\"><v>" + std::to_string(40'000 + rng() % 8'000) + "</v></c>";
            } else {
                xml += "\"><v>" + std::to_string(rng() % 1'000'000) + "." + std::to_string(rng() % 100) + "</v></c>";
            }
        }
        xml += "</row>";
    }
    xml += "</sheetData></worksheet>";
    return xml;
}

std::string deflateRaw(const std::string& data, int level) {
    z_stream s{};
    // Negative window bits select raw deflate, without zlib header or checksum, with a 32 KB
    // window (2^15). Both inflateInit2 calls below must use the same -15.
    if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("zlib");
    // deflateBound gives the largest size the result can have, so a single call with Z_FINISH is
    // enough and anything but Z_STREAM_END is an error.
    std::string out(deflateBound(&s, data.size()), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    if (deflate(&s, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("zlib");
    // Cuts the buffer from the bound down to the bytes actually written.
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// The order of the members matters: stream is compressed from xml, so xml must be declared, and
// thereby initialised, first.
struct Corpus {
    std::string xml = worksheetXml();
    std::string stream = deflateRaw(xml, 6);
};

// Built on the first call and then shared. main() makes that call before any benchmark starts, so
// generating and compressing are not timed.
const Corpus& corpus() {
    static const Corpus c;
    return c;
}

// The caller sizes out to the full content beforehand; it is never grown here. The return value is
// the number of bytes written.
std::size_t zlibInflate(const std::string& in, std::string& out) {
    z_stream s{};
    inflateInit2(&s, -15);
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    s.avail_in = uInt(in.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = uInt(out.size());
    const int rc = inflate(&s, Z_FINISH);
    // The count is read and the zlib state released before the check, so the throw leaks nothing.
    const std::size_t n = s.total_out;
    inflateEnd(&s);
    if (rc != Z_STREAM_END) throw std::runtime_error("zlib inflate failed");
    return n;
}

std::size_t libdeflateInflate(libdeflate_decompressor* d, const std::string& in, std::string& out) {
    std::size_t n = 0;
    // Because n is passed, output shorter than the buffer also counts as success, with its real
    // length in n; output that does not fit fails.
    if (libdeflate_deflate_decompress(d, in.data(), in.size(), out.data(), out.size(), &n) != LIBDEFLATE_SUCCESS)
        throw std::runtime_error("libdeflate failed");
    return n;
}

// Our decoder as the ZIP reader calls it: a fresh std::string of content per run.
void BM_Tarnwick(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        // The string is created and destroyed inside the loop, so allocation and release are part
        // of the time.
        std::string out = tarnwick::inflateRaw(c.stream);
        benchmark::DoNotOptimize(out.data());
        if (out.size() != c.xml.size()) state.SkipWithError("wrong size");
    }
    // Counts expanded bytes, not compressed ones, as the other benchmarks here do, which keeps the
    // throughputs comparable.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c.xml.size()));
}

void BM_Zlib(benchmark::State& state) {
    const Corpus& c = corpus();
    // Filling with zeros also touches the pages before timing starts, so the loop writes into
    // memory that is already mapped.
    std::string out(c.xml.size(), '\0');  // zlib is given the exact room up front
    for (auto _ : state) {
        benchmark::DoNotOptimize(zlibInflate(c.stream, out));
        // Makes the compiler treat the buffer as read by someone, so the writes into it cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c.xml.size()));
}

void BM_Libdeflate(benchmark::State& state) {
    const Corpus& c = corpus();
    // One decompressor serves all iterations, so setting it up is not in the figure.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    std::string out(c.xml.size(), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(libdeflateInflate(d, c.stream, out));
        benchmark::ClobberMemory();
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c.xml.size()));
}

// The same two, but each run writes into fresh memory as a caller that keeps the
// content must: the page faults of a new 30 MB buffer are part of our figure.
void BM_ZlibFreshOutput(benchmark::State& state) {
    const Corpus& c = corpus();
    for (auto _ : state) {
        // Left uninitialised on purpose: a std::string would first write zeros over all 30 MB, and
        // that pass would be timed too. This is also why the zlib calls are repeated here instead
        // of using zlibInflate(), which takes a string.
        auto buffer = std::make_unique_for_overwrite<char[]>(c.xml.size());
        z_stream s{};
        inflateInit2(&s, -15);
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(c.stream.data()));
        s.avail_in = uInt(c.stream.size());
        s.next_out = reinterpret_cast<Bytef*>(buffer.get());
        s.avail_out = uInt(c.xml.size());
        if (inflate(&s, Z_FINISH) != Z_STREAM_END) state.SkipWithError("zlib failed");
        inflateEnd(&s);
        benchmark::DoNotOptimize(buffer.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c.xml.size()));
}

void BM_LibdeflateFreshOutput(benchmark::State& state) {
    const Corpus& c = corpus();
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        // Uninitialised for the same reason as in the zlib variant; only the decompressor is
        // reused between iterations.
        auto buffer = std::make_unique_for_overwrite<char[]>(c.xml.size());
        std::size_t n = 0;
        if (libdeflate_deflate_decompress(d, c.stream.data(), c.stream.size(), buffer.get(), c.xml.size(), &n) !=
            LIBDEFLATE_SUCCESS)
            state.SkipWithError("libdeflate failed");
        benchmark::DoNotOptimize(buffer.get());
    }
    libdeflate_free_decompressor(d);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(c.xml.size()));
}

BENCHMARK(BM_Tarnwick)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Zlib)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Libdeflate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ZlibFreshOutput)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibdeflateFreshOutput)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    const Corpus& c = corpus();
    // All three must produce the same bytes, or the figures mean nothing.
    std::string a = tarnwick::inflateRaw(c.stream), b(c.xml.size(), '\0'), d(c.xml.size(), '\0');
    zlibInflate(c.stream, b);
    libdeflate_decompressor* ld = libdeflate_alloc_decompressor();
    libdeflateInflate(ld, c.stream, d);
    libdeflate_free_decompressor(ld);
    // The buffers for zlib and libdeflate already have the expected size, so a decode that stopped
    // early would show up as differing content, not as a differing length.
    if (a != c.xml || b != c.xml || d != c.xml) {
        std::fprintf(stderr, "decoders disagree\n");
        return 1;
    }
    std::printf("worksheet XML: %zu bytes, deflated at level 6: %zu bytes\n", c.xml.size(), c.stream.size());
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows; anything left over, such as a mistyped flag, ends
    // the program before a benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
