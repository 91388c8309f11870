#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace httplib {
struct Request;
}

namespace services {

// Writes every request a service answered as one JSON line {"method", "target", "contentType", "body"},
// in the order answered, for a client to replay the same traffic. No header is written, and a
// form-encoded body (the password grant of a token request) is left out: "body" is then null.
class RequestRecorder {
public:
    // std::runtime_error when the file cannot be created.
    explicit RequestRecorder(const std::string& path);

    void record(const httplib::Request& request);

private:
    std::mutex m_mutex;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> m_file;
};

} // namespace services
