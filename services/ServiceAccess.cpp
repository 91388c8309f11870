/*
 * Checks the user/password pairs and bearer tokens that requests carry, and issues those tokens.
 * acceptsBasic() decodes the header and passes the pair to accepts(), while checkBearer() looks up
 * what issueToken() stored. Credentials, lifetime, tokens and the random generator share one
 * non-recursive mutex, so acceptsBasic() must not hold it when it calls accepts().
 */
#include "ServiceAccess.h"

#include "ServiceHttp.h"

#include <fstream>
#include <stdexcept>

namespace services {

namespace {

// Gathers six bits per character and emits a byte once eight are there: "YTpi" leaves 4, 2, then 0
// bits over and gives "a:b". Decoding ends at the first '=', and a character outside the alphabet
// makes the whole result empty.
std::string base64Decode(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string decoded;
    int bits = 0;
    unsigned value = 0;
    for (char c : text) {
        if (c == '=')
            break;
        const auto index = alphabet.find(c);
        if (index == std::string::npos)
            return {};
        // Fewer than 8 bits are pending before each shift, so the 24-bit mask drops only bits
        // already emitted.
        value = ((value << 6) | unsigned(index)) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            decoded += char((value >> bits) & 0xFF);
        }
    }
    return decoded;
}

// The credentials after the scheme word of the Authorization header, or empty when the scheme differs.
std::string authorization(const httplib::Request& request, const std::string& scheme)
{
    const std::string header = request.get_header_value("Authorization");
    // The size test comes first, so that indexing the character after the scheme stays inside the
    // header.
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0 || header[scheme.size()] != ' ')
        return {};
    const auto start = header.find_first_not_of(' ', scheme.size());
    const auto end = header.find_last_not_of(" \t");
    return start == std::string::npos ? std::string() : header.substr(start, end - start + 1);
}

} // namespace

void AccessControl::setCredentials(std::vector<Credential> credentials)
{
    std::lock_guard lock(m_mutex);
    m_credentials = std::move(credentials);
}

bool AccessControl::accepts(const std::string& user, const std::string& password) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [acceptedUser, acceptedPassword] : m_credentials)
        if (user == acceptedUser && password == acceptedPassword)
            return true;
    return false;
}

bool AccessControl::acceptsBasic(const httplib::Request& request) const
{
    const std::string pair = base64Decode(authorization(request, "Basic"));
    // Split at the first colon, so "ana:x:y" is user "ana" with password "x:y". A failed decode is
    // empty, has no colon and is refused.
    const auto colon = pair.find(':');
    return colon != std::string::npos && accepts(pair.substr(0, colon), pair.substr(colon + 1));
}

void AccessControl::setTokenLifetime(std::chrono::seconds lifetime)
{
    std::lock_guard lock(m_mutex);
    // Affects tokens issued from now on; those in the map keep the end already stored.
    m_tokenLifetime = lifetime;
}

std::chrono::seconds AccessControl::tokenLifetime() const
{
    std::lock_guard lock(m_mutex);
    return m_tokenLifetime;
}

std::string AccessControl::issueToken()
{
    static const char digits[] = "0123456789abcdef";
    std::lock_guard lock(m_mutex);
    std::string token;
    for (int part = 0; part < 4; ++part) {
        // Each 64-bit draw yields 16 hex digits, lowest four bits first, so a token has 64
        // characters.
        auto bits = m_random();
        for (int i = 0; i < 16; ++i, bits >>= 4)
            token += digits[bits & 0xF];
    }
    const auto now = std::chrono::steady_clock::now();
    // Long-dead tokens are forgotten; recently expired ones are still told apart from unknown ones.
    std::erase_if(m_tokens, [now](const auto& issued) { return issued.second + std::chrono::hours(1) <= now; });
    // With a lifetime of 8 hours, an entry can be dropped from 9 hours after issue, and only when
    // another token is issued.
    m_tokens[token] = now + m_tokenLifetime;
    return token;
}

AccessControl::TokenCheck AccessControl::checkBearer(const httplib::Request& request) const
{
    // A header with another scheme also comes back empty and is reported as Missing.
    const std::string token = authorization(request, "Bearer");
    if (token.empty())
        return TokenCheck::Missing;
    std::lock_guard lock(m_mutex);
    const auto found = m_tokens.find(token);
    if (found == m_tokens.end())
        return TokenCheck::Unknown;
    // The end itself is already expired, which makes a zero lifetime work.
    return std::chrono::steady_clock::now() < found->second ? TokenCheck::Valid : TokenCheck::Expired;
}

std::vector<Credential> AccessControl::readCredentials(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::vector<Credential> credentials;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        // An empty user is refused but an empty password is accepted. Nothing is trimmed, so
        // blanks around either become part of it.
        const auto colon = line.find(':');
        if (colon == std::string::npos || colon == 0)
            throw std::runtime_error(path + ":" + std::to_string(number) + ": expected USER:PASSWORD");
        credentials.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    return credentials;
}

} // namespace services
