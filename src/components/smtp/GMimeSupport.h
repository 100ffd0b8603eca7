#pragma once

// GLib names a struct member "signals", which Qt defines as a keyword: this header
// goes before any Qt header.
#include <gmime/gmime.h>

// What every user of GMime in the program needs: the library set up once per
// process, and GObject references released with their owner.
namespace gmime {

inline void ensureGMime()
{
    static const bool ready = [] {
        g_mime_init();
        return true;
    }();
    (void)ready;
}

// Owns one GObject reference.
template <typename T>
struct Ref
{
    T *p = nullptr;
    explicit Ref(T *object) : p(object) {}
    ~Ref() { if (p) g_object_unref(p); }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
};

} // namespace gmime
