#pragma once

#include <QString>
#include <optional>
#include <string_view>

// The line and word splitting every reader of the kernel's text files (/proc, /sys) shares.
namespace roror::LinuxProcfs::kerneltext {

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Calls `line` for each line of `text`, without the newline.
template <typename F>
void forEachLine(std::string_view text, F&& line)
{
    while (!text.empty()) {
        const size_t end = text.find('\n');
        line(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
}

// Splits at runs of blanks.
class Words {
public:
    explicit Words(std::string_view text)
        : m_rest(text)
    {
    }
    std::optional<std::string_view> next()
    {
        while (!m_rest.empty() && isSpace(m_rest.front()))
            m_rest.remove_prefix(1);
        if (m_rest.empty())
            return std::nullopt;
        size_t n = 0;
        while (n < m_rest.size() && !isSpace(m_rest[n]))
            ++n;
        const std::string_view word = m_rest.substr(0, n);
        m_rest.remove_prefix(n);
        return word;
    }

private:
    std::string_view m_rest;
};

inline QString qstr(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace roror::LinuxProcfs::kerneltext
