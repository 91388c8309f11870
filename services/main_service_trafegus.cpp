// norva-service-trafegus: the substitute Trafegus trip monitoring for the demo and manual runs.
#include "ServiceCommandLine.h"
#include "TrafegusService.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using services::TrafegusService;

const char* const kProgram = "norva-service-trafegus";

// Moves the parsed options into the service; false stops the start, and main then explains the
// rule for --fail-kind and --fail-with, the only checks here that can fail.
bool configure(const services::ServiceOptions& options, TrafegusService& service)
{
    services::applyOptions(options, service.host());
    // Gives null for an option that was not on the command line, else a pointer to its text, which
    // options.extra still owns.
    const auto option = [&options](const char* name) -> const std::string* {
        const auto found = options.extra.find(name);
        return found == options.extra.end() ? nullptr : &found->second;
    };
    if (const std::string* code = option("app-code"))
        service.setApplicationCode(*code);
    const std::string* kind = option("fail-kind");
    const std::string* with = option("fail-with");
    // Refuses one option without the other: true when exactly one of the pointers is null.
    if (bool(kind) != bool(with))
        return false;
    if (kind) {
        // The fault name is translated first, so a misspelt one ends the program instead of
        // leaving the service answering normally.
        const auto fault = TrafegusService::kindFaultFromName(*with);
        if (!fault)
            return false;
        service.setKindFault(*kind, *fault);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The option names must stay equal to the strings configure() asks for.
    const services::ServiceCommandLine commandLine(
        kProgram,
        "Substituto do Trafegus: busca e inclusão de veículo, motorista, ajudante e transportador; viagens e seu status.\n"
        "--user e --password são as credenciais Basic aceitas; sem eles valem os da demonstração.",
        TrafegusService::DefaultPort,
        {{"app-code", "CODIGO", "código de aplicação exigido no cabeçalho X-App-Trafegus (padrão 123)"},
         {"fail-kind", "TIPO", "chamadas afetadas por --fail-with: veiculo, motorista, ajudante, transportador, viagem ou status"},
         {"fail-with", "FALHA", "refuse (400 com erro), error500 ou html"}});
    services::ServiceOptions options;
    // Ends with the status parse() gives, if any; only without one are the options ready for use.
    if (const auto status = commandLine.parse(argc, argv, options))
        return *status;

    // Done before the service exists, because threads take over the signal mask of their creator
    // at the moment they start.
    services::blockStopSignals();
    TrafegusService service;
    if (!configure(options, service)) {
        std::fprintf(stderr, "%s: --fail-kind e --fail-with vão juntos; --fail-with aceita refuse, error500 ou html\n%s", kProgram,
                     commandLine.usage().c_str());
        return 2;
    }
    return services::serveUntilStopped(kProgram, service.host(), options.port, [](const std::string& base) {
        // The base path is joined once, so that each printed address below starts with the same
        // prefix.
        const std::string api = base + TrafegusService::BasePath;
        std::printf("  buscas:    GET  %s/{veiculo,motorista,ajudante,transportador}/CHAVE\n", api.c_str());
        std::printf("  inclusões: POST %s/{veiculo,motorista,ajudante,transportador}\n", api.c_str());
        std::printf("  viagem:    POST %s/viagem\n", api.c_str());
        std::printf("  status:    PUT  %s/viagem/CODIGO/status\n", api.c_str());
    });
}
