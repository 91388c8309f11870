#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
}

namespace services {

// One request as a substitute service received it.
struct JournalEntry {
    std::string method;
    std::string path;                              // without the query
    std::multimap<std::string, std::string> query; // decoded
    std::map<std::string, std::string> headers;    // lower-case names
    std::string body;

    static JournalEntry of(const httplib::Request& request);
    std::string header(const std::string& lowerCaseName) const;
};

// The requests a service answered, in the order answered, for tests to read. Kept in memory only and never
// printed: entries hold credentials. Bounded, so a service left running does not grow without end.
class Journal {
public:
    static constexpr std::size_t Capacity = 1000;

    void record(JournalEntry entry);
    std::vector<JournalEntry> entries() const;
    std::optional<JournalEntry> last() const;
    std::size_t size() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<JournalEntry> m_entries;
};

} // namespace services
