#pragma once
// The fuzz harness bodies. Each takes one input of its format through the readers that see
// outside bytes and leaves no file behind. They are plain functions so that the libFuzzer
// executables and the replay test (which every build runs over the kept crash inputs) share
// them.

#include <cstddef>
#include <cstdint>

namespace glintra::fuzz {

int fuzzThumbsDb(const uint8_t *data, size_t size);
int fuzzCache(const uint8_t *data, size_t size);
int fuzzIndex(const uint8_t *data, size_t size);
int fuzzPreview(const uint8_t *data, size_t size);
int fuzzLanguage(const uint8_t *data, size_t size);
int fuzzShareStream(const uint8_t *data, size_t size);
int fuzzCarve(const uint8_t *data, size_t size);
int fuzzSearchDb(const uint8_t *data, size_t size);
int fuzzInfo2(const uint8_t *data, size_t size);

using HarnessBody = int (*)(const uint8_t *, size_t);

struct Harness {
    const char *name; // the executable, and the folder of its corpus, crashes and kept inputs
    HarnessBody body;
};

inline constexpr Harness kHarnesses[] = {
    {"fuzz_thumbsdb", fuzzThumbsDb}, {"fuzz_cache", fuzzCache},       {"fuzz_index", fuzzIndex},
    {"fuzz_preview", fuzzPreview},   {"fuzz_language", fuzzLanguage},   {"fuzz_share_stream", fuzzShareStream},
    {"fuzz_carve", fuzzCarve},       {"fuzz_searchdb", fuzzSearchDb}, {"fuzz_info2", fuzzInfo2},
};

// Once per process, before the first input: Qt's messages dropped, and an application object
// so that the image plugins load as they do in the CLI.
void initialiseHarnesses();

} // namespace glintra::fuzz
