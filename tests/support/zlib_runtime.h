/*
 * Gives tests raw deflate, raw inflate and CRC-32 through function pointers looked up in the
 * system's zlib. The first call of Zlib::get() opens the library and resolves each symbol; a
 * missing library or symbol throws there. The compressing and expanding methods each set up, run
 * and end a z_stream of their own, so calls share only the pointers, which stay unchanged after
 * construction.
 */
#pragma once

// zlib as a yardstick for tests. The test executables are not linked against
// zlib, so the library is opened at run time; only its header is used at build
// time (for the types and constants).

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarnwick::test_support {

// The pointer members carry the names of zlib's own functions, so an unqualified call such as
// deflate(&s, mode) in this class goes through the loaded pointer and needs no link to zlib.
class Zlib {
public:
    static const Zlib& get() {
        // If the constructor throws, the static stays uninitialised and the next call tries again.
        static const Zlib instance;
        return instance;
    }

    // A raw deflate stream (no zlib or gzip wrapper) of `data`.
    std::string deflateRaw(std::string_view data, int level = Z_DEFAULT_COMPRESSION,
                           int strategy = Z_DEFAULT_STRATEGY, int memLevel = 8) const {
        z_stream s{};
        // Window bits of -15 select a raw stream with a 32 KiB window. zlib compares the header
        // version and struct size passed here with its own and refuses a mismatch, which ends in
        // the throw.
        if (deflateInit2_(&s, level, Z_DEFLATED, -15, memLevel, strategy, ZLIB_VERSION, int(sizeof s)) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
        // The bound depends on the settings made by the init, so it is asked for afterwards. With
        // room for the worst case, a single Z_FINISH call can complete the stream.
        std::string out(deflateBound(&s, uLong(data.size())) + 64, '\0');
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        s.avail_in = uInt(data.size());
        s.next_out = reinterpret_cast<Bytef*>(out.data());
        s.avail_out = uInt(out.size());
        const int rc = deflate(&s, Z_FINISH);
        out.resize(s.total_out);
        // Ended before rc is looked at, so the stream's memory is freed on the throwing path too.
        deflateEnd(&s);
        if (rc != Z_STREAM_END) throw std::runtime_error("deflate did not finish");
        return out;
    }

    // Several raw deflate pieces, each ended with `flush` (Z_SYNC_FLUSH, Z_FULL_FLUSH,
    // Z_BLOCK), the last with Z_FINISH: streams with many blocks at chosen places.
    template <class Pieces>
    std::string deflateRawPieces(const Pieces& pieces, int flush, int level = Z_DEFAULT_COMPRESSION,
                                 int strategy = Z_DEFAULT_STRATEGY) const {
        z_stream s{};
        if (deflateInit2_(&s, level, Z_DEFLATED, -15, 8, strategy, ZLIB_VERSION, int(sizeof s)) != Z_OK)
            throw std::runtime_error("deflateInit2 failed");
        std::string out;
        std::size_t index = 0;
        const std::size_t count = std::size(pieces);
        for (const auto& piece : pieces) {
            const std::string_view view(piece);
            s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(view.data()));
            s.avail_in = uInt(view.size());
            // index is raised before the comparison: of three pieces, the first two get `flush`
            // and the third, at index 3, gets Z_FINISH.
            const int mode = ++index == count ? Z_FINISH : flush;
            int rc;
            // A full chunk may mean that more output is waiting, so the same mode is repeated
            // until space is left over; the last piece goes on until Z_STREAM_END.
            do {
                char chunk[65536];
                s.next_out = reinterpret_cast<Bytef*>(chunk);
                s.avail_out = sizeof chunk;
                rc = deflate(&s, mode);
                out.append(chunk, sizeof chunk - s.avail_out);
            } while (s.avail_out == 0 || (mode == Z_FINISH && rc != Z_STREAM_END));
        }
        deflateEnd(&s);
        return out;
    }

    // zlib's own expansion of a raw stream; nothing when zlib reports an error
    // or the stream has no end.
    std::optional<std::string> inflateRaw(std::string_view data) const {
        z_stream s{};
        if (inflateInit2_(&s, -15, ZLIB_VERSION, int(sizeof s)) != Z_OK)
            throw std::runtime_error("inflateInit2 failed");
        s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        s.avail_in = uInt(data.size());
        std::string out;
        int rc;
        // Truncated input leaves the loop with Z_BUF_ERROR once no progress is possible, damaged
        // input with Z_DATA_ERROR; both give nullopt below.
        do {
            char chunk[65536];
            s.next_out = reinterpret_cast<Bytef*>(chunk);
            s.avail_out = sizeof chunk;
            rc = inflate(&s, Z_NO_FLUSH);
            out.append(chunk, sizeof chunk - s.avail_out);
        } while (rc == Z_OK);
        inflateEnd(&s);
        if (rc != Z_STREAM_END) return std::nullopt;
        return out;
    }

    std::uint32_t crc32Of(std::string_view data) const {
        return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
    }

private:
    Zlib() {
#ifdef _WIN32
        handle_ = LoadLibraryW(L"zlib1.dll");
        if (!handle_) throw std::runtime_error("zlib (zlib1.dll) could not be loaded");
#else
        handle_ = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle_) throw std::runtime_error("zlib (libz.so.1) could not be loaded");
#endif
        load(deflateInit2_, "deflateInit2_");
        load(deflate, "deflate");
        load(deflateEnd, "deflateEnd");
        load(deflateBound, "deflateBound");
        load(inflateInit2_, "inflateInit2_");
        load(inflate, "inflate");
        load(inflateEnd, "inflateEnd");
        load(crc32, "crc32");
    }

    // The lookup goes by name alone, so the member's declared type, from which F is deduced, must
    // match zlib's signature.
    template <class F>
    void load(F*& f, const char* name) {
#ifdef _WIN32
        f = reinterpret_cast<F*>(reinterpret_cast<void*>(GetProcAddress(handle_, name)));
#else
        f = reinterpret_cast<F*>(dlsym(handle_, name));
#endif
        if (!f) throw std::runtime_error(std::string("zlib symbol missing: ") + name);
    }

#ifdef _WIN32
    HMODULE handle_ = nullptr;
#else
    void* handle_ = nullptr;
#endif
    int (*deflateInit2_)(z_streamp, int, int, int, int, int, const char*, int) = nullptr;
    int (*deflate)(z_streamp, int) = nullptr;
    int (*deflateEnd)(z_streamp) = nullptr;
    uLong (*deflateBound)(z_streamp, uLong) = nullptr;
    int (*inflateInit2_)(z_streamp, int, const char*, int) = nullptr;
    int (*inflate)(z_streamp, int) = nullptr;
    int (*inflateEnd)(z_streamp) = nullptr;
    uLong (*crc32)(uLong, const Bytef*, uInt) = nullptr;
};

}  // namespace tarnwick::test_support
