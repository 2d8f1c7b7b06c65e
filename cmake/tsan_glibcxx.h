// Forced into every unit of the ThreadSanitizer build: libstdc++ waits on a condition variable with a
// time-out through pthread_cond_clockwait, whose mutex hand-over this ThreadSanitizer does not follow (it
// then reports races on data the mutex guards). Without the macro it waits through pthread_cond_timedwait.
#include <bits/c++config.h>
#undef _GLIBCXX_USE_PTHREAD_COND_CLOCKWAIT
