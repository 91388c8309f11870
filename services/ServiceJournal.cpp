/*
 * Copies each HTTP request into a plain entry with lower-case header names and keeps the latest
 * 1000 in a deque behind one mutex. Readers get copies, so what they hold stays valid while other
 * threads go on recording.
 */
#include "ServiceJournal.h"

#include "ServiceHttp.h"

#include <cctype>

namespace services {

JournalEntry JournalEntry::of(const httplib::Request& request)
{
    JournalEntry entry{request.method, request.path, {request.params.begin(), request.params.end()}, {}, request.body};
    for (const auto& [name, value] : request.headers) {
        std::string lower = name;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // A header that occurs more than once keeps only the last value met, as each assignment
        // replaces the one before.
        entry.headers[lower] = value;
    }
    return entry;
}

std::string JournalEntry::header(const std::string& lowerCaseName) const
{
    const auto found = headers.find(lowerCaseName);
    return found == headers.end() ? std::string() : found->second;
}

void Journal::record(JournalEntry entry)
{
    std::lock_guard lock(m_mutex);
    // At Capacity the oldest entry makes room first, so recording number 1001 drops number 1.
    if (m_entries.size() == Capacity)
        m_entries.pop_front();
    m_entries.push_back(std::move(entry));
}

std::vector<JournalEntry> Journal::entries() const
{
    std::lock_guard lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}

std::optional<JournalEntry> Journal::last() const
{
    std::lock_guard lock(m_mutex);
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.back();
}

std::size_t Journal::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void Journal::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace services
