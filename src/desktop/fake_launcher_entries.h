#pragma once

// Launcher entries kept in memory, for the App's tests. A failing store can
// be simulated to check that the settings toggle shows what is really stored.

#include "desktop/launcher_entries.h"

namespace desktop {

class FakeLauncherEntries final : public LauncherEntries {
public:
    enum class Writes {
        Succeed,
        Fail,
    };

    explicit FakeLauncherEntries(bool autostart = false, Writes writes = Writes::Succeed)
        : m_autostart(autostart)
        , m_writes(writes)
    {
    }

    void register_app() override { ++m_registrations; }

    bool set_autostart(Autostart choice) override
    {
        if (m_writes == Writes::Succeed)
            m_autostart = choice == Autostart::Enabled;
        return m_autostart;
    }

    bool autostart_enabled() override { return m_autostart; }

    int registrations() const { return m_registrations; }
    void set_writes(Writes writes) { m_writes = writes; }

private:
    bool m_autostart;
    Writes m_writes;
    int m_registrations { 0 };
};

}
