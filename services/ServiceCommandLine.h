#pragma once

#include "ServiceFramework.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace services {

// What the options common to every service program asked for.
struct ServiceOptions {
    int port = 0;
    std::optional<long long> slowMs;
    Fault fault = Fault::None;
    std::vector<Credential> credentials;      // empty: the service's own defaults
    std::map<std::string, std::string> extra; // the program's own options, by name without "--"
};

// An option of one program, "--name VALUE".
struct ExtraOption {
    std::string name;
    std::string valueName;
    std::string help;
};

// The command line every service program shares: --port N, --slow-ms N, --fault NAME, --user U with
// --password P, --credentials FILE (lines USER:PASSWORD), --help; plus the program's own options.
class ServiceCommandLine {
public:
    ServiceCommandLine(std::string program, std::string summary, int defaultPort, std::vector<ExtraOption> extra = {});

    // Nothing when the program should run; otherwise the exit status it should end with, its message
    // already written (usage on --help: 0; wrong usage: 2; an unreadable credentials file: 1).
    std::optional<int> parse(int argc, const char* const* argv, ServiceOptions& options) const;
    std::string usage() const;

private:
    std::optional<int> fail(const std::string& message, int status) const;

    std::string m_program;
    std::string m_summary;
    int m_defaultPort;
    std::vector<ExtraOption> m_extra;
};

// Slow delay, fault and credentials the options name, onto the host.
void applyOptions(const ServiceOptions& options, ServiceHost& host);

// The program's own option `name` as a whole number from 0 to maximum: true when it is absent (value
// untouched) or well formed, false when it is malformed.
bool extraNumber(const ServiceOptions& options, const std::string& name, long long maximum, int& value);

// Starts the host on the chosen port, prints where it listens and what describe(base address) adds,
// waits for SIGINT or SIGTERM and stops it; the program's exit status (1 when it cannot listen).
int serveUntilStopped(const std::string& program, ServiceHost& host, int port,
                      const std::function<void(const std::string& base)>& describe);

// SIGINT and SIGTERM held back from this thread and every thread it starts later (call before start()),
// so that waitForStopSignal() receives them.
void blockStopSignals();
void waitForStopSignal();

} // namespace services
