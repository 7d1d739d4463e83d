// glintra3-edb-reader DB: reads a Windows Search database in its ESE form (Windows.edb)
// through libesedb and writes the files it names to standard output in the wire form of
// formats/searchdb/edb_wire.h. The viewer and glintra3-cli start it, never a user: the library
// has had faults on hostile files, and in a process of its own such a fault, an endless loop or
// a runaway allocation costs only this process. The starter has made it die with its parent.

#include "formats/searchdb/edb_wire.h"
#include "formats/searchdb/windows_edb.h"

#include <cerrno>
#include <cstdio>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Far above what reading the largest real index needs, far below what a runaway would cost
// the machine.
constexpr rlim_t kMaxAddressSpace = rlim_t(4) << 30;
constexpr rlim_t kMaxCpuSeconds = 60 * 60;
// Output is sent on once this much has gathered.
constexpr qsizetype kFlushBytes = 64 * 1024;

} // namespace

// Defined only when the address sanitizer's runtime is in the program (a sanitizer build).
extern "C" void __asan_init() __attribute__((weak));

namespace {

void limit(int resource, rlim_t value)
{
    const rlimit r{value, value};
    ::setrlimit(resource, &r);
}

void limitResources()
{
    // The address sanitizer reserves terabytes of address space for its shadow.
    if (&__asan_init == nullptr)
        limit(RLIMIT_AS, kMaxAddressSpace);
    limit(RLIMIT_CPU, kMaxCpuSeconds);
    // A core dump would copy the evidence's contents onto the disk; the reader writes no file.
    limit(RLIMIT_CORE, 0);
    limit(RLIMIT_FSIZE, 0);
}

bool writeAll(QByteArray &out)
{
    qsizetype done = 0;
    while (done < out.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, out.constData() + done, size_t(out.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    out.clear();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    limitResources();
    if (argc != 2) {
        std::fputs("usage: glintra3-edb-reader DB (started by Glintra3 and glintra3-cli)\n", stderr);
        return 2;
    }
    namespace wire = glintra::edbwire;
    QByteArray out;
    // A parent that stopped listening ends the reading at the next write.
    const auto send = [&](bool now) {
        if ((now || out.size() >= kFlushBytes) && !writeAll(out))
            ::_exit(1);
    };
    const QString failure = glintra::readWindowsEdbHere(
        QByteArray(argv[1]),
        [&](const glintra::ThumbnailCacheId &id, glintra::IndexedFile file) {
            wire::putFile(out, id, file);
            send(false);
        },
        [&](qint64 done, qint64 total) {
            wire::putProgress(out, done, total);
            send(true);
        });
    if (failure.isEmpty())
        wire::putEnd(out);
    else
        wire::putFailure(out, failure);
    return writeAll(out) ? 0 : 1;
}
