// A program that reports its unasked ends as Ilvane does, then overflows its stack: the line that says
// why it ended must still be written.
#include "tray/programend.h"

#include <cstdio>

namespace {

// Read at each step: the compiler cannot know that the recursion never ends.
volatile bool deeper = true;

// Not a tail call, and each frame keeps a buffer of its own: nothing can fold the recursion away.
int descend(int depth) {
    if (!deeper)
        return depth;
    volatile char frame[256];
    frame[depth % sizeof frame] = char(depth);
    return descend(depth + 1) + frame[0];
}

} // namespace

int main() {
    ProgramEnd::reportUnaskedEnds();
    std::printf("%d\n", descend(0));
    return 0;
}
