// norva-service-visilog: the substitute Visilog route service for the demo and manual runs.
#include "VisilogService.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <pthread.h>
#include <sstream>
#include <string>

namespace {

using visilog_service::VisilogService;

// The stream is a parameter because --help is a normal answer on stdout, while a mistake prints
// the same text on stderr.
void usage(FILE* stream)
{
    std::fprintf(stream,
                 "uso: norva-service-visilog [--port N] [--export-dir PASTA] [--conninfo TEXTO] [--account N]\n"
                 "     [--user TEXTO] [--password TEXTO] [--answer MODO] [--prefix-t] [--order-keys-as-text]\n"
                 "     [--delay-ms N] [--result-file ARQUIVO]\n"
                 "  --port                porta em 127.0.0.1 (padrão 18085)\n"
                 "  --export-dir          pasta das planilhas PED*.xls e CLI*.xls (padrão /tmp/norva-export/empresa-2)\n"
                 "  --conninfo            banco dos veículos ativos (padrão: variáveis PG* do ambiente)\n"
                 "  --account, --user, --password\n"
                 "                        autenticação aceita (padrão 2002, visilog.norva, visilog-demo)\n"
                 "  --answer              planned (padrão), empty, soap-fault, http500 ou not-json\n"
                 "  --prefix-t            o resultado começa com \"T;\"\n"
                 "  --order-keys-as-text  PED_DOC como texto numérico em vez de número\n"
                 "  --delay-ms            atraso de cada resposta\n"
                 "  --result-file         o texto deste arquivo responde por rotas planejadas (as de um benchmark)\n");
}

// Takes a whole decimal number within [low, high], both ends included, and leaves value untouched
// when it refuses.
bool number(const std::string& text, long long low, long long high, long long& value)
{
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    // An empty text would otherwise pass as a complete parse of 0. A text too large for long long
    // comes back as its limit, above each high bound used below, and is refused too.
    if (text.empty() || *end != '\0' || parsed < low || parsed > high)
        return false;
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The accepted words of --answer. The option branch tests count() before at(), so an unknown
    // word reaches the usage text instead of throwing.
    static const std::map<std::string, VisilogService::Answer> answers = {
        {"planned", VisilogService::Answer::Planned},   {"empty", VisilogService::Answer::Empty},
        {"soap-fault", VisilogService::Answer::SoapFault}, {"http500", VisilogService::Answer::Http500},
        {"not-json", VisilogService::Answer::NotJson},
    };
    VisilogService service;
    // Starts from the service's own credentials, so --user alone changes the user and keeps the
    // default account and password. The copy goes back in one piece after the loop.
    visilog_service::Credentials credentials = service.credentials();
    // number() writes the accepted port straight into this variable, which is why the --port
    // branch below is empty. The range 1 to 65535 makes the later conversion to int exact.
    long long port = VisilogService::DefaultPort;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string value = hasValue ? argv[i + 1] : std::string();
        long long parsed = 0;
        if (option == "--help" || option == "-h") {
            usage(stdout);
            return 0;
        } else if (option == "--prefix-t") {
            // The two switches take no value, so they continue at once and skip the extra step at
            // the end of the loop that passes over a value.
            service.setPrefixT(true);
            continue;
        } else if (option == "--order-keys-as-text") {
            service.setOrderKeysAsText(true);
            continue;
        } else if (!hasValue) {
            // Beyond the switches each option needs a value, so an option standing last on the
            // line is refused here.
            usage(stderr);
            return 2;
        } else if (option == "--port" && number(value, 1, 65535, port)) {
        } else if (option == "--export-dir") {
            service.setExportFolder(QString::fromLocal8Bit(value));
        } else if (option == "--conninfo") {
            service.setConninfo(QString::fromLocal8Bit(value));
        } else if (option == "--account" && number(value, 0, 999999999999LL, parsed)) {
            credentials.account = parsed;
        } else if (option == "--user") {
            credentials.user = value;
        } else if (option == "--password") {
            credentials.password = value;
        } else if (option == "--answer" && answers.count(value)) {
            service.setAnswer(answers.at(value));
        } else if (option == "--delay-ms" && number(value, 0, 600000, parsed)) {
            service.setDelay(std::chrono::milliseconds(parsed));
        } else if (option == "--result-file") {
            std::ifstream file(value, std::ios::binary);
            std::ostringstream text;
            text << file.rdbuf();
            // A file that cannot be opened ends the program with status 1, as a failed start does,
            // while a mistake in the options gives 2.
            if (!file) {
                std::fprintf(stderr, "norva-service-visilog: não foi possível ler %s\n", value.c_str());
                return 1;
            }
            // The whole file is held in memory as text, so later changes to it do not affect a
            // running service.
            service.setRawResult(text.str());
        } else {
            // Reached by unknown options and also by known ones whose number or word was refused,
            // since their condition includes the check.
            usage(stderr);
            return 2;
        }
        // Passes over the value just used; without it the value would be read as the next option.
        ++i;
    }
    // Credentials and request log are in place before start(), so they hold from the first request
    // on.
    service.setCredentials(credentials);
    service.setRequestLog([](const std::string& line) {
        std::printf("%s\n", line.c_str());
        // Flushed line by line so the log can be followed live when stdout is a pipe or a file.
        std::fflush(stdout);
    });

    // Signals are taken by sigwait below, not by the server's threads.
    sigset_t stopSignals;
    // The mask must be in place before start(): threads inherit it from their creator, and sigwait
    // requires the signals to be blocked.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        // Still inside the try block so that a failure to start is reported with status 1 and
        // never reaches the wait below.
        service.start(int(port));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "norva-service-visilog: %s\n", error.what());
        return 1;
    }
    std::printf("norva-service-visilog: escutando em %s\n", service.endpoint().c_str());
    std::fflush(stdout);

    int received = 0;
    // Sleeps until either signal comes; which one it was makes no difference to the shutdown.
    sigwait(&stopSignals, &received);
    service.stop();
    // The journal is counted after stop(), for the total of the run.
    std::printf("norva-service-visilog: encerrado (%zu requisições)\n", service.journal().size());
    return 0;
}
