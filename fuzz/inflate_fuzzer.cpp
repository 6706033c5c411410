// Any bytes as a raw deflate stream: our decoder and the plain reference decoder
// of the tests must end the same way with the same content.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../tests/support/reference_inflate.h"
#include "import/inflate.h"

namespace {

// Small enough to keep each run quick, large enough that output moves to the
// sink between blocks (from 1 MiB on) before the limit is reached.
constexpr std::size_t kLimit = 3u << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view stream(reinterpret_cast<const char*>(data), size);
    std::string failure, content;
    tarnwick::BoundedSink sink(kLimit);
    try {
        tarnwick::Inflater(stream, sink).run();
        content = sink.take();
    } catch (const tarnwick::ExpansionLimitExceeded&) {
        failure = "limit";
    } catch (const tarnwick::InflateFormatError& e) {
        failure = e.what();
    }
    const tarnwick::test_support::ReferenceResult ref = tarnwick::test_support::referenceInflate(stream, kLimit);
    if (failure != ref.failure) __builtin_trap();
    if (failure.empty() && content != ref.content) __builtin_trap();
    return 0;
}
