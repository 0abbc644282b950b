#pragma once

// An opener that only records what it was asked to open, for the App's tests.

#include "desktop/link_opener.h"

#include <mutex>
#include <vector>

namespace desktop {

class FakeLinkOpener final : public LinkOpener {
public:
    util::Expected<void, std::string> launch(std::string_view url) override
    {
        std::lock_guard lock(m_mutex);
        m_opened.emplace_back(url);
        return {};
    }

    std::vector<std::string> opened() const
    {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_opened;
};

}
