/*
 * Appends one JSON object per line to a file that is emptied on construction and closed with the
 * recorder. The text is built before the mutex is taken, so concurrent callers wait only for the
 * write and flush.
 */
#include "RequestRecorder.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace services {

RequestRecorder::RequestRecorder(const std::string& path) : m_file(std::fopen(path.c_str(), "w"), &std::fclose)
{
    if (!m_file)
        throw std::runtime_error("não foi possível criar " + path);
}

void RequestRecorder::record(const httplib::Request& request)
{
    // The target as the client wrote it, query and all.
    const std::string& target = request.target.empty() ? request.path : request.target;
    const std::string contentType = request.get_header_value("Content-Type");
    // A prefix test, so a type followed by parameters such as "; charset=UTF-8" still counts as a
    // form.
    const bool form = contentType.rfind("application/x-www-form-urlencoded", 0) == 0;
    const nlohmann::ordered_json line = {{"method", request.method},
                                         {"target", target},
                                         {"contentType", contentType},
                                         {"body", form ? nlohmann::ordered_json() : nlohmann::ordered_json(request.body)}};
    // By default dump() throws on invalid UTF-8; with replace, bad bytes are recorded as U+FFFD.
    const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
    std::lock_guard lock(m_mutex);
    std::fwrite(text.data(), 1, text.size(), m_file.get());
    std::fflush(m_file.get());
}

} // namespace services
