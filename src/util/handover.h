#pragma once

// Marks memory that one thread hands to another through a library's own
// locks (a GLib main context, say). The thread checker cannot see those
// locks; these tell it that what the first thread wrote before the hand-over
// is visible to the second. Elsewhere they do nothing.

#if defined(__SANITIZE_THREAD__)
#define MORAVINE_THREAD_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MORAVINE_THREAD_CHECKER 1
#endif
#endif

#ifdef MORAVINE_THREAD_CHECKER
extern "C" void AnnotateHappensBefore(char const* file, int line, void const volatile* address);
extern "C" void AnnotateHappensAfter(char const* file, int line, void const volatile* address);
#endif

namespace util {

// In the sending thread, before the hand-over.
inline void handing_over([[maybe_unused]] void const* what)
{
#ifdef MORAVINE_THREAD_CHECKER
    AnnotateHappensBefore(__FILE__, __LINE__, what);
#endif
}

// In the receiving thread, before it reads what it was handed.
inline void taken_over([[maybe_unused]] void const* what)
{
#ifdef MORAVINE_THREAD_CHECKER
    AnnotateHappensAfter(__FILE__, __LINE__, what);
#endif
}

}
