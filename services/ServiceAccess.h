#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
struct Request;
}

namespace services {

using Credential = std::pair<std::string, std::string>; // user, password

// Who may call a substitute service: user/password pairs for Basic authentication or a service's own
// log-in, and the bearer tokens the service issued, each with its end of validity.
class AccessControl {
public:
    enum class TokenCheck { Valid, Missing, Unknown, Expired };

    void setCredentials(std::vector<Credential> credentials);
    bool accepts(const std::string& user, const std::string& password) const;
    // The request's "Authorization: Basic ..." names an accepted user and password.
    bool acceptsBasic(const httplib::Request& request) const;

    // Zero: tokens are issued already expired (how tests reach expiry without waiting).
    void setTokenLifetime(std::chrono::seconds lifetime);
    std::chrono::seconds tokenLifetime() const;
    // A new random token, valid for the lifetime from now.
    std::string issueToken();
    TokenCheck checkBearer(const httplib::Request& request) const;

    // Lines "USER:PASSWORD" (the password may hold ':'); blank lines and lines starting with '#'
    // skipped. std::runtime_error naming the file when it cannot be read or a line has no ':'.
    static std::vector<Credential> readCredentials(const std::string& path);

private:
    mutable std::mutex m_mutex;
    std::vector<Credential> m_credentials;
    std::chrono::seconds m_tokenLifetime{std::chrono::hours(8)};
    std::map<std::string, std::chrono::steady_clock::time_point> m_tokens; // token -> end of validity
    std::mt19937_64 m_random{std::random_device{}()};
};

} // namespace services
