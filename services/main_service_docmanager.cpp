// norva-service-docmanager: the substitute document manager for the demo and manual runs.
#include "DocumentManagerService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <string>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "uso: norva-service-docmanager [--port N] [--table ARQUIVO] [--credentials ARQUIVO] [--slow-ms N]\n"
                 "     [--fail-status N]\n"
                 "  --table        linhas DOCUMENTO;RESPOSTA[;NOME[;IE]] somadas à tabela embutida\n"
                 "                 (RESPOSTA: ativo, inativo, varios-ativo, varios-inativo, 259, excecao, lenta, erro500)\n"
                 "  --credentials  linhas USUARIO:SENHA aceitas na autenticação Basic (substituem as da demonstração)\n"
                 "  --slow-ms      atraso da resposta lenta (padrão 15000)\n"
                 "  --fail-status  responde toda consulta com este status HTTP\n");
}

// Accepts a whole decimal number from 0 to 600000 and writes value only on success, so a refused
// text leaves the caller's default as it was.
bool numberOption(const std::string& text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // The empty text needs its own test, because strtol then leaves end on the terminator just as
    // a full parse does. "12x" stops at the x and is refused; a number too big for long comes back
    // as the limit of long and fails the range test.
    if (text.empty() || *end != '\0' || parsed < 0 || parsed > 600000)
        return false;
    value = int(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int port = services::DocumentManagerService::DefaultPort;
    int slowMs = 15000;
    int failStatus = 0;
    std::string tablePath;
    std::string credentialsPath;
    // Each branch tests the option, the presence of its value and the value itself. A failure of
    // any of them falls through to the last else, so a missing value and an unknown option both
    // end with status 2.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        if (option == "--help" || option == "-h") {
            usage();
            return 0;
        } else if (option == "--port" && hasValue && numberOption(argv[i + 1], port) && port < 65536) {
            // numberOption allows up to 600000, hence the extra port bound in the condition: 70000
            // is parsed but still ends in the usage text.
            ++i;
        } else if (option == "--slow-ms" && hasValue && numberOption(argv[i + 1], slowMs)) {
            ++i;
        } else if (option == "--fail-status" && hasValue && numberOption(argv[i + 1], failStatus)) {
            ++i;
        } else if (option == "--table" && hasValue) {
            tablePath = argv[++i];
        } else if (option == "--credentials" && hasValue) {
            credentialsPath = argv[++i];
        } else {
            usage();
            return 2;
        }
    }

    // Signals are taken by sigwait below, not by the server's threads.
    sigset_t stopSignals;
    // A new thread inherits the signal mask of its creator, so the mask has to be set before
    // start() below; sigwait also needs these signals blocked in the waiting thread.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    services::DocumentManagerService service;
    try {
        // Table, credentials, delay and status are all handed over before start(), so the first
        // request already meets the final settings. An unreadable setting or a failed start ends
        // with status 1.
        if (!tablePath.empty())
            for (const auto& registration : services::DocumentManagerService::readTable(tablePath))
                service.setRegistration(registration);
        if (!credentialsPath.empty())
            service.setCredentials(services::DocumentManagerService::readCredentials(credentialsPath));
        service.setSlowDelay(std::chrono::milliseconds(slowMs));
        service.setForcedStatus(failStatus);
        service.start(port);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "norva-service-docmanager: %s\n", error.what());
        return 1;
    }
    std::printf("norva-service-docmanager: escutando em http://127.0.0.1:%d/ManagerAPIWeb/nfe/conscad\n", service.port());
    // Output to a pipe or file is buffered in blocks; without the flush a script waiting for this
    // line would not see it while main sleeps in sigwait.
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives. Both lead to the same orderly stop, so the number
    // received is not looked at.
    sigwait(&stopSignals, &received);
    service.stop();
    // The count is read after stop(), as the closing figure of the run.
    std::printf("norva-service-docmanager: encerrado (%d consultas)\n", service.requestCount());
    return 0;
}
