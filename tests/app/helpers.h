#pragma once

// Shared pieces of the App tests: a headless App built from the fakes, and
// small builders of pictures and records.

#include "app/app.h"
#include "app/testing/fakes.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace app::testing {

struct HeadlessApp {
    HeadlessApp() { app = App::create(harness.services()); }

    Harness harness;
    std::unique_ptr<App> app;

    RecordingNet& net() { return *harness.net; }
    FakeGui& gui() { return *harness.gui; }
    FakeDesktop& desktop() { return *harness.desktop; }
};

// A 24-bit BMP of the given size, every pixel the same colour.
inline std::string bmp_bytes(std::uint32_t width, std::uint32_t height, std::uint8_t r = 10, std::uint8_t g = 20,
    std::uint8_t b = 30)
{
    std::uint32_t row = (width * 3 + 3) & ~3u;
    std::uint32_t data_size = row * height;
    std::string out;
    auto put16 = [&](std::uint16_t v) { out.push_back(char(v & 0xFF)); out.push_back(char(v >> 8)); };
    auto put32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF)); };
    out += "BM";
    put32(54 + data_size);
    put32(0);
    put32(54);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(24);
    put32(0);
    put32(data_size);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            out.push_back(char(b));
            out.push_back(char(g));
            out.push_back(char(r));
        }
        out.append(row - width * 3, '\0');
    }
    return out;
}

// Sets the process's time zone for the labels, from a POSIX TZ text that
// needs no zone database ("JST-9" is UTC+9).
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(char const* zone)
    {
        if (char const* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone()
    {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

}
