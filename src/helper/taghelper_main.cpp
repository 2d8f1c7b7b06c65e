// orvanta_taghelper --info <socket>: the tag role of orvanta_helper in a program of its own. It loads Qt Core
// and TagLib only, so the program's first tag read through it does not wait for the encoders' and pictures'
// libraries to load (most of orvanta_helper's start).
#include "helper/helper_serve.h"

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3 || std::strcmp(argv[1], "--info") != 0) {
        std::fprintf(stderr, "usage: orvanta_taghelper --info <socket>\n");
        return 2;
    }
    return orvanta::helper::ConnectAndServe("orvanta_taghelper", argv[2], nullptr);
}
