// The CLI's tests of paths that are no UTF-8, which a CMake string cannot carry:
//   byte_tree write DIR DEPTH       writes the fixture tree of names that are no UTF-8 and a
//                                   chain DEPTH folders deep under DIR (once: an old tree of
//                                   another depth is removed first)
//   byte_tree run PROGRAM ARG...    runs PROGRAM with each \xHH in its arguments as that byte

#include "search_tree.h"

#include <QByteArray>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace {

QByteArray withBytes(const char *arg)
{
    QByteArray out;
    for (const char *p = arg; *p; ++p) {
        if (p[0] == '\\' && p[1] == 'x' && std::isxdigit(uchar(p[2])) && std::isxdigit(uchar(p[3]))) {
            out += char(std::strtol(QByteArray(p + 2, 2).constData(), nullptr, 16));
            p += 3;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) {
        // Made once per build tree: removing ten thousand folders takes long on some disks.
        const QByteArray done = QByteArray(argv[2]) + "/.written" + argv[3];
        if (::access(done.constData(), F_OK) == 0)
            return 0;
        glintra::fixtures::removeTreeBytes(argv[2]);
        glintra::fixtures::writeByteNameTree(argv[2], std::atoi(argv[3]));
        if (::access((QByteArray(argv[2]) + "/caf\xE9/Thumbs.db").constData(), F_OK) != 0)
            return 1;
        FILE *marker = std::fopen(done.constData(), "w");
        return marker && std::fclose(marker) == 0 ? 0 : 1;
    }
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0) {
        std::vector<QByteArray> args;
        for (int i = 2; i < argc; ++i)
            args.push_back(withBytes(argv[i]));
        std::vector<char *> pointers;
        for (QByteArray &a : args)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        ::execv(pointers[0], pointers.data());
        std::perror("byte_tree: exec");
        return 127;
    }
    std::fprintf(stderr, "usage: byte_tree write DIR DEPTH | byte_tree run PROGRAM ARG...\n");
    return 2;
}
