#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// An interned, immutable text, compared by address. Atoms name events, input actions and other
// identifiers; they live until the process ends. The default atom is the null atom.
class Atom {
  public:
    constexpr Atom() = default;

    // The atom for `text`; the null atom for a null pointer.
    static Atom fromString(const char* text);
    static Atom fromString(const std::string& text) { return fromString(text.c_str()); }

    // Makes the caller's text, which must outlive the program, the atom for its contents.
    // Registering a text that is already an atom is a programming error and aborts.
    static Atom registerStaticAddress(const char* text);

    // Installs a lock around the atom table, once. The game runs without one.
    static void initMutex(void* (*createLock)(), void (*lock)(void*), void (*unlock)(void*));

    const char* c_str() const { return text_; }
    std::string_view view() const { return text_ ? std::string_view(text_) : std::string_view(); }
    bool isNull() const { return text_ == nullptr; }
    explicit operator bool() const { return text_ != nullptr; }

    friend bool operator==(Atom a, Atom b) { return a.text_ == b.text_; }
    friend bool operator!=(Atom a, Atom b) { return a.text_ != b.text_; }

  private:
    explicit constexpr Atom(const char* text) : text_(text) {}
    const char* text_ = nullptr;
};

// Hashing by address: fine for lookups, never for anything whose order is observable.
template <>
struct std::hash<Atom> {
    std::size_t operator()(Atom atom) const noexcept {
        return std::hash<const void*>()(atom.c_str());
    }
};
