/*
 * Takes a service program from its arguments to its exit status. parse() only fills
 * ServiceOptions, applyOptions() carries them to the host, and serveUntilStopped() runs the host
 * until a stop signal arrives. blockStopSignals() has to come before any thread is started,
 * because the final wait relies on the signals being blocked. A status returned by parse() means
 * the program should end, and an empty result means it should go on.
 */
#include "ServiceCommandLine.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <stdexcept>

namespace services {

namespace {

// Accepts text only if strtoll consumes all of it: "80x" stops at 'x' and is refused. Empty text
// needs its own test, since there the end pointer also rests on the terminator. A number too large
// for long long saturates, and so exceeds any smaller maximum.
std::optional<long long> number(const std::string& text, long long maximum)
{
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < 0 || parsed > maximum)
        return std::nullopt;
    return parsed;
}

} // namespace

ServiceCommandLine::ServiceCommandLine(std::string program, std::string summary, int defaultPort, std::vector<ExtraOption> extra)
    : m_program(std::move(program)), m_summary(std::move(summary)), m_defaultPort(defaultPort), m_extra(std::move(extra))
{
}

std::string ServiceCommandLine::usage() const
{
    std::string faults;
    for (const std::string& name : faultNames())
        faults += (faults.empty() ? "" : ", ") + name;
    std::vector<std::pair<std::string, std::string>> lines = {
        {"--port N", "porta em 127.0.0.1 (padrão " + std::to_string(m_defaultPort) + "; 0 = qualquer livre)"},
        {"--slow-ms N", "atraso da resposta lenta, falha slow (padrão " + std::to_string(ServiceHost::DefaultSlowMs) + ")"},
        {"--fault NOME", "falha ligada: " + faults},
        {"--user U --password P", "credenciais aceitas (substituem as da demonstração)"},
        {"--credentials ARQUIVO", "linhas USUARIO:SENHA aceitas"},
    };
    for (const ExtraOption& option : m_extra)
        lines.emplace_back("--" + option.name + " " + option.valueName, option.help);
    // The widest left column sets the alignment: at width 22, an 8-character entry gets 22 + 2 - 8
    // = 16 spaces, and the widest gets 2.
    std::size_t width = 0;
    for (const auto& line : lines)
        width = std::max(width, line.first.size());
    std::string text = "uso: " + m_program + " [opções]\n" + m_summary + "\n";
    for (auto& [left, help] : lines)
        text += "  " + left + std::string(width + 2 - left.size(), ' ') + help + "\n";
    return text;
}

// Returns the status it was given, so parse() can report and leave in one statement. Usage is
// added for status 2 alone, as it would not help with a credentials file that cannot be read.
std::optional<int> ServiceCommandLine::fail(const std::string& message, int status) const
{
    std::fprintf(stderr, "%s: %s\n", m_program.c_str(), message.c_str());
    if (status == 2)
        std::fputs(usage().c_str(), stderr);
    return status;
}

std::optional<int> ServiceCommandLine::parse(int argc, const char* const* argv, ServiceOptions& options) const
{
    // Whatever the caller had in options is discarded, so defaults apply to each option not given.
    options = ServiceOptions{};
    options.port = m_defaultPort;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::vector<std::string> credentialFiles;
    // Apart from help, arguments are consumed in pairs, the value by the second increment below.
    // Help is tested first because it takes no value. A repeated option overwrites the earlier
    // one, except --credentials, whose files add up.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(usage().c_str(), stdout);
            return 0;
        }
        if (option.rfind("--", 0) != 0 || i + 1 >= argc)
            return fail("opção inválida: " + option, 2);
        // Taken as it stands, even when it begins with "--".
        const std::string value = argv[++i];
        const std::string name = option.substr(2);
        if (name == "port") {
            const auto port = number(value, 65535);
            if (!port)
                return fail("porta inválida: " + value, 2);
            options.port = int(*port);
        } else if (name == "slow-ms") {
            options.slowMs = number(value, 3600000);
            if (!options.slowMs)
                return fail("atraso inválido: " + value, 2);
        } else if (name == "fault") {
            const auto fault = faultFromName(value);
            if (!fault)
                return fail("falha desconhecida: " + value, 2);
            options.fault = *fault;
        } else if (name == "user") {
            user = value;
        } else if (name == "password") {
            password = value;
        } else if (name == "credentials") {
            // Only noted here and read after the loop, so wrong usage is reported before a file is
            // opened.
            credentialFiles.push_back(value);
        } else if (std::any_of(m_extra.begin(), m_extra.end(), [&](const ExtraOption& extra) { return extra.name == name; })) {
            options.extra[name] = value;
        } else {
            return fail("opção inválida: " + option, 2);
        }
    }
    // Checked after the loop, so the two may come in either order.
    if (user.has_value() != password.has_value())
        return fail("--user e --password vão juntos", 2);
    if (user)
        options.credentials.emplace_back(*user, *password);
    // These pairs are added to the one from --user and --password rather than replacing it. The
    // first file that fails ends the parse with status 1.
    for (const std::string& path : credentialFiles) {
        try {
            for (Credential& credential : AccessControl::readCredentials(path))
                options.credentials.push_back(std::move(credential));
        } catch (const std::exception& error) {
            return fail(error.what(), 1);
        }
    }
    return std::nullopt;
}

// An absent delay or an empty credentials list leaves the host's own setting alone. The fault is
// set in every case, so None clears one set earlier.
void applyOptions(const ServiceOptions& options, ServiceHost& host)
{
    if (options.slowMs)
        host.setSlowDelay(std::chrono::milliseconds(*options.slowMs));
    host.setFault(options.fault);
    if (!options.credentials.empty())
        host.access().setCredentials(options.credentials);
}

bool extraNumber(const ServiceOptions& options, const std::string& name, long long maximum, int& value)
{
    const auto found = options.extra.find(name);
    if (found == options.extra.end())
        return true;
    const std::optional<long long> parsed = number(found->second, maximum);
    if (!parsed)
        return false;
    // The cast keeps the value only if the caller's maximum fits an int.
    value = int(*parsed);
    return true;
}

int serveUntilStopped(const std::string& program, ServiceHost& host, int port,
                      const std::function<void(const std::string& base)>& describe)
{
    try {
        host.start(port);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", program.c_str(), error.what());
        return 1;
    }
    // The port is asked of the host, not taken from the argument, because port 0 lets the system
    // choose one.
    const std::string base = "http://127.0.0.1:" + std::to_string(host.port());
    std::printf("%s: escutando em %s (falha: %s)\n", program.c_str(), base.c_str(), faultName(host.fault()).c_str());
    describe(base);
    // Output to a pipe or file is buffered, so without this a reader would not see the address
    // while the service runs.
    std::fflush(stdout);

    waitForStopSignal();
    // Runs on this ordinary thread after the wait, not in a signal handler, so it may lock and
    // join threads.
    host.stop();
    std::printf("%s: encerrado\n", program.c_str());
    return 0;
}

// Left unblocked, either signal would by default end the process before the host is stopped.
void blockStopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void waitForStopSignal()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    int received = 0;
    // A blocked signal that arrived earlier is still pending, so the wait then returns at once.
    // The set must match the one in blockStopSignals().
    sigwait(&signals, &received);
}

} // namespace services
