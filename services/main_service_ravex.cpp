// norva-service-ravex: the substitute Ravex 2.0 for the demo and manual runs.
#include "RavexService.h"
#include "ServiceCommandLine.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

using services::RavexService;

const char* const kProgram = "norva-service-ravex";

// Applies the options one by one and stops at the first that is not understood. A false result
// makes main print the usage and end with 2, so a half-configured service is never started.
bool configure(const services::ServiceOptions& options, RavexService& service)
{
    services::applyOptions(options, service.host());
    // Returns a pointer to the text inside options.extra, or null when the option was not given.
    // This keeps "absent" apart from "given but empty", and the pointer is good only while options
    // lives.
    const auto option = [&options](const char* name) -> const std::string* {
        const auto found = options.extra.find(name);
        return found == options.extra.end() ? nullptr : &found->second;
    };
    // Here and for the routes data the name must translate to a known value; otherwise the setter
    // is not reached and the default is not used in its place.
    if (const std::string* name = option("route-layout")) {
        const auto layout = RavexService::routeLayoutFromName(*name);
        if (!layout)
            return false;
        service.setRouteLayout(*layout);
    }
    if (const std::string* name = option("routes-data")) {
        const auto shape = RavexService::routesDataFromName(*name);
        if (!shape)
            return false;
        service.setRoutesData(*shape);
    }
    if (const std::string* plate = option("unknown-plate"))
        service.setUnknownPlate(*plate);
    int kilobytes = 0;
    // The limit is 100000 kilobytes for each route; the setter below runs only if the option was
    // really given, not for the initial 0.
    if (!services::extraNumber(options, "route-padding-kb", 100000, kilobytes))
        return false;
    if (option("route-padding-kb"))
        service.setRoutePadding(kilobytes);
    if (const std::string* document = option("carrier"))
        service.addCarrier(*document, "Transportadora " + *document);
    const std::string* kind = option("fail-kind");
    const std::string* with = option("fail-with");
    // The two options only make sense together: one says which records fail, the other how. The
    // test is true when exactly one pointer is null; with neither given the block below is
    // skipped.
    if (bool(kind) != bool(with))
        return false;
    if (kind) {
        const auto fault = services::faultFromName(*with);
        // faultFromName can return a fault outside the set taken here, so a name it knows may
        // still be refused. None is accepted as well, although the help text does not list it.
        if (!fault || (*fault != services::Fault::SuccessFalse && *fault != services::Fault::ServerError
                       && *fault != services::Fault::NotJson && *fault != services::Fault::None))
            return false;
        service.setKindFault(*kind, *fault);
    }
    if (const std::string* path = option("record")) {
        // An exception from opening the record is caught here because main calls configure()
        // outside any try block. Its own message goes out first, then main adds the general one
        // and the usage.
        try {
            service.host().setRecordFile(*path);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s: %s\n", kProgram, error.what());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Each name in this table must match the string used in configure(), which is where the value
    // is checked and applied.
    const services::ServiceCommandLine commandLine(
        kProgram,
        "Substituto do Ravex 2.0: token, cadastros, pedidos, rotas e viagens faturadas.\n"
        "--user e --password são o username e o password do pedido de token; sem eles valem os da demonstração.",
        RavexService::DefaultPort,
        {{"route-layout", "FORMA", "id-first (id da rota antes do veículo) ou vehicle-first (objeto veiculo antes)"},
         {"routes-data", "FORMA", "list (data é a lista de rotas) ou object (data é um objeto)"},
         {"unknown-plate", "PLACA", "acrescenta às rotas uma rota de um veículo não cadastrado com esta placa"},
         {"route-padding-kb", "KB", "cada rota leva este tanto de trajeto (resposta enorme)"},
         {"carrier", "CNPJ", "transportadora conhecida, localizada pelo documento"},
         {"fail-kind", "TIPO", "cadastros afetados por --fail-with: viagem-faturada, entrega, nota-fiscal, item-nota-fiscal, ..."},
         {"fail-with", "FALHA", "success-false, error500 ou html"},
         {"record", "ARQUIVO", "grava cada requisição atendida numa linha JSON, sem cabeçalhos nem formulário de token"}});
    services::ServiceOptions options;
    // When parse() returns a status the run is over and that is the exit code; otherwise options
    // holds the values for configure() and the port.
    if (const auto status = commandLine.parse(argc, argv, options))
        return *status;

    // Kept ahead of the service and its serving loop, since a thread starts with the signal mask
    // of the one that creates it.
    services::blockStopSignals();
    RavexService service;
    if (!configure(options, service)) {
        std::fprintf(stderr, "%s: valor inválido em --route-layout, --routes-data, --route-padding-kb, --fail-kind/--fail-with ou --record\n%s", kProgram,
                     commandLine.usage().c_str());
        return 2;
    }
    // The callback only prints the addresses a user can call, built on the base it is given; the
    // exit status is that of serveUntilStopped.
    return services::serveUntilStopped(kProgram, service.host(), options.port, [](const std::string& base) {
        std::printf("  token:     POST %s%s\n", base.c_str(), RavexService::TokenPath);
        std::printf("  cadastros: POST %s/api/{grupo-referencia,ponto-referencia,produto,pedido,tipo-veiculo,veiculo}\n", base.c_str());
        std::printf("  rotas:     GET  %s%s?pDataInicial=...&pDataFinal=...\n", base.c_str(), RavexService::RoutesPath);
        std::printf("  viagens:   %s/api/viagem-faturada...\n", base.c_str());
    });
}
